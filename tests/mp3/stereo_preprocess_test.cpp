/*
 * Checks that the preprocessor state exists only for two channels with the switch on, and then
 * follows its attenuation against hand-computed numbers. One case leaves the demand untouched and
 * watches the attenuation sink call by call. The other sends a filled granule result through
 * stereo_level_update first, since the following stereo_preprocess call acts on the demand stored
 * there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mp3/core/stereo_preprocess.h"

namespace mp3 {
namespace {

TEST(StereoPreprocess, CreatedOnlyForTwoChannelsWithTheSwitch) {
  // A non-null start value shows that the create call itself writes the null.
  StereoPreproc* s = reinterpret_cast<StereoPreproc*>(1);
  EXPECT_EQ(stereo_preprocess_create(&s, 1, 128000, 44100, 1), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(stereo_preprocess_create(&s, 2, 128000, 44100, 0), 0);
  EXPECT_EQ(s, nullptr);
  float pairs[4] = {1, 2, 3, 4};
  stereo_preprocess(nullptr, 2, pairs, 2);
  EXPECT_EQ(pairs[1], 2.0f);
}

TEST(StereoPreprocess, WithoutDemandTheAttenuationFallsAndTheSideIsLoweredByHalfIt) {
  StereoPreproc* s = nullptr;
  ASSERT_EQ(stereo_preprocess_create(&s, 2, 128000, 44100, 1), 0);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->attenuation, 1.5f);
  EXPECT_NEAR(s->fall_limit, 0.0276f, 1e-4);
  float pairs[2] = {1.0f, -1.0f};  // mid 0, side 1
  stereo_preprocess(s, 2, pairs, 1);
  EXPECT_NEAR(s->attenuation, 1.5f - 44100 / 1.6e6f, 1e-6);
  // Index 1 stands for 0.5 dB: side gain 10^(-0.5/20).
  const double g = std::pow(10.0, -0.025);
  EXPECT_NEAR(pairs[0], g, 1e-6);
  EXPECT_NEAR(pairs[1], -g, 1e-6);
  // These calls carry no samples, yet each still lowers the attenuation by about 0.0276. With the
  // calls before and after, that makes 42 steps: 1.5 - 42 x 0.02756 = 0.34, which leaves the side
  // at full gain.
  for (int k = 0; k < 40; ++k) stereo_preprocess(s, 2, pairs, 0);
  pairs[0] = 1.0f;
  pairs[1] = -1.0f;
  stereo_preprocess(s, 2, pairs, 1);
  EXPECT_LT(s->attenuation, 0.5f);
  EXPECT_FLOAT_EQ(pairs[0], 1.0f);
  stereo_preprocess_destroy(s);
}

TEST(StereoPreprocess, LevelFromTheAnalysedGranule) {
  StereoPreproc* s = nullptr;
  ASSERT_EQ(stereo_preprocess_create(&s, 2, 64000, 44100, 1), 0);
  auto r = std::make_unique<PsyResult>();
  r->channel[0].band_count = r->channel[1].band_count = 22;
  r->channel[0].mid_side_energy[0] = 1e6f;
  r->channel[1].mid_side_energy[3] = 1e6f;
  r->channel[0].entropy = 3000.0f;
  r->channel[1].entropy = 1000.0f;
  stereo_level_update(r.get(), s);
  EXPECT_FLOAT_EQ(s->demand, 200.0f);
  float pair[2] = {0, 0};
  stereo_preprocess(s, 2, pair, 1);
  EXPECT_NEAR(s->level, 0.0f, 1e-6);  // equal energies: 0 dB, f = 1
  EXPECT_GT(s->attenuation, 1.5f);    // a high demand pushes the attenuation up by the rise limit
  EXPECT_NEAR(s->attenuation, 1.5f + 44100 / 128000.0f, 1e-5);
  stereo_preprocess_destroy(s);
}

}  // namespace
}  // namespace mp3
