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
  int32_t intensity_frames = 0, mid_side_frames = 0;
  for (const CoreConfig& c : core_all_configs()) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bit_rate << " bit/s " << c.channels << " ch");
    const auto in = core_adversarial(c.rate / 5, c.channels, c.rate, uint32_t(c.bit_rate));
    const CoreRun run = core_run(in, core_front_settings(c.rate, c.bit_rate, c.channels));
    ASSERT_TRUE(run.opened);
    std::string error;
    const auto frames = bitstream_test::parse_frames(run.mp3, &error);
    EXPECT_EQ(error, "");
    for (const auto& f : frames) {
      intensity_frames += (f.mode_extension & 1) != 0 && f.mode == 1;
      mid_side_frames += (f.mode_extension & 2) != 0 && f.mode == 1;
    }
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
  // Both joint-stereo tools were exercised.
  EXPECT_GT(intensity_frames, 0);
  EXPECT_GT(mid_side_frames, 0);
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

// The settings the front end never uses still make streams that decode.
TEST(CoreDecodeE2e, SettingVariantsDecodeCleanly) {
  struct Variant {
    const char* name;
    void (*edit)(CoreSettings&);
  } const variants[] = {
      {"dual channel", [](CoreSettings& s) { s.mid_side = 0, s.intensity_off = 1, s.dual_channel = 1; }},
      {"CRC, stereo pre-processing, queue of 5",
       [](CoreSettings& s) { s.crc = 1, s.stereo_preprocessing = 1, s.lookahead_length = 5; }},
      {"ancillary packets, FFT model, band refinement",
       [](CoreSettings& s) { s.ancillary_bit_rate = 8000, s.ancillary_mode = 1, s.analysis = 1; }},
      {"free padding, mixed rate, exhaustive split, no mid/side",
       [](CoreSettings& s) { s.padding_mode = 0, s.bit_rate = 100000, s.exhaustive_split = 1, s.mid_side = 0; }},
  };
  for (int32_t rate : {22050, 44100})
    for (const Variant& v : variants) {
      SCOPED_TRACE(testing::Message() << rate << " " << v.name);
      CoreSettings s = core_front_settings(rate, 128000, 2);
      v.edit(s);
      const CoreRun run = core_run(core_adversarial(rate / 5, 2, rate, 8), s);
      ASSERT_TRUE(run.opened);
      EXPECT_EQ(run.results.back(), -2);
      EXPECT_LE(run.max_part2_3_length, 4092);
      EXPECT_EQ(bitstream_test::decode_mpg123(run.mp3).messages, "");
      EXPECT_EQ(bitstream_test::decode_ffmpeg(run.mp3, s.crc != 0).messages, "");
    }
}

}  // namespace
}  // namespace mp3::test
