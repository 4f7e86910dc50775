// Adversarial signals at every rate and bit rate: the loop ends, every channel's part2_3_length
// stays within 4092 bits, quantised magnitudes within the Huffman range, the reservoir never
// negative, and the stream ends with the drain.
#include <gtest/gtest.h>

#include "tests/mp3/support/core_configs.h"
#include "tests/mp3/support/core_encode.h"
#include "tests/mp3/support/core_signals.h"

namespace mp3::test {
namespace {

// Runs the core over many configurations and judges each run by the figures CoreRun gathers,
// without decoding the stream. The results hold one code per call, 0 while encoding goes on and -2
// at the end.
TEST(CoreLimits, AdversarialSignalsAtEveryRate) {
  for (const CoreConfig& c : core_all_configs()) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bit_rate << " bit/s " << c.channels << " ch");
    const auto in = core_adversarial(c.rate / 4, c.channels, c.rate, uint32_t(c.rate + c.bit_rate));
    const CoreRun run = core_run(in, core_front_settings(c.rate, c.bit_rate, c.channels));
    ASSERT_TRUE(run.opened);
    // in.size() counts the samples of all channels, so it is divided by the channels first; 11025
    // samples per channel, for example, need at least 19 granules.
    EXPECT_GE(run.granules, int32_t(in.size() / c.channels / 576));
    EXPECT_LE(run.max_part2_3_length, 4092);
    EXPECT_LE(run.max_magnitude, 8191);
    EXPECT_GE(run.min_reservoir_level, 0);
    EXPECT_EQ(run.over_target, 0);
    ASSERT_GE(run.results.size(), 2u);
    EXPECT_EQ(run.results.back(), -2);
    // Writing i + 2 on the left keeps the unsigned size from wrapping below zero; the last two
    // results are not required to be 0.
    for (size_t i = 0; i + 2 < run.results.size(); ++i) EXPECT_EQ(run.results[i], 0) << "call " << i;
  }
}

TEST(CoreLimits, X87BuildKeepsTheSameLimits) {
  const auto in = core_adversarial(4000, 2, 44100, 7);
  for (int32_t rate : {32000, 44100}) {
    // The signal made for 44100 Hz is also coded as 32000 Hz, since the limits must hold for
    // whatever samples arrive.
    const CoreRun run = core_run(in, core_front_settings(rate, 320000, 2), true, false);
    ASSERT_TRUE(run.opened);
    EXPECT_LE(run.max_part2_3_length, 4092);
    EXPECT_LE(run.max_magnitude, 8191);
    EXPECT_GE(run.min_reservoir_level, 0);
    EXPECT_EQ(run.results.back(), -2);
  }
}

}  // namespace
}  // namespace mp3::test

namespace mp3::test {
namespace {

TEST(CoreLimits, VariableRateModesEndAtEveryRate) {
  for (int32_t rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
    for (bool curve : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (curve ? " curve" : " table"));
      // At 8000 Hz this asks for 1000 samples per channel, under two granules, so the drain is
      // soon reached.
      const auto in = core_adversarial(rate / 8, 2, rate, 11);
      const CoreRun run = core_run(in, core_quality_settings(rate, 2, curve));
      ASSERT_TRUE(run.opened);
      EXPECT_LE(run.max_part2_3_length, 4092);
      EXPECT_LE(run.max_magnitude, 8191);
      EXPECT_EQ(run.results.back(), -2);
      for (size_t i = 0; i + 2 < run.results.size(); ++i) EXPECT_EQ(run.results[i], 0) << "call " << i;
    }
}

}  // namespace
}  // namespace mp3::test
