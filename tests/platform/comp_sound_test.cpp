// ORB_RenderCompSound and the sound worlds: layer timing, in and out points, level, channel and
// rate conversion, seamless one-second renders, and the refused formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_aur.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/model/loader.h"
#include "tests/platform/support/media_files.h"

namespace tessary {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A 16-bit PCM WAV of a sine (the same in every channel), written by hand.
void WriteTone(const std::string& path, int rate, int channels, double seconds, double hz, double amplitude) {
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  // Two bytes per sample: three seconds of mono at 44100 Hz are 132300 frames and 264600 bytes.
  const uint32_t data = frames * static_cast<uint32_t>(channels) * 2;
  std::ofstream f(path, std::ios::binary);
  // Values go out in the host's byte order, which matches the WAV format on a little-endian
  // machine.
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size counts all that follows its own field: 4 bytes for WAVE, 24 for the format
  // chunk, 8 for the data header, then the samples.
  f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate)), u32(static_cast<uint32_t>(rate * channels * 2)), u16(static_cast<uint16_t>(channels * 2));
  u16(16), f.write("data", 4), u32(data);
  for (uint32_t i = 0; i < frames; ++i) {
    const int16_t s = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * kPi * hz * i / rate)));
    for (int c = 0; c < channels; ++c) u16(static_cast<uint16_t>(s));
  }
}

// Each test starts with two known tones on disk, loads a project that refers to them and renders
// it through the host calls. The loaded project is global state, so tear-down clears it.
class CompSound : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    WriteTone(dir_ + "/mono.wav", 44100, 1, 3.0, 440, 0.5);
    WriteTone(dir_ + "/stereo48.wav", 48000, 2, 3.0, 1000, 0.25);
  }
  void TearDown() override { SetProject(nullptr); }

  // One composition of 4 s with the given layers; returns its item.
  QXGP_ItemH Load(const std::string& layers) {
    const std::string text = R"({"project": "S", "items": [
      {"id": "m", "type": "sound", "file": "mono.wav"}, {"id": "s", "type": "sound", "file": "stereo48.wav"},
      {"id": "c", "type": "composition", "name": "C", "width": 8, "height": 8, "frame_rate": 10, "duration": 4,
       "layers": [)" + layers + "]}]}";
    // The project text comes from memory. The path places it in dir_, where the relative names of
    // the tone files are found.
    SetProject(model::LoadProjectText(text, dir_ + "/p.json"));
    const model::Item* item = GetProject()->FindComposition("C");
    // The handle is the address of the item itself, so it is good only while this project stays
    // loaded. A further Load replaces the project.
    return reinterpret_cast<QXGP_ItemH>(const_cast<model::Item*>(item));
  }

  // Renders [start, start + duration) seconds (in 1/1000 s) into interleaved samples.
  std::vector<int16_t> Render(QXGP_ItemH comp, int32_t start_ms, int32_t duration_ms, int32_t rate, int32_t channels,
                              QXErr* error = nullptr) {
    const Z_Time start{start_ms, 1000}, duration{duration_ms, 1000};
    const AUR_SoundFormat format{rate, AUR_Encoding_SIGNED, 2, channels};
    AUR_WorldH world = nullptr;
    const QXErr e = ORB_RenderCompSound(comp, 0, nullptr, &start, &duration, &format, &world);
    if (error) *error = e;
    // Nothing is disposed on failure. Tests that expect an error check the live world count
    // afterwards to show that none was left behind.
    if (e) return {};
    int32_t frames = -1;
    AUR_SoundFormat got{};
    EXPECT_EQ(AUR_GetWorldInfo(world, &got, &frames), QX_ERR_NONE);
    EXPECT_EQ(got.channels, channels);
    void* buffer = nullptr;
    EXPECT_EQ(AUR_LockBuffer(0, world, &buffer), QX_ERR_NONE);
    const int16_t* s = static_cast<const int16_t*>(buffer);
    // Frames count one sample per channel, so the buffer holds frames times channels values. They
    // are copied out here because the buffer belongs to the world, which is disposed below.
    std::vector<int16_t> out(s, s + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    EXPECT_EQ(AUR_DisposeWorld(world), QX_ERR_STRUCT);  // still locked
    EXPECT_EQ(AUR_UnlockBuffer(world), QX_ERR_NONE);
    EXPECT_EQ(AUR_DisposeWorld(world), QX_ERR_NONE);
    return out;
  }

  testing::TempMediaFolder temp_;
  std::string dir_;
};

// The range is given in frames; step is the channel count and offset the channel. With step 2 and
// offset 1 it reads s[1], s[3] and so on. An empty range gives 0, and a full-scale sine about
// 0.707.
double Rms(const std::vector<int16_t>& s, size_t from, size_t to, size_t step = 1, size_t offset = 0) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from * step + offset; i < to * step; i += step, ++n) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / n) / 32768.0 : 0;
}

// Frequency from rising zero crossings between the first and the last one.
double Frequency(const std::vector<int16_t>& s, int rate, size_t step = 1) {
  std::vector<double> rises;
  // A straight line between the two samples places the crossing within a frame. From -100 to 300
  // at frame 10 it lies at 10 - 300 / 400 = 9.25.
  for (size_t i = step; i < s.size(); i += step)
    if (s[i - step] < 0 && s[i] >= 0) rises.push_back((i / step) - double(s[i]) / (s[i] - s[i - step]));
  if (rises.size() < 2) return 0;
  // N crossings enclose N - 1 whole periods. Measuring between the first and last leaves out the
  // partial periods at the ends.
  return (rises.size() - 1) / ((rises.back() - rises.front()) / rate);
}

TEST_F(CompSound, LayerTimingInAndOutPointsLevelAndSwitches) {
  // The tone starts at layer time 0 = composition time 1 s and is heard from 1.5 s to 2.5 s, 6 dB down.
  const QXGP_ItemH comp =
      Load(R"({"source": "m", "start": 1, "in": 1.5, "out": 2.5, "audio_level": -6}, {"source": "s", "audio": false})");
  const std::vector<int16_t> s = Render(comp, 0, 4000, 44100, 1);
  ASSERT_EQ(s.size(), 4u * 44100);
  // The bounds are 1.5 x 44100 = 66150 and 2.5 x 44100 = 110250. Silence must be exact, which also
  // shows that the layer with its audio off adds nothing.
  EXPECT_EQ(Rms(s, 0, 66150), 0.0);
  EXPECT_EQ(Rms(s, 110250, 4 * 44100), 0.0);
  // A sine's RMS is its peak over the square root of 2, so 0.354 at full level and about 0.177
  // after -6 dB.
  EXPECT_NEAR(Rms(s, 66150, 110250), 0.5 / std::sqrt(2.0) * std::pow(10, -6 / 20.0), 0.002);
  // Layer time 0.5 s at composition 1.5 s: the sine's phase there is 440 x 0.5 whole turns, so 0.
  EXPECT_NEAR(s[66150 + 25], std::lround(0.5 * std::pow(10, -6 / 20.0) * 32767 * std::sin(2 * kPi * 440 * 25 / 44100.0)),
              2);
}

TEST_F(CompSound, RatesAndChannelsConvertAndKeepTheTone) {
  const QXGP_ItemH comp = Load(R"({"source": "s"})");
  const struct {
    int32_t rate, channels;
  } cases[] = {{11025, 1}, {22050, 2}, {44100, 2}, {44100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    // Half a second to two and a half seconds lies wholly inside the three-second tone, so no
    // silence lowers the level.
    const std::vector<int16_t> s = Render(comp, 500, 2000, c.rate, c.channels);
    ASSERT_EQ(s.size(), static_cast<size_t>(2 * c.rate * c.channels));
    EXPECT_NEAR(Frequency(s, c.rate, c.channels), 1000.0, 0.5);
    // The mono cases expect the same level as stereo: two equal channels must not add up to twice
    // the amplitude.
    for (int ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(Rms(s, 0, 2 * c.rate, c.channels, ch), 0.25 / std::sqrt(2.0), 0.004);
  }
}

// The output may not depend on how a span is cut into calls. A conversion that started afresh at
// each call would disturb the samples around frames 22050 and 44100. The layer starting at 0.3 s
// also checks that its offset is kept across calls.
TEST_F(CompSound, OneSecondRendersJoinAsOneLongRender) {
  const QXGP_ItemH comp = Load(R"({"source": "m", "start": 0.3}, {"source": "s", "audio_level": -3})");
  const std::vector<int16_t> whole = Render(comp, 0, 3000, 22050, 2);
  std::vector<int16_t> joined;
  for (int32_t second = 0; second < 3; ++second) {
    const std::vector<int16_t> part = Render(comp, second * 1000, 1000, 22050, 2);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  ASSERT_EQ(joined.size(), whole.size());
  int worst = 0;
  // Two steps of 16-bit output are allowed for rounding.
  for (size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(whole[i] - joined[i]));
  EXPECT_LE(worst, 2);
}

// 384000 Hz is the highest rate footage may have; 383999 Hz (7 x 54857) and 22050 Hz meet only
// every 54857 source frames, too far apart to pad a read to: the read stays as short as for any
// rate, and one-second renders still join.
TEST_F(CompSound, TheHighestRateAndRatesOfLittleCommonMeasureKeepTheTone) {
  for (const int rate : {384000, 383999}) {
    SCOPED_TRACE(rate);
    // Both passes write the same file name, so the project is loaded again after each write.
    WriteTone(dir_ + "/fast.wav", rate, 1, 3.0, 1000, 0.25);
    SetProject(model::LoadProjectText(R"({"project": "S", "items": [{"id": "f", "type": "sound", "file": "fast.wav"},
      {"id": "c", "type": "composition", "name": "C", "width": 8, "height": 8, "frame_rate": 10, "duration": 3,
       "layers": [{"source": "f"}]}]})", dir_ + "/p.json"));
    const QXGP_ItemH comp =
        reinterpret_cast<QXGP_ItemH>(const_cast<model::Item*>(GetProject()->FindComposition("C")));
    const std::vector<int16_t> whole = Render(comp, 0, 2000, 22050, 1);
    ASSERT_EQ(whole.size(), 2u * 22050);
    EXPECT_NEAR(Frequency(whole, 22050), 1000.0, 0.5);
    EXPECT_NEAR(Rms(whole, 0, whole.size()), 0.25 / std::sqrt(2.0), 0.004);
    std::vector<int16_t> joined = Render(comp, 0, 1000, 22050, 1);
    const std::vector<int16_t> second = Render(comp, 1000, 1000, 22050, 1);
    joined.insert(joined.end(), second.begin(), second.end());
    int worst = 0;
    for (size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(whole[i] - joined[i]));
    EXPECT_LE(worst, 2);
    // A thousand hertz from 384000 Hz is more than the converter's 256-fold step down.
    QXErr e = 0;
    Render(comp, 0, 1000, 1000, 1, &e);
    EXPECT_EQ(e, QX_ERR_UNSUPPORTED);
    // The refused render must leave no world behind, and Render has disposed those of the
    // successful calls.
    EXPECT_EQ(AUR_LiveWorldCount(), 0);
  }
}

TEST_F(CompSound, RefusedRequestsAndWorldLengths) {
  const QXGP_ItemH comp = Load(R"({"source": "m"})");
  const Z_Time start{0, 1}, second{1, 1}, negative{-1, 1};
  // A handle that is not null at the start shows that a refused render writes null to it.
  AUR_WorldH world = reinterpret_cast<AUR_WorldH>(1);
  const AUR_SoundFormat good{22050, AUR_Encoding_SIGNED, 2, 1};
  // Each entry departs from the good format in one field: unsigned samples, four-byte samples,
  // three channels, and a rate of zero.
  const AUR_SoundFormat bad[] = {{22050, AUR_Encoding_UNSIGNED, 2, 1}, {22050, AUR_Encoding_SIGNED, 4, 1},
                                 {22050, AUR_Encoding_SIGNED, 2, 3}, {0, AUR_Encoding_SIGNED, 2, 1}};
  for (const AUR_SoundFormat& f : bad) {
    EXPECT_EQ(ORB_RenderCompSound(comp, 0, nullptr, &start, &second, &f, &world), QX_ERR_UNSUPPORTED);
    EXPECT_EQ(world, nullptr);
  }
  // A negative duration is a bad parameter, whereas the formats above are unsupported.
  EXPECT_EQ(ORB_RenderCompSound(comp, 0, nullptr, &start, &negative, &good, &world), QX_ERR_PARAMETER);
  // The address of a local variable is no item of the project, so the handle is refused.
  EXPECT_EQ(ORB_RenderCompSound(reinterpret_cast<QXGP_ItemH>(&world), 0, nullptr, &start, &second, &good, &world),
            QX_ERR_PARAMETER);

  // A third of a second at 22050 Hz from 1/3 s: floor(2/3 x 22050) - floor(1/3 x 22050) frames.
  const Z_Time third{1, 3};
  ASSERT_EQ(ORB_RenderCompSound(comp, 0, nullptr, &third, &third, &good, &world), QX_ERR_NONE);
  int32_t frames = 0;
  EXPECT_EQ(AUR_GetWorldInfo(world, nullptr, &frames), QX_ERR_NONE);
  // Rounding both ends down on one common grid lets neighbouring renders meet without a gap or
  // overlap. At 11025 Hz two spans of 0.1 s hold 1102 and 1103 frames, together the 2205 of 0.2 s.
  EXPECT_EQ(frames, 14700 - 7350);
  // The world takes the length of the given span: 22050 frames in all, not 22050 added to the 7350
  // it had.
  EXPECT_EQ(AUR_Extend(&start, &second, world), QX_ERR_NONE);
  EXPECT_EQ(AUR_GetWorldInfo(world, nullptr, &frames), QX_ERR_NONE);
  EXPECT_EQ(frames, 22050);
  // An unlock without a lock before it is an error.
  EXPECT_EQ(AUR_UnlockBuffer(world), QX_ERR_PARAMETER);
  EXPECT_EQ(AUR_LiveWorldCount(), 1);
  EXPECT_EQ(AUR_DisposeWorld(world), QX_ERR_NONE);
  // A handle already disposed is refused the second time, and the live count does not drop twice.
  EXPECT_EQ(AUR_DisposeWorld(world), QX_ERR_PARAMETER);
  EXPECT_EQ(AUR_LiveWorldCount(), 0);
}

TEST_F(CompSound, TheRenderCallbackCanAbort) {
  const QXGP_ItemH comp = Load(R"({"source": "m"})");
  // The callback cancels when its flag is 0, and its error must come back from the render
  // unchanged.
  ORB_SetCallbackFunc([](void*, int32_t flag, void*) -> QXErr { return flag == 0 ? QX_ERR_USER_CANCEL : 0; }, nullptr);
  QXErr e = 0;
  Render(comp, 0, 1000, 22050, 1, &e);
  EXPECT_EQ(e, QX_ERR_USER_CANCEL);
  // The callback is global, so it is cleared before later tests render.
  ORB_SetCallbackFunc(nullptr, nullptr);
  EXPECT_EQ(AUR_LiveWorldCount(), 0);
}

// A layer of sound footage has no picture: the host shows it with its video switch off, so a
// plug-in walking the layers for pictures passes it by.
TEST_F(CompSound, ASoundLayerHasNoVideo) {
  const QXGP_ItemH item = Load(R"({"source": "m", "video": true})");
  const void* raw = nullptr;
  ASSERT_EQ(BasicSuite()->AcquireSuite(QXGP_COMP_SUITE, 4, &raw), 0);
  const auto* comps = static_cast<const QXGP_CompSuite4*>(raw);
  ASSERT_EQ(BasicSuite()->AcquireSuite(QXGP_LAYER_SUITE, 5, &raw), 0);
  const auto* layers = static_cast<const QXGP_LayerSuite5*>(raw);
  QXGP_CompH comp = nullptr;
  QXGP_LayerH layer = nullptr;
  ASSERT_EQ(comps->GetCompFromItem(item, &comp), 0);
  ASSERT_EQ(layers->GetCompLayerByIndex(comp, 0, &layer), 0);
  // Starting from 1 means the call has to write the 0 itself.
  uint8_t video = 1;
  EXPECT_EQ(layers->IsVideoActive(layer, &video), 0);
  EXPECT_EQ(video, 0);
  int32_t flags = 0;
  EXPECT_EQ(layers->GetLayerFlags(layer, &flags), 0);
  // The flags must agree with IsVideoActive, while the audio bit stays set for the same layer.
  EXPECT_EQ(flags & QXGP_LayerFlag_VIDEO_ACTIVE, 0);
  EXPECT_NE(flags & QXGP_LayerFlag_AUDIO_ACTIVE, 0);
  BasicSuite()->ReleaseSuite(QXGP_LAYER_SUITE, 5);
  BasicSuite()->ReleaseSuite(QXGP_COMP_SUITE, 4);
}

}  // namespace
}  // namespace tessary
