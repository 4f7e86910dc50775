// CMYK JPEG footage and a still sequence of PNG and JPEG files, exported and shown by a real
// player (Ruffle in headless Chromium): the colours are those worked out by hand from the inks
// and files, as the host's render shows them (footage_kinds_e2e_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"
#include "tests/e2e/support/test_footage.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

// The footage passes through the host's JPEG writer (quality 10) and the player's decoder.
constexpr int kTolerance = 8;

std::string Project(const std::string& footage, int side) {
  return R"({"project": "Kinds", "items": [)" + footage + R"(,
    {"id": "c", "type": "composition", "name": "C", "width": )" + std::to_string(side) + R"(, "height": )" +
         std::to_string(side) + R"(, "frame_rate": 15, "duration": 0.2, "background": "#000000",
     "layers": [{"source": "f", "transform": {"anchor": [0, 0], "position": [0, 0]}}]}]})";
}

std::vector<Image> Played(const TempFolder& dir, const std::vector<int>& frames) {
  const auto r = RunProgram(TESSARY_PATH,
                            {"export", "p.json", "-o", "m.swf", "--prefs", dir.File("prefs.ini"), "--quiet",
                             "--jpeg-quality", "10"},
                            {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<Image> shots;
  std::string why;
  EXPECT_TRUE(CaptureFrames(dir.File("m.swf"), dir.File("shots"), frames, &shots, &why)) << why;
  return shots;
}

class FootageKindsInPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  }
  TempFolder dir_;
};

TEST_F(FootageKindsInPlayer, ACmykJpegShowsAsInkOnPaper) {
  std::string error;
  ASSERT_TRUE(WriteJpeg(
      dir_.File("ink.jpg"), 32, 32, {4, JCS_CMYK, JCS_CMYK, true},
      [](int x, int y, int k) { return static_cast<uint8_t>(255 - kInkPatches[InkPatchAt(x, y)].ink[k]); }, &error))
      << error;
  dir_.Write("p.json", Project(R"({"id": "f", "type": "image", "file": "ink.jpg"})", 32));
  const std::vector<Image> shots = Played(dir_, {0});
  ASSERT_EQ(shots.size(), 1u);
  for (int n = 0; n < 4; ++n)
    ExpectColour(shots[0], InkPatchCentreX(n), InkPatchCentreY(n), kInkPatches[n].shown, kTolerance);
}

TEST_F(FootageKindsInPlayer, AMixedSequenceShowsEachFile) {
  std::string error;
  ASSERT_TRUE(tessary::render::WritePng(FlatImage(16, {255, 0, 0}), dir_.File("0.png"), &error)) << error;
  ASSERT_TRUE(WriteJpeg(dir_.File("1.jpg"), 16, 16, {3, JCS_RGB, JCS_YCbCr, false},
                        [](int, int, int c) { return static_cast<uint8_t>(c == 2 ? 255 : 0); }, &error))
      << error;
  dir_.Write("p.json", Project(R"({"id": "f", "type": "still_sequence", "files": ["0.png", "1.jpg"], "frame_rate": 15})",
                               16));
  const std::vector<Image> shots = Played(dir_, {0, 1});
  ASSERT_EQ(shots.size(), 2u);
  ExpectColour(shots[0], 8, 8, {255, 0, 0}, kTolerance);
  ExpectColour(shots[1], 8, 8, {0, 0, 255}, kTolerance);
}

}  // namespace
}  // namespace pelagon::testing
