// Footage of the kinds users bring, through `tessary render` and `tessary export`: CMYK and YCCK
// JPEG files shown as a viewer shows them, a still sequence that mixes PNG and JPEG files, and a
// JPEG the host does not read named for what it is. The JPEG files are written with libjpeg
// (support/test_footage.h), the colours expected worked out by hand from the inks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/test_footage.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

std::string Project(const std::string& footage, int width, int height) {
  return R"({"project": "Kinds", "items": [)" + footage + R"(,
    {"id": "c", "type": "composition", "name": "C", "width": )" + std::to_string(width) + R"(, "height": )" +
         std::to_string(height) + R"(, "frame_rate": 15, "duration": 1, "background": "#000000",
     "layers": [{"source": "f", "transform": {"anchor": [0, 0], "position": [0, 0]}}]}]})";
}

Image Render(const TempFolder& dir, int frame) {
  const std::string png = "frame" + std::to_string(frame) + ".png";
  const ProgramResult r =
      RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", std::to_string(frame), "-o", png}, {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // nothing drawn otherwise than the host draws it
  Image image;
  std::string error;
  EXPECT_TRUE(tessary::render::ReadPng(dir.File(png), &image, &error)) << error;
  return image;
}

ProgramResult Export(const TempFolder& dir) {
  return RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "out/m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"},
                    {}, dir.path());
}

// JPEG at the highest quality keeps a flat block within a step or two.
constexpr int kTolerance = 3;

TEST(FootageKinds, CmykAndYcckJpegsShowAsInkOnPaper) {
  const struct {
    const char* what;
    J_COLOR_SPACE stored;
    bool app14_marker;  // with it each ink is stored as 255 minus its amount
  } cases[] = {
      {"CMYK with the APP14 marker, inks inverted", JCS_CMYK, true},
      {"YCCK (always with the APP14 marker)", JCS_YCCK, true},
      {"CMYK without the marker, inks as they are", JCS_CMYK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(WriteJpeg(
        dir.File("ink.jpg"), 32, 32, {4, JCS_CMYK, c.stored, c.app14_marker},
        [&](int x, int y, int k) {
          const uint8_t amount = kInkPatches[InkPatchAt(x, y)].ink[k];
          return static_cast<uint8_t>(c.app14_marker ? 255 - amount : amount);
        },
        &error))
        << error;
    dir.Write("p.json", Project(R"({"id": "f", "type": "image", "file": "ink.jpg"})", 32, 32));
    const Image image = Render(dir, 0);
    for (int n = 0; n < 4; ++n)
      ExpectColour(image, InkPatchCentreX(n), InkPatchCentreY(n), kInkPatches[n].shown, kTolerance);
    const ProgramResult exported = Export(dir);
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
  }
}

TEST(FootageKinds, AStillSequenceReadsEachFileByItsOwnKind) {
  TempFolder dir;
  std::filesystem::create_directory(dir.File("seq"));
  std::string error;
  ASSERT_TRUE(tessary::render::WritePng(FlatImage(16, {255, 0, 0}), dir.File("seq/0.png"), &error)) << error;
  ASSERT_TRUE(WriteJpeg(dir.File("seq/1.jpg"), 16, 16, {3, JCS_RGB, JCS_YCbCr, false},
                        [](int, int, int c) { return static_cast<uint8_t>(c == 2 ? 255 : 0); }, &error))
      << error;
  dir.Write("p.json", Project(R"({"id": "f", "type": "still_sequence", "files": ["seq/0.png", "seq/1.jpg", "seq/0.png"],
                                  "frame_rate": 15})",
                              16, 16));
  ExpectColour(Render(dir, 0), 8, 8, {255, 0, 0}, kTolerance);
  ExpectColour(Render(dir, 1), 8, 8, {0, 0, 255}, kTolerance);
  ExpectColour(Render(dir, 2), 8, 8, {255, 0, 0}, kTolerance);
  const ProgramResult exported = Export(dir);
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
}

// libjpeg writes JPEGs of any component count; the host reads those of 1, 3 and 4.
TEST(FootageKinds, AJpegOfAnotherColourLayoutIsNamedForWhatItIs) {
  TempFolder dir;
  std::string error;
  ASSERT_TRUE(WriteJpeg(dir.File("two.jpg"), 16, 16, {2, JCS_UNKNOWN, JCS_UNKNOWN, false},
                        [](int x, int, int c) { return static_cast<uint8_t>(c == 0 ? x * 16 : 128); }, &error))
      << error;
  dir.Write("p.json", Project(R"({"id": "f", "type": "image", "file": "two.jpg"})", 16, 16));
  const ProgramResult exported = Export(dir);
  EXPECT_EQ(exported.exit_code, 1);
  EXPECT_NE(exported.err.find("tessary: The footage file \"two.jpg\" cannot be read: it is a JPEG image of 2 colour "
                              "components, which the host does not read (it reads grey, RGB, YCbCr, CMYK and YCCK "
                              "JPEG images).\n"),
            std::string::npos)
      << exported.err;
}

}  // namespace
}  // namespace pelagon::testing
