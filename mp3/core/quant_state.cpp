/*
 * Builds, tunes and frees the quantiser's state. Creation allocates the state with two allocation
 * records, two bit budgets and the counting workspace, and undoes everything if one piece fails.
 * Configuration writes through those pointers, so it needs a successfully created state; it
 * resolves a per-channel rate from the settings, interpolates a constant from it or from the
 * quality, then tunes both allocation records and fills both budgets. Configuring again resets the
 * tuning history and the budget levels.
 */
#include "mp3/core/quant_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3/front/aligned_memory.h"

namespace mp3 {
namespace {

struct Row {
  float key, constant, rate;
};

// Keys must ascend, because segment() stops at the first one that reaches x and the interpolation
// divides by the difference of neighbours.
const Row kQualityRows[6] = {{0, 550, 40000},  {20, 625, 48000},  {40, 850, 56000},
                             {60, 1200, 64000}, {80, 2100, 80000}, {100, 3500, 96000}};
const float kRateRows[9][2] = {{20000, 300},  {24000, 600},  {32000, 800},  {40000, 1000}, {48000, 2000},
                               {56000, 3500}, {64000, 5000}, {80000, 7000}, {96000, 9000}};

// First row whose successor's key is at least x; the end segments extend beyond the table.
template <typename Key>
int32_t segment(int32_t rows, float x, Key key) {
  // For quality 50 the first key reaching it is 60, so the result is 2, the row with key 40.
  // Returning at most rows - 2 keeps row i + 1 valid for the caller.
  for (int32_t i = 0; i + 1 < rows; ++i)
    if (key(i + 1) >= x) return i;
  return rows - 2;
}

// Starting values per band; alloc_tune raises them to a floor that depends on the rate, and caps
// the long ones.
const float kLongMinSnr[kLongBands] = {0.004f, 0.004f, 0.006f, 0.011f, 0.02f, 0.032f, 0.05f, 0.1f,
                                       0.2f,   0.32f,  0.44f,  0.63f,  0.63f, 0.63f,  0.63f, 0.63f,
                                       0.63f,  0.63f,  0.63f,  0.63f,  0.63f, 0.63f};
const float kShortMinSnr[13] = {0.004f, 0.004f, 0.004f, 0.006f, 0.016f, 0.05f, 0.25f,
                                0.5f,   0.63f,  0.63f,  0.63f,  0.63f,  0.63f};

AllocState* alloc_create() { return static_cast<AllocState*>(mem_alloc_zeroed(1, sizeof(AllocState), "", 0)); }

void budget_pair_free(QuantBudget* const* budgets) {
  for (int32_t i = 0; i < 2; ++i) mem_free(budgets[i], "", 0);
}

}  // namespace

// Returns 0 on success, or 1 with *out null. The caller owns the state and releases it with
// quant_state_destroy.
int32_t quant_state_create(QuantState** out) {
  *out = nullptr;
  auto* s = static_cast<QuantState*>(mem_alloc_zeroed(1, sizeof(QuantState), "", 0));
  if (s == nullptr) return 1;
  bool ok = true;
  for (int32_t i = 0; i < 2; ++i) {
    s->alloc[i] = alloc_create();
    s->budget[i] = static_cast<QuantBudget*>(mem_alloc_zeroed(1, sizeof(QuantBudget), "", 0));
    ok = ok && s->alloc[i] != nullptr && s->budget[i] != nullptr;
  }
  // Short-circuits, so the workspace is not requested once an earlier allocation has failed.
  ok = ok && count_work_create(&s->count_work) == 0;
  if (!ok) {
    // The zeroed state leaves members that were not allocated null, so destroy can be given a
    // half-built state.
    quant_state_destroy(s);
    return 1;
  }
  s->kernels = &quant_kernels_sse2;
  *out = s;
  return 0;
}

void quant_state_destroy(QuantState* s) {
  if (s == nullptr) return;
  for (int32_t i = 0; i < 2; ++i) mem_free(s->alloc[i], "", 0);
  budget_pair_free(s->budget);
  if (s->count_work != nullptr) work_buffer_free(s->count_work);
  mem_free(s, "", 0);
}

float alloc_times_1_18(int32_t value) { return 1.18f * float(value); }

// Here r is the resolved rate per channel and bps the mean bits per spectral line. The running
// values are reset too, so no history survives a new configuration.
void alloc_tune(AllocState* a, float pe0, int32_t r, float bps) {
  a->pe_min = 0.8f * pe0;
  a->pe_max = 1.2f * pe0;
  a->save_long = {0.2f, 0.9f, -0.05f, 0.3f};
  a->spend_long = {0.2f, 0.9f, -0.03f, 0.5f};
  a->save_short = {0.2f, 0.9f, -0.05f, 0.2f};
  a->spend_short = {0.2f, 0.8f, -0.03f, 1.0f};
  a->expected_before = 0.0f;
  a->demanded_before = 0;
  a->scale = 1.0f;
  // The floor drops as the rate rises: 0.1 at 32000, 0.01 at 64000. At 32000 the first long band
  // therefore goes from 0.004 to 0.1. The cap is applied last and wins over the floor.
  const float floor = float(std::pow(10.0, -double(r) / 32000.0));
  const float cap = r < 48000 ? 0.63f : 0.5f;
  for (int32_t b = 0; b < kLongBands; ++b) a->minsnr_long[b] = std::min(std::max(kLongMinSnr[b], floor), cap);
  const float floor2 = float(std::pow(10.0, -1.2 * double(r) / 32000.0));
  // The three windows of a short band get equal values at neighbouring indices, 3 * s + w. No cap
  // applies here.
  for (int32_t s = 0; s < 13; ++s)
    for (int32_t w = 0; w < 3; ++w) a->minsnr_short[3 * s + w] = std::max(kShortMinSnr[s], floor2);
  // 22 and 39 equal the numbers of long values and of short values (13 bands times 3 windows), so
  // these starts lie past the last band.
  if (bps > 1.5f) {
    a->hole_start_long = 22;
    a->hole_start_short = 39;
  } else if (bps > 0.5f) {
    a->hole_start_long = 8;
    a->hole_start_short = 9;
  } else {
    a->hole_start_long = 0;
    a->hole_start_short = 0;
  }
  a->target_bits = 0;
  a->demanded_frame_bits = 0;
  a->written_bits = 0;
}

// Reads s->initial_credit in the dual-channel case, so that field must be set beforehand.
void quant_budget_setup(QuantConfig c, QuantState* s) {
  QuantBudget& b0 = *s->budget[0];
  QuantBudget& b1 = *s->budget[1];
  if (c.dual_channel != 0) {
    // The second half takes the remainder, so no bit is lost: 1045 splits into 522 and 523.
    auto split = [](int32_t v, int32_t& first, int32_t& second) {
      first = int32_t(float(v) * 0.5f);
      second = v - first;
    };
    b0.channels = b1.channels = 1;
    b0.channel_bit_rate = b1.channel_bit_rate = c.channel_bit_rate;
    split(c.mean_frame_bits, b0.mean_frame_bits, b1.mean_frame_bits);
    split(c.mean_granule_bits, b0.mean_granule_bits, b1.mean_granule_bits);
    split(c.max_frame_bits, b0.max_frame_bits, b1.max_frame_bits);
    split(c.initial_level, b0.level, b1.level);
    b0.credit = b1.credit = s->initial_credit;
    const float ratio =
        b0.mean_granule_bits > 0 ? float(std::min(b0.max_frame_bits, 4092)) / float(b0.mean_granule_bits) : 1.0f;
    b0.ratio = b1.ratio = ratio;
    return;
  }
  b0.channels = c.coded_channels;
  b0.channel_bit_rate = c.channel_bit_rate;
  b0.mean_frame_bits = c.mean_frame_bits;
  b0.mean_granule_bits = c.mean_granule_bits;
  b0.max_frame_bits = c.max_frame_bits;
  b0.level = c.initial_level;
  b0.credit = 0;
  // The variable-rate mode has no mean; its ratio is never read.
  b0.ratio = c.mean_granule_bits > 0
                 ? float(std::min(c.max_frame_bits, std::min(c.coded_channels * 4092, 7680))) /
                       float(c.mean_granule_bits)
                 : 1.0f;
  b1 = b0;
}

int32_t quant_configure(QuantState* s, const QuantConfig& c) {
  // A granule has 576 lines per channel, so 1152 bits for two channels give 1.0. Zero channels
  // give 0 instead of a division by zero.
  const float bps = c.coded_channels > 0 ? float(c.mean_granule_bits) / float(c.coded_channels * 576) : 0.0f;
  s->coded_channels = c.coded_channels;
  s->max_frame_bits = c.max_frame_bits;
  s->strategy = c.strategy;
  s->queue_length = c.queue_length;
  s->initial_level = c.initial_level;
  s->mean_frame_bits = c.mean_frame_bits;
  s->rate_class = c.rate_class;
  s->statistics = c.statistics;
  count_set_exhaustive(s->count_work, c.exhaustive_split);
  s->mean_granule_bits = c.mean_granule_bits;
  s->initial_credit = 0;

  int32_t r = c.channel_bit_rate;
  float constant;
  // Quality counts only when neither rate is given. Quality 50 lies halfway between rows 40 and
  // 60, giving constant 1025 and rate 60000.
  if (c.vbr_bit_rate == 0 && r == 0) {
    const float q = float(c.quality);
    const int32_t i = segment(6, q, [](int32_t k) { return kQualityRows[k].key; });
    const Row& lo = kQualityRows[i];
    const Row& hi = kQualityRows[i + 1];
    const float t = (q - lo.key) / (hi.key - lo.key);
    constant = lo.constant + t * (hi.constant - lo.constant);
    r = int32_t(lo.rate + t * (hi.rate - lo.rate));
  } else {
    // The variable-mode rate covers all channels, so it is divided among them.
    if (r == 0) r = c.vbr_bit_rate / std::max(c.coded_channels, 1);
    const float x = float(r);
    const int32_t i = segment(9, x, [](int32_t k) { return kRateRows[k][0]; });
    // Beyond the last row t exceeds 1 and the line is extended: 128000 gives t = 3 and constant
    // 13000.
    const float t = (x - kRateRows[i][0]) / (kRateRows[i + 1][0] - kRateRows[i][0]);
    constant = kRateRows[i][1] + t * (kRateRows[i + 1][1] - kRateRows[i][1]);
  }
  // Lower sample rates raise the constant, doubling it at 22050; rates above 44100 count as 44100.
  s->pe_constant = constant * 44100.0f / float(std::min(std::max(c.sample_rate, 1), 44100));

  alloc_tune(s->alloc[0], c.bandwidth_pe, r, bps);
  alloc_tune(s->alloc[1], c.bandwidth_pe, r, bps);
  s->dual_channel = c.dual_channel != 0 ? 1 : 0;
  s->band_refinement = c.band_refinement;
  // Receives the original settings, so the budgets keep c.channel_bit_rate even when r was derived
  // from quality or the variable-mode rate.
  quant_budget_setup(c, s);
  return 0;
}

}  // namespace mp3
