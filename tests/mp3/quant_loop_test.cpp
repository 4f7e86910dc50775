// The rate loop on hand-made granules: silence, limits that cannot be met, the variable-rate
// mode, steps that would leave the tables' range, and threshold adaptation without active lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mp3/core/alloc_strategy.h"
#include "mp3/core/psy_model.h"
#include "mp3/core/quant_granule.h"
#include "mp3/core/scalefactor_bands.h"
#include "mp3/core/threshold_adapt.h"

namespace mp3 {
namespace {

// One coded channel with 22 long bands, ready for the rate loop. The constructor sets up state and
// band layout, fill() supplies the lines and everything derived from them, and run() quantises.
// fill() must come before run(), which reads the thresholds and entropy it leaves. A mean of 0
// frame bits selects the variable-rate mode.
struct Fixture {
  QuantState* state = nullptr;
  std::unique_ptr<PsyResult> result = std::make_unique<PsyResult>();
  std::unique_ptr<GranuleRecord> node = std::make_unique<GranuleRecord>();
  std::unique_ptr<QuantRecord> record = std::make_unique<QuantRecord>();
  StereoGroups groups{};
  RateStats stats{};

  explicit Fixture(int32_t mean_frame_bits) {
    EXPECT_EQ(quant_state_create(&state), 0);
    QuantConfig q{};
    q.coded_channels = 1;
    q.max_frame_bits = 4088 + 3055;
    q.mean_frame_bits = mean_frame_bits;
    q.mean_granule_bits = mean_frame_bits / 2;
    q.granules_per_frame = 2;
    q.bandwidth_pe = 5760.0f;
    q.channel_bit_rate = 64000;
    q.sample_rate = 44100;
    q.vbr_bit_rate = mean_frame_bits == 0 ? 128000 : 0;
    ratestat_init(&stats, 1000.0f, 0);
    // stats is a member and not a local, so this pointer stays valid as long as the fixture lives.
    q.statistics = &stats;
    quant_configure(state, q);
    stereo_groups_set(&groups, 1);
    node->psy = result.get();
    PsyChannelResult& ch = result->channel[0];
    int32_t count = 0;
    sfb_table_lookup(44100, 0, ch.band_start, &count);
    ch.band_count = 22;
    ch.windows = 1;
    ch.coded_bands = 22;
    ch.band_limit[0] = 22;
  }
  ~Fixture() { quant_state_destroy(state); }

  // Lines of amplitude a, allowed distortion `ratio` times the energy.
  void fill(float a, float ratio) {
    PsyChannelResult& ch = result->channel[0];
    for (int32_t i = 0; i < 576; ++i) ch.lines[i] = (i % 3 == 0 ? -a : a) * float(1 + i % 7);
    band_stats(&ch);
    for (int32_t b = 0; b < 22; ++b) {
      double e = 0;
      for (int32_t i = ch.band_start[b]; i < ch.band_start[b + 1]; ++i) e += double(ch.lines[i]) * ch.lines[i];
      ch.band_energy[b] = float(e);
    }
    // A ratio of 1e-3 puts the allowed distortion 30 dB below the band's energy. Thresholds must
    // be set before the entropy is computed from them below.
    for (int32_t b = 0; b < 22; ++b) ch.allowed_distortion[b] = ch.band_energy[b] * ratio;
    band_level_estimate(ch, &node->estimate[0]);
    pe_recompute(node.get(), result.get(), 0, 1);
    node->pe_total_for_statistics = node->pe_total;
  }
  int32_t run() {
    // Credits 3055 bits on each run, on top of whatever the test has put into the reservoir
    // beforehand.
    reservoir_add(state, 3055, 0);
    reservoir_clear_credit(state, 0);
    // The same record is passed for both node parameters. A return of 0 means success.
    return quant_granule(state, node.get(), node.get(), record.get(), groups, 0);
  }
};

TEST(QuantLoop, SilentChannel) {
  Fixture f(3055);
  f.fill(0.0f, 0.1f);
  EXPECT_EQ(f.run(), 0);
  // Silent input ends with gain 1, unlike a granule silenced for lack of bits, which ends at
  // kMaxGain.
  EXPECT_EQ(f.record->global_gain[0], 1);
  EXPECT_EQ(f.record->part2_3_length[0], 0);
  EXPECT_EQ(f.record->scalefac_compress[0], 0);
  for (int32_t b = 0; b < kBandSlots; ++b) EXPECT_EQ(f.record->scalefactor[0][b], 0);
}

TEST(QuantLoop, LoudGranuleFitsItsLimits) {
  Fixture f(3055);
  // Lines reach 7 * 3e5 = 2.1e6 with thresholds 60 dB below the energy, far more than the limit of
  // 3055 / 2 = 1527 bits can satisfy. The loop has to give up quality and still return 0.
  f.fill(3.0e5f, 1e-6f);
  EXPECT_EQ(f.run(), 0);
  EXPECT_LE(f.record->part2_3_length[0], 3055 / 2);
  EXPECT_LE(f.record->global_gain[0], kMaxGain);
  // 8192 is the size at which quant_band_noise reports a band as unusable.
  for (int32_t i = 0; i < 576; ++i) ASSERT_LT(std::abs(f.record->values[0][i]), 8192);
}

TEST(QuantLoop, LimitOfZeroOrLessEndsSilent) {
  Fixture f(3055);
  f.fill(1000.0f, 1e-4f);
  // run() adds 3055 afterwards, which still leaves the balance at -96945.
  reservoir_add(f.state, -100000, 0);  // nothing left for this granule
  EXPECT_EQ(f.run(), 0);
  EXPECT_EQ(f.record->part2_3_length[0], 0);
  EXPECT_EQ(f.record->global_gain[0], kMaxGain);
}

TEST(QuantLoop, VariableRateModeEnds) {
  Fixture f(0);
  f.fill(1000.0f, 1e-4f);
  EXPECT_EQ(f.run(), 0);
  // part2_3_length is a 12-bit field in the stream, so it can hold at most 4095; the expected
  // limit stays just inside that.
  EXPECT_LE(f.record->part2_3_length[0], 4092);
  EXPECT_GT(f.record->part2_3_length[0], 0);
}

TEST(QuantLoop, StepsStayInTheTablesAndGainInTheBitstream) {
  Fixture f(3055);
  f.fill(1e-7f, 1e-12f);  // so quiet that the first steps lie far below the tables
  EXPECT_EQ(f.run(), 0);
  const QuantRecord& q = *f.record;
  EXPECT_GE(q.global_gain[0], kMinGain);
  // Scalefactors and preflag lower a band's step below what the gain gives, so checking the gain
  // is not enough: the combined step of each band is looked up in the tables. The topmost long
  // band carries no scalefactor and is left out.
  for (int32_t b = 0; b < 21; ++b)
    EXPECT_GE(quant_band_step(0, b, q.scalefactor[0][b], q.scalefac_scale[0], q.global_gain[0], q.subblock_gain[0],
                              q.preflag[0]),
              kStepMin)
        << b;
}

TEST(ThresholdAdapt, NoActiveLineGivesNoNan) {
  Fixture f(3055);
  f.fill(1000.0f, 0.5f);
  GranuleRecord& node = *f.node;
  // The total and the counts per band are cleared together, so that they agree. Anything divided
  // by the number of active lines would now give infinity or NaN.
  node.active_line_total = 0;
  for (int32_t b = 0; b < 22; ++b) node.estimate[0].active_lines[b] = 0;
  AllocState& a = *f.state->alloc[0];
  thr_adapt(f.result.get(), &node, a.minsnr_long, a.minsnr_short, a.minsnr_current, HoleStart{0, 0}, 1, 1.0f, 0, 1,
            quant_kernels_sse2);
  for (int32_t b = 0; b < 22; ++b) EXPECT_TRUE(std::isfinite(f.result->channel[0].allowed_distortion[b])) << b;
}

TEST(ThresholdAdapt, MeetsItsTarget) {
  Fixture f(3055);
  f.fill(1000.0f, 1e-3f);
  const float before = f.node->pe_total;
  AllocState& a = *f.state->alloc[0];
  const float target = 0.5f * before;
  // The thresholds in result are changed in place, and 22 is one past the last long band.
  thr_adapt(f.result.get(), f.node.get(), a.minsnr_long, a.minsnr_short, a.minsnr_current, HoleStart{22, 39}, 1,
            target, 0, 1, quant_kernels_sse2);
  // pe_total still reflects the old thresholds until it is computed again. The result may miss the
  // target by up to 15 % above or half below.
  pe_recompute(f.node.get(), f.result.get(), 0, 1);
  EXPECT_LT(f.node->pe_total, 1.15f * target);
  EXPECT_GT(f.node->pe_total, 0.5f * target);
}

TEST(QuantAncillary, BitsPerGranule) {
  const int32_t pending = 10, none = 0, extra = 1;
  // 10 pending bytes need 80 bits, more than the 64 allowed, so the allowance is used up and
  // split: 64 / 2 = 32.
  EXPECT_EQ(quant_anc_bits(64, 0, &pending, &none, 2), 32);   // whole allowance, two granules
  EXPECT_EQ(quant_anc_bits(800, 0, &pending, &none, 1), 80);  // 8 bits per pending byte
  // With the second argument at 1 the cost rises by 24 bits over the call before it.
  EXPECT_EQ(quant_anc_bits(800, 1, &pending, &none, 1), 104);
  EXPECT_EQ(quant_anc_bits(800, 0, nullptr, &extra, 2), 40);
  // Without pending bytes nothing is reserved, however large the allowance.
  EXPECT_EQ(quant_anc_bits(800, 0, &none, nullptr, 1), 0);
}

}  // namespace
}  // namespace mp3
