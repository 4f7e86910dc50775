// Converted Drafton artwork, alone and as a sequence of one file per frame, shown by a real
// player (Ruffle in headless Chromium), compared with the host's own render of the same frame;
// flattened artwork with transparency too.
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
// And over the whole frame: a shape of the wrong colour or in the wrong place costs far more.
constexpr double kPsnrFloor = 30.0;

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

// The player's frame against the host's: the same size, and off only about the edges.
void ExpectShowsAsHost(const Image& shot, const Image& host) {
  const FrameDifference d = CompareFrames(shot, host, kTolerance);
  EXPECT_EQ(d.size_error, "");
  EXPECT_LT(d.mismatched, kEdgeShare) << "PSNR " << d.psnr;
  EXPECT_GE(d.psnr, kPsnrFloor) << "mismatched share " << d.mismatched;
}

// Exports the folder's p.json with the options (Rasterize unless told otherwise), then each frame
// as the player shows it and as `tessary render` draws it.
void ShowAndRender(const TempFolder& dir, const std::vector<int>& frames, std::vector<Image>* shots,
                   std::vector<Image>* hosts,
                   const std::vector<std::string>& options = {"--unsupported", "rasterize"}) {
  std::string why;
  ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  std::vector<std::string> args = {"export", "p.json", "-o", "m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  const auto exported = RunProgram(TESSARY_PATH, args, {}, dir.path());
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
  ExpectShowsAsHost(shots[0], hosts[0]);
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
    ExpectShowsAsHost(shots[f], hosts[f]);
    // What the frame before showed, where that was another file, is not what this one shows.
    if (f >= 2) {
      EXPECT_GT(CompareFrames(shots[f], hosts[f - 1], kTolerance).mismatched, kEdgeShare);
    }
  }
}

// One artwork sequence on two layers, the second starting a frame later: each layer shows its
// own frame's file, in every frame, as the host draws it.
const char kTwoLayerSequenceProject[] = R"({"project": "P", "items": [
  {"id": "art", "type": "artwork", "name": "Walk", "width": 30, "height": 30, "frame_rate": 5,
   "files": ["red.drafton", "green.drafton", "blue.drafton", "red.drafton", "green.drafton"]},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 40, "frame_rate": 5, "duration": 1,
   "background": "#ffffff", "layers": [
     {"name": "A", "source": "art", "transform": {"position": [5, 5]}},
     {"name": "B", "source": "art", "start": 0.2, "transform": {"position": [45, 5]}}]}]})";

TEST(ArtworkInPlayer, TwoLayersOfOneSequenceAtDifferentFramesShowAsTheHostDrawsThem) {
  TempFolder dir;
  const char* files[][2] = {{"red", "[0.9, 0.1, 0.1]"}, {"green", "[0.1, 0.7, 0.2]"}, {"blue", "[0.1, 0.2, 0.9]"}};
  for (const auto& f : files)
    dir.Write(std::string(f[0]) + ".drafton", std::string(R"({"drafton": 1, "ops": [{"op": "color", "rgb": )") +
                                                  f[1] + R"(}, {"op": "rect", "rect": [2, 2, 26, 26]}, {"op": "fill"}]})");
  dir.Write("p.json", kTwoLayerSequenceProject);
  std::vector<Image> shots, hosts;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, {0, 1, 2, 3, 4}, &shots, &hosts));
  // Frames 2 and 3 are where B showed the file A had shown before it.
  for (size_t f = 0; f < shots.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    ExpectShowsAsHost(shots[f], hosts[f]);
  }
}

// Non-zero fills whose subpaths overlap: two squares, two circles of curves, and squares of
// opposite directions (whose overlap both rules leave empty), beside an even-odd pair with its
// hole. The player must fill each overlap as the host does.
const char kOverlapArtwork[] = R"({"drafton": 1, "ops": [
  {"op": "color", "rgb": [0.9, 0.1, 0.1]}, {"op": "rect", "rect": [0, 0, 24, 24]}, {"op": "rect", "rect": [12, 12, 24, 24]},
    {"op": "fill"},
  {"op": "color", "rgb": [0.1, 0.2, 0.9]},
    {"op": "move", "to": [60, 12]}, {"op": "curve", "c1": [60, 18.6], "c2": [54.6, 24], "to": [48, 24]},
    {"op": "curve", "c1": [41.4, 24], "c2": [36, 18.6], "to": [36, 12]},
    {"op": "curve", "c1": [36, 5.4], "c2": [41.4, 0], "to": [48, 0]},
    {"op": "curve", "c1": [54.6, 0], "c2": [60, 5.4], "to": [60, 12]}, {"op": "close"},
    {"op": "move", "to": [72, 12]}, {"op": "curve", "c1": [72, 18.6], "c2": [66.6, 24], "to": [60, 24]},
    {"op": "curve", "c1": [53.4, 24], "c2": [48, 18.6], "to": [48, 12]},
    {"op": "curve", "c1": [48, 5.4], "c2": [53.4, 0], "to": [60, 0]},
    {"op": "curve", "c1": [66.6, 0], "c2": [72, 5.4], "to": [72, 12]}, {"op": "close"}, {"op": "fill"},
  {"op": "color", "rgb": [0.1, 0.6, 0.2]},
    {"op": "move", "to": [0, 40]}, {"op": "line", "to": [20, 40]}, {"op": "line", "to": [20, 60]}, {"op": "line", "to": [0, 60]},
    {"op": "close"},
    {"op": "move", "to": [10, 50]}, {"op": "line", "to": [10, 70]}, {"op": "line", "to": [30, 70]}, {"op": "line", "to": [30, 50]},
    {"op": "close"}, {"op": "fill"},
  {"op": "color", "rgb": [0.8, 0.6, 0.1]}, {"op": "rect", "rect": [40, 40, 20, 20]}, {"op": "rect", "rect": [50, 50, 20, 20]},
    {"op": "eofill"}]})";

const char kOverlapProject[] = R"({"project": "P", "items": [
  {"id": "art", "type": "artwork", "name": "Overlaps", "file": "overlaps.drafton", "width": 76, "height": 72},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 76, "frame_rate": 10, "duration": 0.2,
   "background": "#ffffff", "layers": [
     {"name": "Art", "source": "art", "transform": {"position": [2, 2]}}]}]})";

TEST(ArtworkInPlayer, OverlappingNonZeroFillsShowTheirOverlapsFilled) {
  TempFolder dir;
  dir.Write("overlaps.drafton", kOverlapArtwork);
  dir.Write("p.json", kOverlapProject);
  std::vector<Image> shots, hosts;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, {0}, &shots, &hosts));
  EXPECT_EQ(tessary::testing::ReadFile(dir.File("mR.htm")).find("Art - "), std::string::npos) << "not converted";
  const Image& host = hosts[0];
  ExpectShowsAsHost(shots[0], host);
  // The middle of each overlap (artwork at 2, 2 in the frame), in the player and in the host.
  struct Spot {
    const char* what;
    int x, y;
    uint8_t red, green, blue;
  } const spots[] = {{"squares", 2 + 18, 2 + 18, 230, 26, 26},   {"circles", 2 + 54, 2 + 12, 26, 51, 230},
                     {"opposite directions", 2 + 15, 2 + 55, 255, 255, 255},
                     {"even-odd", 2 + 55, 2 + 55, 255, 255, 255}};
  for (const Spot& spot : spots) {
    for (const Image* image : {static_cast<const Image*>(&shots[0]), &host}) {
      const Image shown = tessary::render::FlattenOver(*image, 1, 1, 1);
      const uint32_t p = shown.Pixel(spot.x, spot.y);
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), spot.red, kTolerance) << spot.what << (image == &host ? " host" : " player");
      EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), spot.green, kTolerance) << spot.what;
      EXPECT_NEAR(static_cast<int>(p & 0xFF), spot.blue, kTolerance) << spot.what;
    }
  }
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
  TempFolder dir;
  dir.Write("badge.drafton", kGlassArtwork);
  dir.Write("p.json", kGlassProject);
  std::vector<Image> shots, hosts;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, {0}, &shots, &hosts, {"--unsupported", "rasterize", "--flatten"}));
  ExpectShowsAsHost(shots[0], hosts[0]);
}

// Transparency over the artwork's own paint: a half-transparent rectangle over part of an opaque
// blue circle and a stroke across both, a group at 70 % whose two squares overlap, and a half-transparent square in the
// notch of an opaque L (their bounds meet, the shapes do not); beside them a half-transparent
// green over a quarter-transparent yellow. A striped solid below the artwork shows through
// wherever it is not opaque.
const char kStackArtwork[] = R"({"drafton": 1, "ops": [
  {"op": "color", "rgb": [0.1, 0.2, 0.9]},
    {"op": "move", "to": [40, 20]}, {"op": "curve", "c1": [40, 31], "c2": [31, 40], "to": [20, 40]},
    {"op": "curve", "c1": [9, 40], "c2": [0, 31], "to": [0, 20]},
    {"op": "curve", "c1": [0, 9], "c2": [9, 0], "to": [20, 0]},
    {"op": "curve", "c1": [31, 0], "c2": [40, 9], "to": [40, 20]}, {"op": "close"}, {"op": "fill"},
  {"op": "alpha", "value": 0.5}, {"op": "color", "rgb": [0.9, 0.1, 0.1]},
    {"op": "rect", "rect": [24, 8, 30, 16]}, {"op": "fill"},
  {"op": "alpha", "value": 0.6}, {"op": "color", "rgb": [1, 0.5, 0]}, {"op": "move", "to": [30, 2]},
    {"op": "line", "to": [46, 38]}, {"op": "stroke", "width": 3},
  {"op": "alpha", "value": 0.7}, {"op": "group_begin"},
    {"op": "color", "rgb": [1, 0.8, 0]}, {"op": "rect", "rect": [60, 4, 20, 20]}, {"op": "fill"},
    {"op": "color", "rgb": [0, 0.6, 0.3]}, {"op": "rect", "rect": [70, 14, 20, 20]}, {"op": "fill"},
  {"op": "group_end"},
  {"op": "alpha", "value": 1}, {"op": "color", "gray": 0.2},
    {"op": "move", "to": [4, 46]}, {"op": "line", "to": [34, 46]}, {"op": "line", "to": [34, 54]},
    {"op": "line", "to": [12, 54]}, {"op": "line", "to": [12, 76]}, {"op": "line", "to": [4, 76]}, {"op": "close"},
    {"op": "fill"},
  {"op": "alpha", "value": 0.5}, {"op": "color", "rgb": [0.8, 0.1, 0.7]},
    {"op": "rect", "rect": [14, 56, 18, 18]}, {"op": "fill"},
  {"op": "alpha", "value": 0.25}, {"op": "color", "rgb": [1, 1, 0]}, {"op": "rect", "rect": [50, 44, 30, 24]},
    {"op": "fill"},
  {"op": "alpha", "value": 0.5}, {"op": "color", "rgb": [0, 0.8, 0.2]}, {"op": "move", "to": [60, 50]},
    {"op": "line", "to": [94, 56]}, {"op": "line", "to": [64, 78]}, {"op": "close"}, {"op": "fill"}]})";

const char kStackProject[] = R"({"project": "P", "items": [
  {"id": "art", "type": "artwork", "name": "Stack", "file": "stack.drafton", "width": 100, "height": 80},
  {"id": "teal", "type": "solid", "name": "Teal", "width": 120, "height": 14, "color": "#208080"},
  {"id": "c", "type": "composition", "name": "C", "width": 120, "height": 100, "frame_rate": 10, "duration": 0.2,
   "background": "#ffffff", "layers": [
     {"name": "Art", "source": "art", "transform": {"position": [10, 10]}},
     {"name": "Band 1", "source": "teal", "transform": {"position": [0, 14]}},
     {"name": "Band 2", "source": "teal", "transform": {"position": [0, 44]}},
     {"name": "Band 3", "source": "teal", "transform": {"position": [0, 74]}}]}]})";

TEST(ArtworkInPlayer, FlattenedArtworkShowsItsTransparencyOverItsOwnPaintAsTheHostDoes) {
  TempFolder dir;
  dir.Write("stack.drafton", kStackArtwork);
  dir.Write("p.json", kStackProject);
  std::vector<Image> rasterised, flattened, hosts;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, {0}, &rasterised, &hosts));
  EXPECT_NE(tessary::testing::ReadFile(dir.File("mR.htm")).find("Art - "), std::string::npos) << "not rasterised";
  std::vector<Image> again;
  ASSERT_NO_FATAL_FAILURE(ShowAndRender(dir, {0}, &flattened, &again, {"--unsupported", "rasterize", "--flatten"}));
  EXPECT_EQ(tessary::testing::ReadFile(dir.File("mR.htm")).find("Art - "), std::string::npos) << "not converted";
  const double without = CompareFrames(rasterised[0], hosts[0], kTolerance).psnr;
  const double with = CompareFrames(flattened[0], hosts[0], kTolerance).psnr;
  RecordProperty("psnr_db_flattened", std::to_string(with));
  RecordProperty("psnr_db_rasterised", std::to_string(without));
  EXPECT_GE(with, without - 3.0) << "flattened " << with << " dB, rasterised " << without << " dB";
  ExpectShowsAsHost(flattened[0], hosts[0]);
}

}  // namespace
}  // namespace pelagon::testing
