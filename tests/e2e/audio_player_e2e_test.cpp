// An exported movie with sound in the real player (Ruffle in Chromium): what the player sends to
// its audio output is the tone, at its level, for as long as the composition sounds it, placed
// against the frames as in the composition.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"
#include "tests/e2e/support/sound_capture.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

constexpr double kPi = 3.14159265358979323846;

TEST(RealPlayerSound, TheToneSoundsFromItsInPointToItsOutPointAgainstTheFrames) {
  std::string why;
  ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  tessary::testing::TempFolder dir;
  {
    const uint32_t frames = 2 * 44100, data = frames * 2;
    std::ofstream f(dir.File("tone.wav"), std::ios::binary);
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(44100), u32(88200);
    u16(2), u16(16), f.write("data", 4), u32(data);
    for (uint32_t i = 0; i < frames; ++i)
      u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(16383.5 * std::sin(2 * kPi * 440 * i / 44100)))));
  }
  // 30 frames at 15 per second; the tone sounds from 0.5 s (frame 7.5) to 1.5 s (frame 22.5).
  dir.Write("p.json", R"({"project": "Tone", "items": [
    {"id": "t", "type": "sound", "file": "tone.wav"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 32, "height": 24, "frame_rate": 15, "duration": 2,
     "layers": [{"source": "t", "in": 0.5, "out": 1.5}]}]})");
  const ProgramResult r = RunProgram(TESSARY_PATH,
                                     {"export", "p.json", "-o", "out/t.swf", "--prefs", dir.File("prefs.ini"), "--quiet",
                                      "--audio", "--sample-rate", "44100", "--channels", "mono", "--bit-rate", "auto"},
                                     {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  PlayerSound sound;
  ASSERT_TRUE(CapturePlayerSound(dir.File("out/t.swf"), dir.File("out/rec.json"), &sound, &why)) << why;
  ASSERT_GT(sound.rate, 0);
  ASSERT_EQ(sound.frames.size(), 30u);
  // The frames are shown at the movie's rate.
  EXPECT_NEAR((sound.frames[29] - sound.frames[0]) / 29, 1 / 15.0, 0.01);

  // The tone's start and end from 10 ms windows at half its level.
  const size_t window = static_cast<size_t>(sound.rate / 100);
  const double tone_rms = 0.5 / std::sqrt(2.0);
  double onset = -1, end = -1;
  for (size_t at = 0; at + window <= sound.left.size(); at += window) {
    double sum = 0;
    for (size_t k = at; k < at + window; ++k) sum += double(sound.left[k]) * sound.left[k];
    if (std::sqrt(sum / window) > tone_rms / 2) {
      if (onset < 0) onset = sound.start + at / sound.rate;
      end = sound.start + (at + window) / sound.rate;
    }
  }
  ASSERT_GE(onset, 0) << "the player sent no tone to its output";
  EXPECT_NEAR(end - onset, 1.0, 0.05) << "tone length";
  // Against the frames: the tone starts half a second after frame 0 and ends a second later; the
  // player's output runs behind its frames by a latency of its own, the same at both ends. That
  // latency is the player's buffering, which grows when the machine is busy (0.6 s idle, over 1 s
  // beside a parallel test run), so only its sign and a generous bound are checked.
  const double lag_at_start = onset - (sound.frames[0] + 0.5), lag_at_end = end - (sound.frames[0] + 1.5);
  EXPECT_NEAR(lag_at_start, lag_at_end, 0.05);
  EXPECT_GT(lag_at_start, -0.1);
  EXPECT_LT(lag_at_start, 3.0);

  // Frequency and level over the tone's middle.
  const size_t from = static_cast<size_t>((onset - sound.start + 0.2) * sound.rate);
  const size_t to = static_cast<size_t>((end - sound.start - 0.2) * sound.rate);
  ASSERT_LT(from, to);
  double sum = 0;
  std::vector<double> rises;
  for (size_t k = from; k < to; ++k) {
    sum += double(sound.left[k]) * sound.left[k];
    if (sound.left[k - 1] < 0 && sound.left[k] >= 0)
      rises.push_back(double(k) - sound.left[k] / (sound.left[k] - sound.left[k - 1]));
  }
  EXPECT_NEAR(20 * std::log10(std::sqrt(sum / double(to - from)) / tone_rms), 0.0, 0.5);
  ASSERT_GT(rises.size(), 2u);
  EXPECT_NEAR((rises.size() - 1) / ((rises.back() - rises.front()) / sound.rate), 440.0, 1.0);
  std::printf("player: rate %.0f, lag %.3f s / %.3f s, tone %.3f s\n", sound.rate, lag_at_start, lag_at_end, end - onset);
}

}  // namespace
}  // namespace pelagon::testing
