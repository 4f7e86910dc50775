// The six-channel branches of the encoder library (against the stand-in core) and the core's
// hand-over of ancillary bytes (real core): what does not fit a frame stays pending.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/core_driver.h"
#include "mp3/front/core_api.h"
#include "mp3/front/encoder_library.h"
#include "mp3/surround/surround.h"
#include "tests/mp3/support/core_encode.h"
#include "tests/mp3/support/front_fake_core.h"

namespace mp3 {
namespace {

class SurroundEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { test::fake_core_install(); }
  void TearDown() override { core_link_install(nullptr); }
};

TEST_F(SurroundEncoderTest, SixChannelsOpenWithTheDownmixAndItsDelay) {
  EncoderState* s = nullptr;
  ASSERT_EQ(encoder_open(&s, 44100, 192000, 6, 0), 0);
  EXPECT_NE(s->surround, nullptr);
  EXPECT_EQ(s->settings.sample_rate, 44100);
  EXPECT_EQ(s->settings.input_channels, 2);
  EXPECT_EQ(s->settings.coded_channels, 2);
  // Over a frame of 1152 samples at 44100 Hz this rate gives 27257 x 1152 / 44100 = 712 whole
  // bits, or 89 bytes. The 29667 expected at 48000 Hz below gives the same 712 bits.
  EXPECT_EQ(s->settings.ancillary_bit_rate, 27257);
  EXPECT_EQ(s->settings.bandwidth, 16000.0f);
  uint32_t requested = 0;
  ASSERT_EQ(encoder_start(s, &requested), 0);
  EXPECT_EQ(requested, 1152u * 6);
  StreamInfo info{};
  encoder_info(&info, s);
  EXPECT_EQ(info.core_channels, 6);
  EXPECT_EQ(info.coded_channels, 2);
  EXPECT_EQ(info.total_delay, 1201 + 2816);
  EXPECT_EQ(s->surround_block.core_delay, 1201);

  // A centre-only tone reaches the core as equal left and right at the centre's gain.
  std::vector<float> input(1152 * 6 * 12);
  for (size_t f = 0; f < input.size() / 6; ++f) input[f * 6 + 2] = 0.25f * float(std::sin(0.05 * double(f)));
  std::vector<uint8_t> out(8192);
  uint32_t pending = uint32_t(input.size());
  int32_t produced = 0;
  // Pending counts single floats still unread, not frames, so the read position is the input size
  // minus pending. The guard ends the loop if a call stops consuming input.
  for (int guard = 0; pending > 0 && guard < 100; ++guard) {
    float* at = input.data() + (input.size() - pending);
    ASSERT_EQ(encoder_encode(s, at, &pending, &requested, 8192, out.data(), &produced), 0);
  }
  const auto& given = test::fake_core().samples;
  ASSERT_EQ(given.size(), 1152u * 2 * 12);
  double peak = 0;
  for (size_t i = 0; i < given.size() / 2; ++i) {
    EXPECT_EQ(given[2 * i], given[2 * i + 1]);
    peak = std::max(peak, std::fabs(double(given[2 * i])));
  }
  // The expected peak is 0.44 x 0.25 x 32768, about 3604, because the core receives samples at
  // 16-bit scale; the tolerance is 2 percent, about 72.
  EXPECT_NEAR(peak, 0.44 * 0.25 * 32768, 0.02 * 0.44 * 0.25 * 32768);
  encoder_close(s);

  EncoderState* other = nullptr;
  ASSERT_EQ(encoder_open(&other, 48000, 320000, 6, 0), 0);
  EXPECT_EQ(other->settings.ancillary_bit_rate, 29667);
  encoder_close(other);
}

TEST(SurroundCoreAncillary, BytesBeyondTheFrameStayPending) {
  CoreSettings settings = test::core_front_settings(44100, 192000, 2);
  settings.ancillary_bit_rate = 27257;  // 712 bits, 89 bytes per frame
  // One offer below the 89 bytes of a frame, one that fills it exactly and one above it: 0, 0 and
  // 61 bytes must remain.
  for (const int32_t offered : {60, 89, 150}) {
    CoreHandle h = nullptr;
    ASSERT_EQ(core_open_sse2(&h, &settings), 0);
    CoreInfo info{};
    core_info(h, &info);
    EXPECT_EQ(info.ancillary_bits_per_frame, 712);
    std::vector<float> granule(1152, 0.0f);
    std::vector<uint8_t> ancillary(256, 0x5A), out(size_t(info.min_output_bytes) * 4);
    int32_t pending = offered;
    // Two granules of 576 samples per channel make one frame. Pending is carried from the first
    // call to the second, so the pair together may take no more than one frame's 89 bytes.
    for (int g = 0; g < 2; ++g) {
      int32_t bytes = 0, marker = 0;
      ASSERT_EQ(core_encode_granule_sse2(h, granule.data(), 1152, out.data(), int32_t(out.size()), &bytes,
                                         ancillary.data(), &pending, &marker),
                0);
    }
    EXPECT_EQ(pending, std::max(0, offered - 89)) << offered;
    core_close(h);
  }
}

}  // namespace
}  // namespace mp3
