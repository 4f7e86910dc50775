// Hostile projects and media through `tessary export` and `tessary render`, as a user meets them:
// no crash, and a message that names the file, the place and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/app/support/run_program.h"
#include "tests/platform/support/media_files.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

std::string Project(const std::string& item, const std::string& layers) {
  return R"({"project": "Hostile", "items": [
    {"id": "red", "type": "solid", "name": "Red", "width": 8, "height": 8, "color": "#ff0000"},
    )" + item + R"(,
    {"id": "c", "type": "composition", "name": "C", "width": 16, "height": 16, "frame_rate": 15, "duration": 1,
     "layers": [)" + layers + "]}]}";
}

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  s += "1";
  s += std::string(static_cast<size_t>(depth), '}');
  return s;
}

struct Case {
  const char* what;
  std::function<std::string(const TempFolder&)> make;  // writes the media, returns the project text
  int export_exit, render_exit;
  std::string message;  // on stderr of both commands
};

TEST(HostileInput, EveryCommandSaysWhatIsWrongAndNeverCrashes) {
  const std::string kSolidLayer = R"({"source": "red"})";
  const std::string kSomeSolid = R"({"id": "more", "type": "solid", "width": 1, "height": 1, "color": "#000000"})";
  const Case cases[] = {
      {"parameters nested 50000 deep",
       [&](const TempFolder&) {
         return Project(kSomeSolid, R"({"source": "red", "effects": [{"match_name": "KRVN Slider Control", "params": )" +
                                        Nested(50000) + "}]}");
       },
       2, 2, "p.json: at /items/2/layers/0/effects/0/params" + [] {
         std::string p;
         for (int i = 0; i < 93; ++i) p += "/a";  // params is at level 8: the 101st is refused
         return p;
       }() + ": arrays and objects nest more than 100 levels deep here (the host reads at most 100)"},
      {"a syntax error whose explanation holds a colon",
       [](const TempFolder&) { return std::string(R"({"project": "a: b)"); }, 2, 2,
       "p.json: at line 1, column 18: not valid JSON (syntax error while parsing value - invalid string: missing "
       "closing quote; last read: '\"a: b')"},
      {"an asset that is a folder",
       [&](const TempFolder& dir) {
         std::filesystem::create_directory(dir.File("media"));
         return Project(R"({"id": "i", "type": "image", "file": "media"})", kSolidLayer);
       },
       2, 2, "p.json: at /items/1/file: the file \"media\" is a folder, not a file"},
      {"an asset that is a device",
       [&](const TempFolder&) { return Project(R"({"id": "s", "type": "sound", "file": "/dev/null"})", kSolidLayer); },
       2, 2, "p.json: at /items/1/file: the file \"/dev/null\" is a device, not a file"},
      {"a PNG declaring 30000 x 30000 pixels",
       [&](const TempFolder& dir) {
         tessary::testing::WritePngHeader(dir.File("huge.png"), 30000, 30000);
         return Project(R"({"id": "i", "type": "image", "file": "huge.png"})", R"({"source": "i"})");
       },
       2, 2,
       "p.json: at /items/1/file: the image \"huge.png\" has a size of 30000 x 30000 pixels, more than the 67108864 "
       "pixels (8192 x 8192) an image may hold"},
      {"a JPEG just over the area",
       [&](const TempFolder& dir) {
         tessary::testing::WriteJpegHeader(dir.File("wide.jpg"), 8193, 8192);
         return Project(R"({"id": "i", "type": "still_sequence", "files": ["wide.jpg"]})", kSolidLayer);
       },
       2, 2, "p.json: at /items/1/files/0: the image \"wide.jpg\" has a size of 8193 x 8192 pixels, more than"},
      {"sound footage at 1 Hz",
       [&](const TempFolder& dir) {
         tessary::testing::WriteWav(dir.File("low.wav"), 1, 1, 5);
         return Project(R"({"id": "s", "type": "sound", "file": "low.wav"})", R"({"source": "s"})");
       },
       2, 2, "p.json: at /items/1/file: the sound \"low.wav\" has a sample rate of 1 Hz; sound footage has 1000 Hz or more"},
      {"an artwork image that is no image",
       [&](const TempFolder& dir) {
         dir.Write("art/text.png", "these are not pixels");
         dir.Write("art/a.drafton", R"({"drafton": 1, "ops": [{"op": "image", "file": "text.png", "rect": [0, 0, 4, 4]}]})");
         return Project(R"({"id": "a", "type": "artwork", "file": "art/a.drafton", "width": 4, "height": 4})",
                        R"({"source": "a"})");
       },
       0, 0, "art/a.drafton: at /ops/0/file: the image \"art/text.png\" is not a PNG or JPEG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("p.json", c.make(dir));
    const ProgramResult exported = RunProgram(
        TESSARY_PATH, {"export", "p.json", "-o", "out/m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"}, {}, dir.path());
    EXPECT_EQ(exported.exit_code, c.export_exit) << exported.err;
    EXPECT_NE(exported.err.find(c.message), std::string::npos) << exported.err;
    const ProgramResult rendered = RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", "0", "-o", "f.png"}, {}, dir.path());
    EXPECT_EQ(rendered.exit_code, c.render_exit) << rendered.err;
    EXPECT_NE(rendered.err.find(c.message), std::string::npos) << rendered.err;
  }
}

// The host cannot hold the layer's times when its start lies a billion seconds back: the export
// names the layer, the time and the start instead of ending on the bare host code.
TEST(HostileInput, ALayerStartBeyondTheHostsTimesIsNamed) {
  TempFolder dir;
  dir.Write("p.json", Project(R"({"id": "more", "type": "solid", "width": 1, "height": 1, "color": "#000000"})",
                              R"({"source": "red", "start": -1e9})"));
  const ProgramResult r = RunProgram(
      TESSARY_PATH, {"export", "p.json", "-o", "out/m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"}, {}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "tessary: The layer \"Red\" of \"C\" cannot be timed at composition time 1/15 s: with its start at "
            "-1000000000 s its layer time does not fit the host's 32-bit times. Move the layer's start nearer to the "
            "composition's time span.\n");
}

}  // namespace
}  // namespace pelagon::testing
