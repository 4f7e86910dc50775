// Converted Drafton artwork, alone and as a sequence of one file per frame, shown by a real
// player (Ruffle in headless Chromium), compared with the host's own render of the same frame.
#include <gtest/gtest.h>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

// The player and the host shade edges differently: a pixel counts as off when a channel differs
// by more than 24 of 255, and at most 2 % of the frame (about the edges' pixels) may be off.
constexpr int kTolerance = 24;
constexpr double kEdgeShare = 0.02;

// Fills of three colour spaces, an even-odd ring, a curve and a stroke, none of them symmetric
// (an artwork shown upside down or mirrored is a quarter of the frame off), on a moved layer.
// At the layer's own size: the host renders the footage at its size and filters it when scaled.
const char kArtwork[] = R"({"drafton": 1, "ops": [
  {"op": "color", "rgb": [0.9, 0.1, 0.1]}, {"op": "rect", "rect": [0, 0, 30, 12]}, {"op": "fill"},
  {"op": "color", "cmyk": [1, 0.2, 0, 0]}, {"op": "rect", "rect": [4, 20, 12, 16]}, {"op": "fill"},
  {"op": "color", "gray": 0.3}, {"op": "move", "to": [20, 18]}, {"op": "line", "to": [38, 18]},
    {"op": "curve", "c1": [38, 30], "c2": [30, 36], "to": [20, 36]}, {"op": "close"}, {"op": "fill"},
  {"op": "color", "rgb": [0.1, 0.6, 0.2]}, {"op": "rect", "rect": [2, 2, 10, 6]}, {"op": "rect", "rect": [4, 3, 6, 4]},
    {"op": "eofill"},
  {"op": "color", "rgb": [0, 0, 0]}, {"op": "move", "to": [32, 2]}, {"op": "line", "to": [38, 10]},
    {"op": "stroke", "width": 2}]})";

const char kProject[] = R"({"project": "P", "items": [
  {"id": "art", "type": "artwork", "name": "Badge", "file": "badge.drafton", "width": 40, "height": 40},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 0.2,
   "background": "#ffffff", "layers": [
     {"name": "Art", "source": "art", "transform": {"position": [20, 10]}}]}]})";

// Exports the folder's p.json (Rasterize), then each frame as the player shows it and as
// `tessary render` draws it.
void ShowAndRender(const TempFolder& dir, const std::vector<int>& frames, std::vector<Image>* shots,
                   std::vector<Image>* hosts) {
  std::string why;
  ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  const auto exported = RunProgram(TESSARY_PATH,
                                   {"export", "p.json", "-o", "m.swf", "--prefs", dir.File("prefs.ini"), "--quiet",
                                    "--unsupported", "rasterize"},
                                   {}, dir.path());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  for (int f : frames) {
    const std::string png = dir.File("host" + std::to_string(f) + ".png");
    const auto rendered = RunProgram(
        TESSARY_PATH, {"render", dir.File("p.json"), "--frame", std::to_string(f), "-o", png}, {}, dir.path());
    ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
    hosts->emplace_back();
    ASSERT_TRUE(tessary::render::ReadPng(png, &hosts->back(), &why)) << why;
  }
  ASSERT_TRUE(CaptureFrames(dir.File("m.swf"), dir.File("shots"), frames, shots, &why)) << why;
  ASSERT_EQ(shots->size(), frames.size());
}

TEST(ArtworkInPlayer, ConvertedArtworkShowsAsTheHostDrawsIt) {
  TempFolder dir;
  dir.Write("badge.drafton", kArtwork);
  dir.Write("p.json", kProject);
  std::vector<Image> shots, hosts;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, {0}, &shots, &hosts));
  // Converted, not rasterised: nothing in the report.
  EXPECT_EQ(tessary::testing::ReadFile(dir.File("mR.htm")).find("Art - "), std::string::npos);
  const FrameDifference d = CompareFrames(shots[0], hosts[0], kTolerance);
  EXPECT_EQ(d.size_error, "");
  EXPECT_LT(d.mismatched, kEdgeShare) << "PSNR " << d.psnr;
}

// Three drawings, none symmetric, one a second frame on the first drawing's file, and a frame
// whose file is not there: the host draws nothing for it, and the player shows that too.
const char kSequenceProject[] = R"({"project": "P", "items": [
  {"id": "art", "type": "artwork", "name": "Walk", "width": 40, "height": 40, "frame_rate": 5,
   "files": ["bar.drafton", "bar.drafton", "wedge.drafton", "gone.drafton", "ring.drafton"]},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 5, "duration": 1,
   "background": "#ffffff", "layers": [
     {"name": "Art", "source": "art", "transform": {"position": [20, 10]}}]}]})";

TEST(ArtworkInPlayer, EachFrameOfAnArtworkSequenceShowsAsTheHostDrawsIt) {
  TempFolder dir;
  dir.Write("bar.drafton", R"({"drafton": 1, "ops": [{"op": "color", "rgb": [0.9, 0.1, 0.1]},
    {"op": "rect", "rect": [0, 0, 30, 12]}, {"op": "fill"}]})");
  dir.Write("wedge.drafton", R"({"drafton": 1, "ops": [{"op": "color", "cmyk": [1, 0.2, 0, 0]},
    {"op": "move", "to": [4, 4]}, {"op": "line", "to": [36, 4]}, {"op": "line", "to": [4, 36]}, {"op": "close"},
    {"op": "fill"}]})");
  dir.Write("ring.drafton", R"({"drafton": 1, "ops": [{"op": "color", "rgb": [0.1, 0.6, 0.2]},
    {"op": "rect", "rect": [2, 14, 36, 24]}, {"op": "rect", "rect": [8, 20, 12, 8]}, {"op": "eofill"},
    {"op": "color", "gray": 0.2}, {"op": "move", "to": [30, 2]}, {"op": "line", "to": [38, 10]},
    {"op": "stroke", "width": 2}]})");
  dir.Write("p.json", kSequenceProject);
  const std::vector<int> frames = {0, 1, 2, 3, 4};
  std::vector<Image> shots, hosts;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, frames, &shots, &hosts));
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const FrameDifference d = CompareFrames(shots[f], hosts[f], kTolerance);
    EXPECT_EQ(d.size_error, "");
    EXPECT_LT(d.mismatched, kEdgeShare) << "PSNR " << d.psnr;
    // What the frame before showed, where that was another file, is not what this one shows.
    if (f >= 2) {
      EXPECT_GT(CompareFrames(shots[f], hosts[f - 1], kTolerance).mismatched, kEdgeShare);
    }
  }
}

}  // namespace
}  // namespace pelagon::testing
