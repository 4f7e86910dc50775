// Intensity stereo through the whole encoder: at 22050 Hz stereo below 96 kbit/s the right
// channel's scalefactors carry intensity positions, and an equal-channel tone must decode at the
// source level on both sides, with ffmpeg as with mpg123.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mp3/front/mp3_encoder.h"
#include "tests/mp3/support/bitstream_decode.h"

namespace {

// Encodes a tone that is identical in both channels, decodes the stream with two independent
// decoders and compares the level of each side with the source. The encoder writes into this sink,
// whose bytes go to ffmpeg and mpg123 in turn; level_db then measures one channel of the
// interleaved result. A wrong intensity position would shift the level of one side or move the
// balance between them. The test runs once for each bit rate in the list at the end.
struct Sink : MP3::IOutput {
  std::vector<uint8_t> bytes;
  int Write(const void* data, uint32_t* size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + *size);
    return 0;
  }
};

constexpr int32_t kRate = 22050;
constexpr double kAmplitude = 8000.0;

std::vector<uint8_t> encode_equal_channel_tone(int32_t bit_rate, int* out_rate) {
  const int32_t n = kRate * 2;
  std::vector<int16_t> pcm(static_cast<std::size_t>(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * 440.0 * i / kRate)));
    pcm[2 * static_cast<std::size_t>(i)] = pcm[2 * static_cast<std::size_t>(i) + 1] = v;
  }
  const int mode = 0;
  const short bytes = 2, format = 2;
  MP3::Encoder e(kRate, bit_rate, 2, mode, bytes, format);
  *out_rate = e.OutputSampleRate();
  Sink sink;
  // Counts 16-bit values, not frames: 2205 frames make 4410 values, and Encode is then given 8820
  // bytes.
  const std::size_t chunk = static_cast<std::size_t>(kRate / 10) * 2;
  for (std::size_t at = 0; at < pcm.size(); at += chunk) {
    const auto size = static_cast<uint32_t>(std::min(chunk, pcm.size() - at) * 2);
    EXPECT_EQ(e.Encode(pcm.data() + at, &size, &sink), 0);
  }
  const uint32_t zero = 0;
  EXPECT_EQ(e.Encode(nullptr, &zero, &sink), 0);
  return sink.bytes;
}

// Level of one channel against the source's RMS, over the middle of the decoded signal.
double level_db(const std::vector<float>& s, int32_t ch, int32_t rate) {
  // Skips the first half second and the last quarter, where delay and padding would lower the
  // average.
  const std::size_t frames = s.size() / 2;
  const std::size_t from = static_cast<std::size_t>(rate / 2), to = frames - static_cast<std::size_t>(rate / 4);
  double sum = 0;
  for (std::size_t k = from; k < to; ++k) sum += double(s[2 * k + ch]) * s[2 * k + ch];
  // The RMS of a sine is its peak over the square root of two: 8000 / 32768 / 1.414 is about
  // 0.173.
  const double source = kAmplitude / 32768.0 / std::sqrt(2.0);
  return 20 * std::log10(std::sqrt(sum / double(to - from)) / source);
}

class IntensityLevel : public ::testing::TestWithParam<int32_t> {};

TEST_P(IntensityLevel, EqualChannelsDecodeAtTheSourceLevelOnBothSides) {
  int out_rate = 0;
  const std::vector<uint8_t> mp3 = encode_equal_channel_tone(GetParam(), &out_rate);
  ASSERT_FALSE(mp3.empty());
  const bitstream_test::Decoded decoded[2] = {bitstream_test::decode_ffmpeg(mp3), bitstream_test::decode_mpg123(mp3)};
  const char* names[2] = {"ffmpeg", "mpg123"};
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(names[d]);
    ASSERT_EQ(decoded[d].exit_code, 0) << decoded[d].messages;
    EXPECT_EQ(decoded[d].messages, "");
    // Requires more than one second of stereo, so that the range measured by level_db is not
    // empty.
    ASSERT_GT(decoded[d].samples.size(), static_cast<std::size_t>(out_rate) * 2);
    const double left = level_db(decoded[d].samples, 0, out_rate);
    const double right = level_db(decoded[d].samples, 1, out_rate);
    EXPECT_NEAR(left, 0.0, 0.5) << "left";
    EXPECT_NEAR(right, 0.0, 0.5) << "right";
    // Two sides at +0.4 and -0.4 dB would each pass alone yet differ by 0.8 dB, so the balance has
    // its own check.
    EXPECT_NEAR(right, left, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(BitRatesWithIntensityStereo, IntensityLevel,
                         ::testing::Values(32000, 40000, 48000, 56000, 64000, 80000, 88000));

}  // namespace
