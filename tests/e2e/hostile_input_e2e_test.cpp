// Hostile projects and media through `tessary export` and `tessary render`, as a user meets them:
// no crash, and a message that names the file, the place and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
      {"a key given twice",
       [&](const TempFolder&) {
         return Project(R"({"id": "more", "type": "solid", "name": "A", "width": 1, "name": "B", "height": 1,
                            "color": "#000000"})",
                        kSolidLayer);
       },
       2, 2, "p.json: at /items/1/name: the key \"name\" is given twice in this object"},
      {"a key given twice deep in effect parameters",
       [&](const TempFolder&) {
         return Project(kSomeSolid,
                        R"({"source": "red", "effects": [{"match_name": "X", "params": {"a": {"b": 1, "b": 2}}}]})");
       },
       2, 2, "p.json: at /items/2/layers/0/effects/0/params/a/b: the key \"b\" is given twice in this object"},
      {"a PNG whose size does not fit 31 bits",
       [&](const TempFolder& dir) {
         tessary::testing::WritePngHeader(dir.File("odd.png"), -1, 16);
         return Project(R"({"id": "i", "type": "image", "file": "odd.png"})", kSolidLayer);
       },
       2, 2, "p.json: at /items/1/file: the image \"odd.png\" is a PNG file with an impossible size"},
      {"a PNG cut short in its signature's chunk",
       [&](const TempFolder& dir) {
         dir.Write("cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDX\0\0\0\x10\0\0\0\x10", 24));
         return Project(R"({"id": "i", "type": "image", "file": "cut.png"})", kSolidLayer);
       },
       2, 2, "p.json: at /items/1/file: the image \"cut.png\" is a PNG file without its header chunk"},
      {"a JPEG without a frame header",
       [&](const TempFolder& dir) {
         dir.Write("empty.jpg", std::string("\xFF\xD8\xFF\xFE\x00\x04hi\xFF\xD9", 10));
         return Project(R"({"id": "i", "type": "image", "file": "empty.jpg"})", kSolidLayer);
       },
       2, 2, "p.json: at /items/1/file: the image \"empty.jpg\" is a JPEG file without a frame header"},
      {"a work area that holds no whole frame",
       [&](const TempFolder&) {
         std::string p = Project(kSomeSolid, kSolidLayer);
         p.replace(p.find(R"("duration": 1,)"), 14, R"("duration": 1, "work_area": {"start": 0, "duration": 0.05},)");
         return p;
       },
       2, 2,
       "p.json: the work area of the composition \"C\" holds no whole frame (0.05 s at 15 frames per second): there "
       "is nothing to export; lengthen the work area"},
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
// names the layer, the time and the start instead of ending on the bare host code, and a render
// of the frame (the second: at 0 the layer time is a whole billion seconds, which fits) says the
// same and writes no picture of a frame without the layer.
TEST(HostileInput, ALayerStartBeyondTheHostsTimesIsNamed) {
  TempFolder dir;
  dir.Write("p.json", Project(R"({"id": "more", "type": "solid", "width": 1, "height": 1, "color": "#000000"})",
                              R"({"source": "red", "start": -1e9})"));
  const std::string message =
      "tessary: The layer \"Red\" of \"C\" cannot be timed at composition time 1/15 s: with its start at "
      "-1000000000 s its layer time does not fit the host's 32-bit times. Move the layer's start nearer to the "
      "composition's time span.\n";
  const ProgramResult r = RunProgram(
      TESSARY_PATH, {"export", "p.json", "-o", "out/m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"}, {}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, message);
  const ProgramResult rendered =
      RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", "1", "-o", "f.png"}, {}, dir.path());
  EXPECT_EQ(rendered.exit_code, 2);
  EXPECT_EQ(rendered.err, message);
  EXPECT_FALSE(std::filesystem::exists(dir.File("f.png")));
}

// A mask too large for the SWF file fails its shape: the user reads once what failed and in which
// layer, not also of the half-made shape that the end of the file then meets ("undefined SWF
// character"), and nothing is written.
TEST(HostileInput, AShapeThatCannotBeBuiltIsToldOnceWithItsLayer) {
  const struct {
    const char* far;  // the mask's far coordinate
    std::string message;
  } cases[] = {
      {"1e30",
       "a value does not fit its field in the SWF file: A coordinate does not fit a 32-bit integer. Keep the frame "
       "rate below 256 fps and positions, anchors and mask points within 50 million pixels. (12)"},
      {"1e300",
       "a shape cannot be built for the SWF file: a point of a path or mask is far too large or not a number, or a "
       "stroke has no usable width or dash pattern. (12)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.far);
    TempFolder dir;
    const std::string far = c.far;
    dir.Write("p.json", Project(R"({"id": "more", "type": "solid", "width": 1, "height": 1, "color": "#000000"})",
                                R"({"source": "red", "masks": [{"mode": "add", "path": {"closed": true, "vertices": [[0, 0], [)" +
                                    far + ", 0], [" + far + ", " + far + "]]}}]}"));
    const ProgramResult r = RunProgram(
        TESSARY_PATH, {"export", "p.json", "-o", "out/m.swf", "--prefs", "prefs.ini", "--quiet"}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "tessary: the layer \u201cRed\u201d: " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/m.swf")));
  }
}

// Sound footage at 3 MHz cannot be converted to 11025 Hz (at most 256 times down): whichever of
// the host's steps refuses it names the file and its rate, never the bare code, and writes nothing.
TEST(HostileInput, SoundTooFastToConvertIsNamedWithItsRate) {
  TempFolder dir;
  tessary::testing::WriteWav(dir.File("fast.wav"), 3000000, 1, 300000);
  dir.Write("p.json", Project(R"({"id": "s", "type": "sound", "file": "fast.wav"})", R"({"name": "Hiss", "source": "s"})"));
  const ProgramResult r = RunProgram(TESSARY_PATH,
                                     {"export", "p.json", "-o", "out/m.swf", "--prefs", "prefs.ini", "--quiet", "--audio",
                                      "--sample-rate", "11025"},
                                     {}, dir.path());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("\"fast.wav\" has a sample rate of 3000000 Hz"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/m.swf")));
}

// Without -o the movie takes the composition's name plus ".swf": a name that gives no file of
// its own is refused before anything starts, and nothing is written (no "a.swf" for "a\0b", no
// hidden ".swf", "..swf" or "...swf").
TEST(HostileInput, ACompositionNameThatGivesNoFileNameIsRefused) {
  const struct {
    const char* json_name;  // as the project file writes it
    std::string shown, why;
  } cases[] = {
      {R"("a\u0000b")", R"("a\u0000b")", "its name holds a NUL character, which no file name can hold"},
      {R"("")", R"("")", "its name is empty"},
      {R"(".")", R"(".")", "its name stands for a folder"},
      {R"("..")", R"("..")", "its name stands for a folder"},
      {R"("a/b")", R"("a/b")", "its name holds a slash, which would put the movie in another folder"},
      {R"("a\\b")", R"("a\\b")", "its name holds a backslash, which the host takes for a folder's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json_name);
    TempFolder dir;
    std::string project = Project(R"({"id": "more", "type": "solid", "width": 1, "height": 1, "color": "#000000"})",
                                  R"({"source": "red"})");
    project.replace(project.find(R"("name": "C")"), 11, std::string(R"("name": )") + c.json_name);
    dir.Write("p.json", project);
    const auto before = tessary::testing::FolderContents(dir.path());
    const ProgramResult r =
        RunProgram(TESSARY_PATH, {"export", "p.json", "--prefs", "prefs.ini", "--quiet"}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "tessary: p.json: the composition " + c.shown + " gives the movie no usable file name (" + c.why +
                         "): name the movie with -o OUT.swf\n");
    EXPECT_EQ(tessary::testing::FolderContents(dir.path()), before);
    // Named with -o, the same composition exports.
    const ProgramResult named = RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "m.swf", "--prefs", "prefs.ini"}, {},
                                           dir.path());
    EXPECT_EQ(named.exit_code, 0) << named.err;
  }
}

}  // namespace
}  // namespace pelagon::testing
