// Every rate and bit rate, adversarial signals: the streams decode without a message, and the
// decoded length follows from the frame count.
#include <gtest/gtest.h>

#include "tests/mp3/support/bitstream_decode.h"
#include "tests/mp3/support/bitstream_parse.h"
#include "tests/mp3/support/core_configs.h"
#include "tests/mp3/support/core_encode.h"
#include "tests/mp3/support/core_signals.h"

namespace mp3::test {
namespace {

TEST(CoreDecodeE2e, AdversarialStreamsDecodeCleanly) {
  for (const CoreConfig& c : core_all_configs()) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bit_rate << " bit/s " << c.channels << " ch");
    const auto in = core_adversarial(c.rate / 5, c.channels, c.rate, uint32_t(c.bit_rate));
    const CoreRun run = core_run(in, core_front_settings(c.rate, c.bit_rate, c.channels));
    ASSERT_TRUE(run.opened);
    std::string error;
    const auto frames = bitstream_test::parse_frames(run.mp3, &error);
    EXPECT_EQ(error, "");
    const size_t samples_per_frame = size_t(576) * run.granules_per_frame;
    const auto m = bitstream_test::decode_mpg123(run.mp3);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(m.messages, "");
    EXPECT_EQ(m.samples.size(), frames.size() * samples_per_frame * c.channels);
    // Every input sample, delayed, is in the stream.
    EXPECT_GE(frames.size() * samples_per_frame, in.size() / c.channels + size_t(run.delay));
    if (c.rate == 24000) continue;  // Debian's ffmpeg decodes this rate with a wrong band table
    const auto f = bitstream_test::decode_ffmpeg(run.mp3);
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(f.messages, "");
  }
}

TEST(CoreDecodeE2e, VariableRateStreamsDecodeCleanly) {
  for (int32_t rate : {11025, 22050, 24000, 44100})
    for (bool curve : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (curve ? " curve" : " table"));
      const CoreRun run = core_run(core_adversarial(rate / 5, 2, rate, 4), core_quality_settings(rate, 2, curve));
      ASSERT_TRUE(run.opened);
      const auto m = bitstream_test::decode_mpg123(run.mp3);
      EXPECT_EQ(m.exit_code, 0);
      EXPECT_EQ(m.messages, "");
      if (rate == 24000) continue;
      EXPECT_EQ(bitstream_test::decode_ffmpeg(run.mp3).messages, "");
    }
}

}  // namespace
}  // namespace mp3::test
