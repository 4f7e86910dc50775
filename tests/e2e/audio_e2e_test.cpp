// Exports with sound through `tessary`: the stream head and blocks read from the file, ffmpeg's
// strict decoding, and the decoded tone against the source (frequency, level, timing, length).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFps = 15;
constexpr int kInitialLatency = 0x661;  // the hidden preference's default

// 3 s of a 440 Hz sine at half scale, 44100 Hz stereo.
void WriteTone(const std::string& path) {
  const uint32_t frames = 3 * 44100, data = frames * 4;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4);
  u16(4), u16(16), f.write("data", 4), u32(data);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(16383.5 * std::sin(2 * kPi * 440 * i / 44100))));
    u16(s), u16(s);
  }
}

// The tone sounds from 0.5 s to 1.5 s of a 2 s composition at 15 frames per second.
const char kProject[] = R"({"project": "Tone", "items": [
  {"id": "t", "type": "sound", "file": "tone.wav"},
  {"id": "c", "type": "composition", "name": "Clip", "width": 32, "height": 24, "frame_rate": 15, "duration": 2,
   "layers": [{"source": "t", "in": 0.5, "out": 1.5}]}]})";

// Sample rate and samples of a Layer III frame header (0 when there is none).
int HeaderRate(const uint8_t* h, int* samples) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
  const int version = (h[1] >> 3) & 3, index = (h[2] >> 2) & 3;
  static const int kRates[3] = {44100, 48000, 32000};
  *samples = version == 3 ? 1152 : 576;
  return index == 3 ? 0 : kRates[index] >> (version == 3 ? 0 : (version == 2 ? 1 : 2));
}

// One channel of the sound ffmpeg extracts from the movie.
std::vector<int16_t> DecodeChannel(const tessary::testing::TempFolder& dir, const std::string& swf, int channels,
                                   int channel) {
  const ProgramResult decode =
      RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", swf, "-f", "s16le", dir.File("out/t.raw")}, {}, dir.path());
  EXPECT_EQ(decode.exit_code, 0) << decode.err;
  const std::string raw = tessary::testing::ReadFile(dir.File("out/t.raw"));
  std::vector<int16_t> all(raw.size() / 2), one;
  std::memcpy(all.data(), raw.data(), all.size() * 2);
  for (size_t k = static_cast<size_t>(channel); k < all.size(); k += static_cast<size_t>(channels)) one.push_back(all[k]);
  return one;
}

double ChannelLevelDb(const std::vector<int16_t>& s, size_t from, size_t to, double reference_rms) {
  double sum = 0;
  for (size_t k = from; k < to && k < s.size(); ++k) sum += double(s[k]) * s[k];
  return 20 * std::log10(std::sqrt(sum / double(to - from)) / 32768.0 / reference_rms);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

struct Case {
  int rate, channels;
  const char* bit_rate;  // "auto" or Kbps as offered
  int bit_rate_kbps;     // the bit rate in effect, roughly
};

class AudioExport : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    WriteTone(dir_.File("tone.wav"));
    dir_.Write("p.json", kProject);
  }
  tessary::testing::TempFolder dir_;
};

TEST_P(AudioExport, StreamHeadBlocksAndTheDecodedToneFollowTheComposition) {
  const Case c = GetParam();
  const ProgramResult r = RunProgram(
      TESSARY_PATH,
      {"export", "p.json", "-o", "out/t.swf", "--prefs", dir_.File("prefs.ini"), "--quiet", "--audio", "--sample-rate",
       std::to_string(c.rate), "--channels", c.channels == 1 ? "mono" : "stereo", "--bit-rate", c.bit_rate},
      {}, dir_.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string swf_path = dir_.File("out/t.swf");
  const ProgramResult walk =
      RunProgram(PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", swf_path}, {}, dir_.path());
  EXPECT_EQ(walk.exit_code, 0) << walk.out << walk.err;
  const ProgramResult strict = RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-xerror", "-i", swf_path, "-f", "null", "-"}, {}, dir_.path());
  EXPECT_EQ(strict.exit_code, 0);
  EXPECT_EQ(strict.err, "");

  // The file: the head before the first frame, then blocks frame by frame.
  const SwfFileInfo swf = ReadSwf(swf_path);
  ASSERT_TRUE(swf.valid);
  ASSERT_EQ(swf.Count(18), 1);
  std::vector<const SwfTagBody*> blocks;  // per frame, null for none
  const SwfTagBody* head = nullptr;
  const SwfTagBody* pending = nullptr;
  for (const SwfTagBody& t : swf.tags) {
    if (t.code == 18) head = &t;
    if (t.code == 19) {
      EXPECT_EQ(pending, nullptr) << "two blocks in frame " << blocks.size();
      pending = &t;
    }
    if (t.code == 1) blocks.push_back(pending), pending = nullptr;
  }
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(blocks.size(), 30u);
  ASSERT_NE(blocks[0], nullptr);
  int spm = 0;
  const int out_rate = HeaderRate(blocks[0]->body.data() + 4, &spm);
  ASSERT_GT(out_rate, 0);
  if (c.rate == 11025 && c.channels == 1 && std::strcmp(c.bit_rate, "auto") == 0) {
    EXPECT_EQ(out_rate, 22050);
  }
  const int code = out_rate < 22000 ? 1 : (out_rate < 44000 ? 2 : 3);
  const int stereo = c.channels == 2 ? 1 : 0;
  ASSERT_EQ(head->body.size(), 6u);
  EXPECT_EQ(head->body[0], (code << 2) | 2 | stereo);
  EXPECT_EQ(head->body[1], 0x20 | (code << 2) | 2 | stereo);
  const double spf = out_rate / kFps;
  EXPECT_EQ(U16(head->body, 2), static_cast<uint16_t>(spf));
  EXPECT_EQ(U16(head->body, 4), kInitialLatency);

  // One block a frame until the bytes run out; each holds the most whole MP3 frames that do not
  // run a sample past the frame's end, and carries the running latency as its seek.
  double latency = kInitialLatency;
  size_t frame = 0;
  for (; frame < blocks.size() && blocks[frame]; ++frame) {
    const std::vector<uint8_t>& b = blocks[frame]->body;
    const int count = U16(b, 0);
    EXPECT_EQ(static_cast<int16_t>(U16(b, 2)), static_cast<int>(latency)) << "frame " << frame;
    int frames_in_data = 0;
    for (size_t at = 4; at + 4 <= b.size();) {
      int samples = 0;
      ASSERT_EQ(HeaderRate(b.data() + at, &samples), out_rate) << "frame " << frame << " byte " << at;
      const int version = (b[at + 1] >> 3) & 3;
      static const int k1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
      static const int k2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
      // The index is taken first and the table chosen per element: GCC 12 with -fsanitize=shift
      // evaluates a shifted subscript of (c ? k1 : k2)[...] only on the k1 side, so the k2 side
      // read an uninitialised index in the sanitizer builds.
      const int index = b[at + 2] >> 4;
      const int kbps = version == 3 ? k1[index] : k2[index];
      at += static_cast<size_t>((version == 3 ? 144 : 72) * kbps * 1000 / out_rate + ((b[at + 2] >> 1) & 1));
      ++frames_in_data;
      if (at == b.size()) break;
      ASSERT_LT(at, b.size()) << "a frame runs past its block";
    }
    EXPECT_EQ(count, frames_in_data * spm) << "frame " << frame;
    const int most = static_cast<int>(std::ceil((latency + spf + 1) / spm)) - 1;
    const bool last = frame + 1 == blocks.size() || !blocks[frame + 1];
    if (!last) {
      EXPECT_EQ(count, most * spm) << "frame " << frame;
    }
    latency = std::trunc(spf - count + latency);
  }
  for (; frame < blocks.size(); ++frame) EXPECT_EQ(blocks[frame], nullptr) << "a block after the stream ended";

  // The decoded sound against the source.
  std::vector<int16_t> s = DecodeChannel(dir_, swf_path, c.channels, 0);
  // Onset and end of the tone from 5 ms windows at half the source's level.
  const size_t window = static_cast<size_t>(out_rate / 200);
  std::vector<double> rms;
  for (size_t at = 0; at + window <= s.size(); at += window) {
    double sum = 0;
    for (size_t k = at; k < at + window; ++k) sum += double(s[k]) * s[k];
    rms.push_back(std::sqrt(sum / window) / 32768.0);
  }
  const double source_rms = 0.5 / std::sqrt(2.0);
  size_t first = rms.size(), end = 0;
  for (size_t w = 0; w < rms.size(); ++w)
    if (rms[w] > source_rms / 2) first = std::min(first, w), end = w + 1;
  ASSERT_LT(first, end);
  const double onset = double(first * window), offset = double(end * window);
  const double delay = onset - 0.5 * out_rate;
  EXPECT_GE(delay, -double(window));
  EXPECT_NEAR(offset - onset, out_rate * 1.0, spm + window) << "tone length";
  EXPECT_NEAR(double(s.size()) - delay, 2.0 * out_rate, spm + window) << "movie length";
  // Level and frequency over the tone's middle 0.8 s.
  const size_t from = static_cast<size_t>(onset + 0.1 * out_rate), to = static_cast<size_t>(offset - 0.1 * out_rate);
  double sum = 0;
  std::vector<double> rises;
  for (size_t k = from; k < to; ++k) {
    sum += double(s[k]) * s[k];
    if (s[k - 1] < 0 && s[k] >= 0) rises.push_back(double(k) - double(s[k]) / (s[k] - s[k - 1]));
  }
  const double level_db = 20 * std::log10(std::sqrt(sum / double(to - from)) / 32768.0 / source_rms);
  EXPECT_NEAR(level_db, 0.0, 0.5);
  ASSERT_GT(rises.size(), 2u);
  EXPECT_NEAR((rises.size() - 1) / ((rises.back() - rises.front()) / out_rate), 440.0, 1.0);
  if (c.channels == 2) {
    EXPECT_NEAR(ChannelLevelDb(DecodeChannel(dir_, swf_path, 2, 1), from, to, source_rms), level_db, 0.5) << "right";
  }
  std::printf("rate %d ch %d %s: out %d, delay %.0f, tone %.0f, length %.0f, level %.2f dB\n", c.rate, c.channels,
              c.bit_rate, out_rate, delay, offset - onset, double(s.size()) - delay, level_db);

  // The report names the bit rate in effect; the settings keep the audio choices.
  const std::string report = tessary::testing::ReadFile(dir_.File("out/tR.htm"));
  EXPECT_NE(report.find("Audio Bit Rate</TH><TD>"), std::string::npos);
  const std::string prefs = tessary::testing::ReadFile(dir_.File("prefs.ini"));
  EXPECT_NE(prefs.find("Dialog Output Audio (Boolean)=1"), std::string::npos);
  EXPECT_NE(prefs.find("Dialog Audio Sample Rate=" + std::to_string(c.rate == 11025 ? 0 : (c.rate == 22050 ? 1 : 2))),
            std::string::npos);
  EXPECT_NE(prefs.find("Dialog Audio Num Channels=" + std::to_string(c.channels - 1)), std::string::npos);
}

TEST(AudioExportLimits, AFrameLongerThanSixteenBitsOfSamplesIsRefusedWithAMessage) {
  tessary::testing::TempFolder dir;
  WriteTone(dir.File("tone.wav"));
  std::string project = kProject;
  const std::string fps = "\"frame_rate\": 15";
  project.replace(project.find(fps), fps.size(), "\"frame_rate\": 0.5");
  dir.Write("p.json", project);
  const ProgramResult r = RunProgram(TESSARY_PATH,
                                     {"export", "p.json", "-o", "out/t.swf", "--prefs", dir.File("prefs.ini"), "--quiet",
                                      "--audio", "--sample-rate", "44100", "--channels", "mono", "--bit-rate", "auto"},
                                     {}, dir.path());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("The sound cannot be exported at 0.5 frames per second: a frame would last 88200 samples at "
                       "44100 Hz, more than the 65535 a stream sound frame can hold."),
            std::string::npos)
      << r.err;
}

// At 22050 Hz stereo below 96 kbit/s the encoder uses intensity stereo; equal channels must
// still decode at one level on both sides.
TEST(AudioExportEncoderFaults, BothChannelsKeepTheirLevelAt22050HzStereo) {
  tessary::testing::TempFolder dir;
  WriteTone(dir.File("tone.wav"));
  dir.Write("p.json", kProject);
  const ProgramResult r = RunProgram(TESSARY_PATH,
                                     {"export", "p.json", "-o", "out/t.swf", "--prefs", dir.File("prefs.ini"), "--quiet",
                                      "--audio", "--sample-rate", "22050", "--channels", "stereo", "--bit-rate", "auto"},
                                     {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const double source_rms = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(ChannelLevelDb(DecodeChannel(dir, dir.File("out/t.swf"), 2, 0), 15000, 30000, source_rms), 0.0, 0.5);
  EXPECT_NEAR(ChannelLevelDb(DecodeChannel(dir, dir.File("out/t.swf"), 2, 1), 15000, 30000, source_rms), 0.0, 0.5);
}

// A sound whose right channel is its left one inverted (a tone on a DC offset) meets intensity
// stereo below 96 kbit/s as bands whose sum cancels: the export still ends cleanly (in the
// sanitizer tree a finding in the encoder ends it) and the movie's sound decodes strictly.
TEST(AudioExportEncoderFaults, AntiPhaseStereoExportsCleanlyAt11025And22050Hz) {
  for (const char* rate : {"11025", "22050"}) {
    SCOPED_TRACE(rate);
    tessary::testing::TempFolder dir;
    {
      const uint32_t frames = 3 * 44100, data = frames * 4;
      std::ofstream f(dir.File("tone.wav"), std::ios::binary);
      auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
      auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
      f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4);
      u16(4), u16(16), f.write("data", 4), u32(data);
      for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(8000 + 12000 * std::sin(2 * kPi * 1000 * i / 44100)));
        u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(static_cast<int16_t>(-v)));
      }
    }
    dir.Write("p.json", kProject);
    const ProgramResult r = RunProgram(TESSARY_PATH,
                                       {"export", "p.json", "-o", "out/t.swf", "--prefs", dir.File("prefs.ini"),
                                        "--quiet", "--audio", "--sample-rate", rate, "--channels", "stereo",
                                        "--bit-rate", "auto"},
                                       {}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const ProgramResult strict = RunProgram(
        "/usr/bin/ffmpeg", {"-v", "error", "-xerror", "-i", dir.File("out/t.swf"), "-f", "null", "-"}, {}, dir.path());
    EXPECT_EQ(strict.exit_code, 0);
    EXPECT_EQ(strict.err, "");
  }
}

// The same tone heard from the top composition, from one nested composition and from two: the
// starts of the nesting layers add up, their in and out points cut, their levels add, and a layer
// whose audio switch is off stays silent. Every road places the same source samples at the same
// times, so the decoded movies agree within the codec's error. A nested composition that holds
// only sound draws nothing and costs no bitmap; one with a picture is drawn.
TEST(AudioExportNesting, NestedCompositionsSoundAsTheSameLayerAtTheTop) {
  const std::string tone = R"({"id": "t", "type": "sound", "file": "tone.wav"})";
  const std::string comp_head = R"("type": "composition", "width": 32, "height": 24, "frame_rate": 15, "duration": 2)";
  // Inner: the tone starts 0.25 s before the composition and is heard from 0.25 to 1.25 s of it,
  // 6 dB down; a second tone layer has its audio switched off.
  const std::string inner = R"({"id": "in", "name": "Inner", )" + comp_head +
                            R"(, "layers": [{"source": "t", "start": -0.25, "in": 0.25, "out": 1.25, "audio_level": -6},
                                             {"source": "t", "audio": false}]})";
  const std::string middle = R"({"id": "mid", "name": "Middle", )" + comp_head +
                             R"(, "layers": [{"source": "in", "start": 0.1, "in": 0, "out": 2}]})";
  // The same inner composition with a picture: a small solid under its sound.
  const std::string pictured = R"({"id": "grey", "type": "solid", "width": 4, "height": 4, "color": "#808080"},
    {"id": "in", "name": "Inner", )" + comp_head +
                               R"(, "layers": [{"source": "t", "start": -0.25, "in": 0.25, "out": 1.25, "audio_level": -6},
                                                {"source": "grey"}]})";
  // bitmaps: whether the movie holds bitmaps; a nested composition of sound alone draws nothing.
  struct Road {
    const char* name;
    std::string items;
    bool bitmaps;
  } const roads[] = {
      {"top", tone + R"(, {"id": "c", "name": "Clip", )" + comp_head +
                  R"(, "layers": [{"source": "t", "in": 0.5, "out": 1.5}]})", false},
      {"one down", tone + ", " + inner + R"(, {"id": "c", "name": "Clip", )" + comp_head +
                       R"(, "layers": [{"source": "in", "start": 0.25, "audio_level": 6}]})", false},
      // The outer layer's out point cuts nothing here but the one below cuts the tail: 0.15 + 0.1
      // + 1.25 = 1.5 s either way.
      {"two down", tone + ", " + inner + ", " + middle + R"(, {"id": "c", "name": "Clip", )" + comp_head +
                       R"(, "layers": [{"source": "mid", "start": 0.15, "in": 0, "out": 1.5, "audio_level": 6}]})", false},
      {"one down, with a picture", tone + ", " + pictured + R"(, {"id": "c", "name": "Clip", )" + comp_head +
                                       R"(, "layers": [{"source": "in", "start": 0.25, "audio_level": 6}]})", true},
  };
  std::vector<std::vector<int16_t>> decoded;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    tessary::testing::TempFolder dir;
    WriteTone(dir.File("tone.wav"));
    dir.Write("p.json", R"({"project": "Tone", "items": [)" + road.items + "]}");
    const ProgramResult r = RunProgram(TESSARY_PATH,
                                       {"export", "p.json", "--comp", "Clip", "-o", "out/t.swf", "--prefs",
                                        dir.File("prefs.ini"), "--quiet", "--audio", "--sample-rate", "22050",
                                        "--channels", "mono", "--bit-rate", "auto"},
                                       {}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const SwfFileInfo swf = ReadSwf(dir.File("out/t.swf"));
    ASSERT_TRUE(swf.valid);
    EXPECT_EQ(swf.Count(21) + swf.Count(35) > 0, road.bitmaps);
    if (!road.bitmaps) {
      EXPECT_EQ(swf.Count(26) + swf.Count(32), 0) << "nothing to draw, nothing placed";
    }
    EXPECT_EQ(swf.Count(19), 30);  // a block of sound in every frame
    decoded.push_back(DecodeChannel(dir, dir.File("out/t.swf"), 1, 0));
  }
  const std::vector<int16_t>& top = decoded[0];
  const double source_rms = 0.5 / std::sqrt(2.0);
  ASSERT_GT(top.size(), 2u * 22050 - 2000);
  // The tone sounds in the middle of its span and is silent well outside it.
  EXPECT_NEAR(ChannelLevelDb(top, 15000, 30000, source_rms), 0.0, 0.5);
  for (size_t n = 1; n < decoded.size(); ++n) {
    SCOPED_TRACE(roads[n].name);
    const std::vector<int16_t>& s = decoded[n];
    ASSERT_EQ(s.size(), top.size());
    double signal = 0, difference = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      signal += double(top[k]) * top[k];
      difference += (double(s[k]) - top[k]) * (double(s[k]) - top[k]);
    }
    EXPECT_LT(10 * std::log10((difference + 1) / signal), -40.0) << "nested sound differs from the top's";
    EXPECT_NEAR(ChannelLevelDb(s, 15000, 30000, source_rms), 0.0, 0.5);
    EXPECT_LT(ChannelLevelDb(s, 0, 8000, source_rms), -60.0) << "sound before the in point";
    EXPECT_LT(ChannelLevelDb(s, 38000, 44000, source_rms), -60.0) << "sound after the out point";
  }
}

INSTANTIATE_TEST_SUITE_P(RatesChannelsAndBitRates, AudioExport,
                         ::testing::Values(Case{11025, 1, "auto", 24}, Case{11025, 1, "16", 16}, Case{22050, 1, "auto", 40},
                                           Case{22050, 1, "32", 32}, Case{44100, 1, "auto", 192}, Case{44100, 1, "128", 128},
                                           Case{11025, 2, "auto", 32}, Case{11025, 2, "32", 32}, Case{22050, 2, "auto", 72},
                                           Case{22050, 2, "64", 64}, Case{44100, 2, "auto", 208}, Case{44100, 2, "160", 160}));

}  // namespace
}  // namespace pelagon::testing
