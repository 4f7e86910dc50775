#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/stereo_decisions.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

// One long granule of 22 bands, 4 lines each band for simplicity of the fixture.
struct Bands {
  int32_t starts[23];
  std::vector<float> l = std::vector<float>(88, 0.0f), r = std::vector<float>(88, 0.0f);
  float el[22] = {}, er[22] = {}, al[22], ar[22];
  int32_t positions[22];
  float kr[22], kl[22], cross[22];
  Bands() {
    for (int b = 0; b <= 22; ++b) starts[b] = 4 * b;
    for (int b = 0; b < 22; ++b) al[b] = ar[b] = 1.0f;
  }
  void fill_band(int b, float left, float right) {
    for (int k = starts[b]; k < starts[b + 1]; ++k) {
      l[k] = left * (k % 2 ? 1.0f : -1.0f);
      r[k] = right * (k % 2 ? 1.0f : -1.0f);
    }
    el[b] = 4 * left * left;
    er[b] = 4 * right * right;
  }
  int32_t decide(int32_t version, int32_t scale, int32_t end, float error_scale = 1.0f) {
    IntensityTable t;
    intensity_table_init(&t, version, scale);
    return intensity_decide(t, version, l.data(), r.data(), el, er, al, ar, starts, 7, end, 0, error_scale, positions,
                            positions, kr, kl, cross);
  }
};

TEST(IntensityDecide, SilentBandsTakeTheMiddlePositionWithinReach) {
  Bands b;
  for (int i = 0; i < 22; ++i) b.positions[i] = 0;
  b.decide(0, 0, 22);
  for (int i = 7; i < 21; ++i) EXPECT_EQ(b.positions[i], 1) << i;  // 3, limited to the reference 0 + 1
  b.decide(0, 0, 22);
  b.decide(0, 0, 22);
  for (int i = 7; i < 21; ++i) EXPECT_EQ(b.positions[i], 3) << i;
  EXPECT_EQ(b.positions[21], b.positions[20]);  // the last band copies its neighbour
}

TEST(IntensityDecide, BalanceAndBound) {
  Bands b;
  for (int i = 0; i < 22; ++i) {
    b.positions[i] = 0;
    b.fill_band(i, 100.0f, 50.0f);  // right 6 dB below left everywhere
    b.al[i] = b.ar[i] = 1e6f;       // loose thresholds: every band passes
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b.decide(1, 1, 22), 7);
  for (int i = 7; i < 22; ++i) {
    float l, r;
    intensity_decoder_gains(1, 1, b.positions[i], &l, &r);
    EXPECT_NEAR(20 * std::log10(r / l), -6.02, 0.1) << i;
  }
  // Tight thresholds in band 15 stop the intensity region above it.
  b.fill_band(15, 100.0f, -80.0f);  // out of phase: intensity cannot represent it
  b.al[15] = b.ar[15] = 1.0f;
  EXPECT_EQ(b.decide(1, 1, 22), 16);
  EXPECT_EQ(b.decide(1, 1, 7), 7);  // no bands above the first intensity band
  EXPECT_EQ(b.decide(1, 1, 5), 5);
}

TEST(IntensityApply, KeepsTheCombinedEnergyInTheLeftChannel) {
  Bands b;
  for (int i = 0; i < 22; ++i) {
    b.positions[i] = 0;
    b.fill_band(i, 30.0f, 40.0f);
  }
  for (int i = 0; i < 22; ++i) b.al[i] = b.ar[i] = 1e6f;
  b.decide(1, 1, 22);
  const int32_t bounds[1] = {7};
  const float el_before = b.el[10], er_before = b.er[10];
  intensity_apply(1, b.el, b.er, b.l.data(), b.r.data(), b.al, b.ar, b.kr, b.kl, b.cross, bounds, 22, b.starts, 1);
  EXPECT_EQ(b.er[10], 0.0f);
  double e = 0;
  for (int k = b.starts[10]; k < b.starts[11]; ++k) {
    EXPECT_EQ(b.r[k], 0.0f);
    e += double(b.l[k]) * b.l[k];
  }
  EXPECT_NEAR(b.el[10], e, 1e-3 * e);
  // Decoded with the standard's gains, the left and right bands come back near their energies.
  float gl, gr;
  intensity_decoder_gains(1, 1, b.positions[10], &gl, &gr);
  EXPECT_NEAR(e * gl * gl, el_before, 0.2 * el_before);
  EXPECT_NEAR(e * gr * gr, er_before, 0.2 * er_before);
  EXPECT_EQ(b.l[0], 30.0f * -1.0f);  // bands below the bound untouched
}

TEST(StereoMsDecide, GranuleOneKeepsTheFrameDecision) {
  Bands b;
  float mid[22], side[22];
  for (int i = 0; i < 22; ++i) {
    b.fill_band(i, 100.0f, 100.0f);
    mid[i] = 2 * b.el[i];
    side[i] = 0.0f;
  }
  const int32_t bounds[1] = {22};
  int32_t sticky = 0;
  // Granule 1 with a sticky 0: the frame stays left/right although the comparison says mid/side.
  EXPECT_EQ(stereo_ms_decide(1, b.el, b.er, mid, side, b.l.data(), b.r.data(), b.al, b.ar, &sticky, 1, bounds,
                             b.starts),
            0);
  EXPECT_EQ(sticky, 1);
  EXPECT_EQ(b.r[0], -100.0f);
  EXPECT_EQ(stereo_ms_decide(1, b.el, b.er, mid, side, b.l.data(), b.r.data(), b.al, b.ar, &sticky, 0, bounds,
                             b.starts),
            1);
  EXPECT_NEAR(b.r[0], 0.0f, 1e-4);
  EXPECT_NEAR(b.l[0], -100.0f * std::sqrt(2.0f), 1e-3);
  EXPECT_FLOAT_EQ(b.al[0], 1.5f);
}

TEST(IntensityConvert, ShortToLongAveragesSharedBands) {
  int32_t shorts[13];
  for (int j = 0; j < 13; ++j) shorts[j] = j % 7;
  int32_t longs[22];
  is_positions_convert(0, 1, 0, shorts, longs);
  EXPECT_EQ(longs[0], 0);
  EXPECT_EQ(longs[5], (1 + 2) / 2);  // long band 5 belongs to short bands 1 and 2
  EXPECT_EQ(longs[21], 12 % 7);
  // MPEG-2 works on the signed form: positions 1 (-1) and 2 (+1) average to 0.
  int32_t s2[13] = {0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  is_positions_convert(1, 1, 0, s2, longs);
  EXPECT_EQ(longs[2], 1);
  EXPECT_EQ(longs[4], 2);
}

}  // namespace
}  // namespace mp3
