// Converted Drafton artwork shown by a real player (Ruffle in headless Chromium), compared with
// the host's own render of the same frame; flattened artwork with transparency too.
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

// Exports the artwork and project with the options and shows frame 0 in the player beside the
// host's render of it.
void ExpectPlayerShowsHostFrame(const std::string& artwork, const std::string& project,
                                const std::vector<std::string>& options) {
  std::string why;
  ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  TempFolder dir;
  dir.Write("badge.drafton", artwork);
  dir.Write("p.json", project);
  std::vector<std::string> args = {"export", "p.json", "-o", "m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  const auto exported = RunProgram(TESSARY_PATH, args, {}, dir.path());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  // Converted, not rasterised: nothing in the report.
  EXPECT_EQ(tessary::testing::ReadFile(dir.File("mR.htm")).find("Art - "), std::string::npos);
  const auto rendered =
      RunProgram(TESSARY_PATH, {"render", dir.File("p.json"), "--frame", "0", "-o", dir.File("host.png")}, {}, dir.path());
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  Image host;
  ASSERT_TRUE(tessary::render::ReadPng(dir.File("host.png"), &host, &why)) << why;
  std::vector<Image> shots;
  ASSERT_TRUE(CaptureFrames(dir.File("m.swf"), dir.File("shots"), {0}, &shots, &why)) << why;
  ASSERT_EQ(shots.size(), 1u);
  const FrameDifference d = CompareFrames(shots[0], host, kTolerance);
  EXPECT_EQ(d.size_error, "");
  EXPECT_LT(d.mismatched, kEdgeShare) << "PSNR " << d.psnr;
}

TEST(ArtworkInPlayer, ConvertedArtworkShowsAsTheHostDrawsIt) {
  ExpectPlayerShowsHostFrame(kArtwork, kProject, {"--unsupported", "rasterize"});
}

// Half-transparent yellow and green over nothing of the artwork, on a layer above a blue solid
// that shows through them.
const char kGlassArtwork[] = R"({"drafton": 1, "ops": [
  {"op": "alpha", "value": 0.5},
  {"op": "color", "rgb": [1, 1, 0]}, {"op": "rect", "rect": [0, 0, 30, 12]}, {"op": "fill"},
  {"op": "alpha", "value": 0.25},
  {"op": "color", "rgb": [0, 0.8, 0.2]}, {"op": "move", "to": [4, 20]}, {"op": "line", "to": [36, 20]},
    {"op": "line", "to": [20, 38]}, {"op": "close"}, {"op": "fill"}]})";

const char kGlassProject[] = R"({"project": "P", "items": [
  {"id": "art", "type": "artwork", "name": "Glass", "file": "badge.drafton", "width": 40, "height": 40},
  {"id": "blue", "type": "solid", "name": "Blue", "width": 50, "height": 30, "color": "#2040c0"},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 0.2,
   "background": "#ffffff", "layers": [
     {"name": "Art", "source": "art", "transform": {"position": [20, 10]}},
     {"name": "Back", "source": "blue", "transform": {"position": [30, 25]}}]}]})";

TEST(ArtworkInPlayer, FlattenedTransparentArtworkShowsWhatLiesBeneathAsTheHostDoes) {
  ExpectPlayerShowsHostFrame(kGlassArtwork, kGlassProject, {"--unsupported", "rasterize", "--flatten"});
}

}  // namespace
}  // namespace pelagon::testing
