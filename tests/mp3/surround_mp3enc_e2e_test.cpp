// A six-channel WAV file through the mp3enc command: the stream decodes as clean stereo in both
// decoders, and a tone present only in the centre channel comes out equally in left and right at
// the downmix's centre gain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/mp3/support/command_line.h"

namespace {

// Encodes generated six-channel WAV files with the real command and judges the result through
// external decoders, whose raw 32-bit float output is captured as a string and turned into samples
// here. The first test correlates one decoded second with a 1000 Hz tone to measure the downmix
// gain; the second checks that noisy input encodes, decodes without messages and keeps its full
// length. A tail shorter than four bytes is dropped, and the copy avoids reading floats through a
// misaligned pointer.
std::vector<float> as_floats(const std::string& raw) {
  std::vector<float> v(raw.size() / 4);
  std::memcpy(v.data(), raw.data(), v.size() * 4);
  return v;
}

// Amplitude of frequency f in channel c of interleaved stereo, over one second from `start`.
double amplitude(const std::vector<float>& y, int32_t c, double f, int32_t rate, size_t start) {
  // Correlating with both sine and cosine makes the result independent of phase, so the delay of
  // encoder and decoder does not matter. A whole-number frequency completes whole cycles in one
  // second, which keeps a constant offset out of the sums. The caller must supply at least start +
  // rate stereo frames.
  double s = 0, k = 0;
  for (int32_t i = 0; i < rate; ++i) {
    const double v = y[(start + size_t(i)) * 2 + size_t(c)];
    s += v * std::sin(2 * M_PI * f * i / rate);
    k += v * std::cos(2 * M_PI * f * i / rate);
  }
  return std::sqrt(s * s + k * k) * 2 / rate;
}

TEST(SurroundMp3enc, SixChannelWavDecodesAsCleanStereo) {
  const int32_t rate = 44100;
  const int32_t frames = rate * 4;
  const double amp = 12000.0;
  std::vector<int16_t> pcm(size_t(frames) * 6, 0);
  for (int32_t i = 0; i < frames; ++i)
    pcm[size_t(i) * 6 + 2] = static_cast<int16_t>(std::lround(amp * std::sin(2 * M_PI * 1000.0 * i / rate)));
  const std::string dir = testing::TempDir();
  const std::string wav = dir + "surround_in.wav", mp3 = dir + "surround_out.mp3";
  mp3::test::write_wav16(wav, rate, 6, pcm);
  ASSERT_EQ(std::system((std::string(MP3ENC_PATH) + " " + wav + " " + mp3 + " --bit-rate 192000 >/dev/null").c_str()), 0);
  // The order of the redirections matters: stderr goes to the captured pipe first, then stdout is
  // discarded. An empty string therefore means the decoder printed no message.
  EXPECT_EQ(mp3::test::command_output("ffmpeg -v error -i " + mp3 + " -f f32le - 2>&1 >/dev/null"), "");
  EXPECT_EQ(mp3::test::command_output("mpg123 -q -e f32 -s " + mp3 + " 2>&1 >/dev/null"), "");
  const std::string probe = mp3::test::command_output("ffprobe -v error -select_streams a:0 -show_entries stream=channels,sample_rate "
                                "-of default=noprint_wrappers=1 " + mp3);
  EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
  EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
  for (const std::string& decoder : {std::string("mpg123 -q -e f32 -s "), std::string("ffmpeg -v error -i ")}) {
    // Here the samples are wanted and the messages are dropped. The ffmpeg command needs its
    // output format after the file name, so the two commands are built differently.
    const std::string command = decoder == "mpg123 -q -e f32 -s " ? decoder + mp3 + " 2>/dev/null"
                                                                  : decoder + mp3 + " -f f32le - 2>/dev/null";
    const auto y = as_floats(mp3::test::command_output(command));
    // Stops the test on short output before amplitude() indexes the second that starts one second
    // in.
    ASSERT_GT(y.size(), size_t(frames) * 2) << decoder;
    const double left = amplitude(y, 0, 1000.0, rate, size_t(rate)), right = amplitude(y, 1, 1000.0, rate, size_t(rate));
    // Decoded floats have full scale 1, so the expected amplitude is 0.44 x 12000 / 32768, about
    // 0.161, within 3 percent.
    EXPECT_NEAR(left, 0.44 * amp / 32768, 0.03 * 0.44 * amp / 32768) << decoder;
    EXPECT_NEAR(right, left, 0.01 * left) << decoder;
  }
  std::remove(wav.c_str());
  std::remove(mp3.c_str());
}

TEST(SurroundMp3enc, BusySixChannelsEncodeWholeAtTheRangeEnds) {
  // Noise of changing level in every channel moves every parameter: each packet must still fit
  // its frame (a packet left unsent fails the encode).
  struct Case {
    int32_t rate, bit_rate;
  };
  for (const Case c : {Case{48000, 128000}, Case{44100, 320000}}) {
    const int32_t frames = c.rate * 3;
    std::vector<int16_t> pcm(size_t(frames) * 6);
    // A fixed seed makes the noise repeatable, and one sequence runs through all channels so that
    // they differ. The multiplication wraps modulo 2^32.
    uint32_t seed = 12345;
    for (int32_t i = 0; i < frames; ++i)
      for (int32_t ch = 0; ch < 6; ++ch) {
        seed = seed * 1664525u + 1013904223u;
        // The level swings between 0 and 6000 and faster in higher channels. The centred noise
        // factor lies in -0.5 to 0.5, so samples stay within 3000 of zero and fit 16 bits.
        const double level = 3000.0 * (1.0 + std::sin(i * 0.0003 * (ch + 1)));
        pcm[size_t(i) * 6 + size_t(ch)] = static_cast<int16_t>(level * (double(seed >> 8) / double(1 << 24) - 0.5));
      }
    const std::string dir = testing::TempDir();
    const std::string wav = dir + "surround_busy.wav", mp3 = dir + "surround_busy.mp3";
    mp3::test::write_wav16(wav, c.rate, 6, pcm);
    ASSERT_EQ(std::system((std::string(MP3ENC_PATH) + " " + wav + " " + mp3 + " --bit-rate " + std::to_string(c.bit_rate) +
                           " >/dev/null").c_str()),
              0)
        << c.rate << " " << c.bit_rate;
    EXPECT_EQ(mp3::test::command_output("ffmpeg -v error -i " + mp3 + " -f f32le - 2>&1 >/dev/null"), "");
    EXPECT_EQ(mp3::test::command_output("mpg123 -q -e f32 -s " + mp3 + " 2>&1 >/dev/null"), "");
    const auto y = as_floats(mp3::test::command_output("mpg123 -q -e f32 -s " + mp3 + " 2>/dev/null"));
    EXPECT_GT(y.size(), size_t(frames) * 2);
    std::remove(wav.c_str());
    std::remove(mp3.c_str());
  }
}

}  // namespace
