// The limits of docs/project-format.md through `tessary export` and `tessary render`: what lies
// beyond them is refused at load with the file or the chain named, however it is dressed up; what
// lies within them is drawn whole, and in time that grows with the project, not faster.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

void Save(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Put(std::vector<unsigned char>& v, uint32_t x, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * (big ? bytes - 1 - i : i))));
}

// A JPEG file whose first bytes after its JFIF segment look like a frame header of 16 x 16 pixels
// but lack the 0xFF that makes a marker: the decoder skips them and reads the real frame header
// behind them, of 30000 x 30000.
void WriteJpegWithAFakeFrameHeader(const std::string& path) {
  std::vector<unsigned char> v = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  auto frame = [&v](uint32_t side) {
    v.insert(v.end(), {0, 11, 8});
    Put(v, side, 2, true);
    Put(v, side, 2, true);
    v.insert(v.end(), {1, 1, 0x11, 0});
  };
  v.push_back(0xC0);
  frame(16);
  v.insert(v.end(), {0xFF, 0xC0});
  frame(30000);
  v.insert(v.end(), {0xFF, 0xD9});
  Save(path, v);
}

// A mono 16-bit WAV file declaring `rate`, with the samples given.
void WriteWav(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples) {
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::vector<unsigned char> v;
  auto text = [&v](const char* t) { v.insert(v.end(), t, t + 4); };
  text("RIFF");
  Put(v, 36 + data, 4, false);
  text("WAVE");
  text("fmt ");
  Put(v, 16, 4, false);
  Put(v, 1, 2, false);  // PCM
  Put(v, 1, 2, false);  // mono
  Put(v, rate, 4, false);
  Put(v, rate * 2u, 4, false);
  Put(v, 2, 2, false);
  Put(v, 16, 2, false);
  text("data");
  Put(v, data, 4, false);
  for (const int16_t s : samples) Put(v, static_cast<uint16_t>(s), 2, false);
  Save(path, v);
}

// Compositions "c0" ... "c<levels - 1>", each holding the next `copies` times (the copies' levels
// adding up to 0 dB), the last one a red solid over the sound footage "f" when given; c0 comes
// first in the file.
std::string Chain(int levels, int copies, const std::string& footage = "") {
  std::string items = R"({"id": "red", "type": "solid", "width": 8, "height": 8, "color": "#ff0000"})";
  if (!footage.empty()) items += ", " + footage;
  const std::string level = std::to_string(-20 * std::log10(copies));
  for (int i = levels - 1; i >= 0; --i) {
    std::string layers;
    if (i == levels - 1) {
      layers = R"({"source": "red"})";
      if (!footage.empty()) layers += R"(, {"source": "f"})";
    } else {
      for (int k = 0; k < copies; ++k)
        layers += std::string(k ? ", " : "") + R"({"source": "c)" + std::to_string(i + 1) + R"(", "audio_level": )" +
                  level + "}";
    }
    items = R"({"id": "c)" + std::to_string(i) + R"(", "type": "composition", "width": 8, "height": 8, "frame_rate": 4,
               "duration": 2, "layers": [)" + layers + "]}, " + items;
  }
  return R"({"project": "Chain", "items": [)" + items + "]}";
}

std::string ChainText(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += (i > from ? " > \"c" : "\"c") + std::to_string(i) + "\"";
  return text;
}

ProgramResult Export(const TempFolder& dir, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"export", "p.json", "-o", "out/m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(TESSARY_PATH, args, {}, dir.path());
}

ProgramResult Render(const TempFolder& dir) {
  return RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", "0", "-o", "f.png"}, {}, dir.path());
}

std::string OneFootage(const std::string& item) {
  return R"({"project": "L", "items": [)" + item + R"(,
    {"id": "c", "type": "composition", "name": "C", "width": 16, "height": 16, "frame_rate": 4, "duration": 1,
     "layers": [{"source": "f"}]}]})";
}

TEST(Limits, WhatLiesBeyondALimitIsRefusedAtLoadByBothCommands) {
  struct Case {
    const char* what;
    std::function<std::string(const TempFolder&)> make;  // writes the media, returns the project
    std::string message;
  };
  const Case cases[] = {
      {"a JPEG file whose real frame header hides behind a fake one",
       [](const TempFolder& dir) {
         WriteJpegWithAFakeFrameHeader(dir.File("fake.jpg"));
         return OneFootage(R"({"id": "f", "type": "image", "file": "fake.jpg"})");
       },
       "p.json: at /items/0/file: the image \"fake.jpg\" has a size of 30000 x 30000 pixels, more than the 67108864 "
       "pixels (8192 x 8192) an image may hold\n"},
      {"sound footage declaring 2147483647 Hz",
       [](const TempFolder& dir) {
         WriteWav(dir.File("fast.wav"), 2147483647u, std::vector<int16_t>(100));
         return OneFootage(R"({"id": "f", "type": "sound", "file": "fast.wav"})");
       },
       "p.json: at /items/0/file: the sound \"fast.wav\" has a sample rate of 2147483647 Hz; sound footage has 384000 "
       "Hz or less\n"},
      {"sound footage one hertz over the highest rate",
       [](const TempFolder& dir) {
         WriteWav(dir.File("fast.wav"), 384001, std::vector<int16_t>(100));
         return OneFootage(R"({"id": "f", "type": "sound", "file": "fast.wav"})");
       },
       "p.json: at /items/0/file: the sound \"fast.wav\" has a sample rate of 384001 Hz; sound footage has 384000 Hz "
       "or less\n"},
      {"compositions nested 33 levels deep",
       [](const TempFolder&) { return Chain(33, 1); },
       "p.json: at /items/0: the composition \"c0\" holds compositions 33 levels deep (" + ChainText(0, 32) +
           "); compositions nest at most 32 levels deep\n"},
      {"a chain of 3000 compositions: the first 33 levels too deep are named",
       [](const TempFolder&) { return Chain(3000, 1); },
       "p.json: at /items/2967: the composition \"c2967\" holds compositions 33 levels deep (" + ChainText(2967, 2999) +
           "); compositions nest at most 32 levels deep\n"},
      {"a pipe among the files of an artwork sequence",
       [](const TempFolder& dir) {
         dir.Write("art/0.drafton", R"({"drafton": 1, "ops": []})");
         EXPECT_EQ(mkfifo(dir.File("art/1.drafton").c_str(), 0600), 0);
         return OneFootage(R"({"id": "f", "type": "artwork", "width": 4, "height": 4,
                               "files": ["art/0.drafton", "art/1.drafton", "art/2.drafton"]})");
       },
       "p.json: at /items/0/files/1: the file \"art/1.drafton\" is a pipe or socket, not a file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("p.json", c.make(dir));
    const ProgramResult exported = Export(dir, {"--audio"});
    EXPECT_EQ(exported.exit_code, 2);
    EXPECT_EQ(exported.err, "tessary: " + c.message);
    const ProgramResult rendered = Render(dir);
    EXPECT_EQ(rendered.exit_code, 2);
    EXPECT_EQ(rendered.err, "tessary: " + c.message);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("f.png")));
  }
}

// The cut-off is one for the loader and the renderer: the deepest chain the loader takes shows its
// bottom layer. And a chain that holds every next composition twice, 32 levels of it, would be
// drawn 2^31 times over if every copy were drawn anew: a frame draws each composition once.
TEST(Limits, ThirtyTwoLevelsAreDrawnWholeAndCopiesAreDrawnOnce) {
  for (const int copies : {1, 2}) {
    SCOPED_TRACE(copies);
    TempFolder dir;
    std::vector<int16_t> tone(22050 * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 500.0 * i / 22050));
    WriteWav(dir.File("tone.wav"), 22050, tone);
    dir.Write("p.json", Chain(32, copies, R"({"id": "f", "type": "sound", "file": "tone.wav"})"));
    const ProgramResult rendered = Render(dir);
    ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
    // The red solid of the last level, at the top left of the first: a PNG of 8 x 8 red pixels.
    const ProgramResult pixel = RunProgram("/usr/bin/ffmpeg",
                                           {"-v", "error", "-i", dir.File("f.png"), "-vf", "crop=1:1:0:0", "-f", "rawvideo",
                                            "-pix_fmt", "rgb24", "-"},
                                           {}, dir.path());
    EXPECT_EQ(pixel.out, std::string("\xff\x00\x00", 3)) << pixel.err;
    const ProgramResult exported = Export(dir, {"--audio", "--sample-rate", "22050", "--channels", "mono"});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    // The sound of the last level, heard once: 10000 / 32768 / sqrt(2) as the root mean square.
    const ProgramResult sound = RunProgram(
        "/usr/bin/ffmpeg", {"-v", "error", "-i", dir.File("out/m.swf"), "-f", "f32le", "-ac", "1", "-"}, {}, dir.path());
    ASSERT_EQ(sound.exit_code, 0) << sound.err;
    std::vector<float> samples(sound.out.size() / sizeof(float));
    std::memcpy(samples.data(), sound.out.data(), samples.size() * sizeof(float));
    ASSERT_GT(samples.size(), 22050u);
    double sum = 0;
    for (size_t i = 4410; i < 22050 + 4410; ++i) sum += double(samples[i]) * samples[i];
    EXPECT_NEAR(std::sqrt(sum / 22050), 10000 / 32768.0 / std::sqrt(2.0), 0.02);
  }
}

}  // namespace
}  // namespace pelagon::testing
