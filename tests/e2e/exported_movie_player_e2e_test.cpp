// Movies exported through `tessary export`, shown by a real player (Ruffle in headless Chromium)
// and compared with the host's own render of the same frames: solids and masks as vectors, and
// the whole-frame JPEG bitmaps of the Rasterize setting, where a layer that starts late stays
// where the vector frames around them show it, a solid scaled far up keeps crisp edges and the
// soft edges that made the frame a bitmap (feather, expansion, motion blur, text blur) show, and
// a still sequence held over several frames, stored once per image it shows, also when it shows
// an image again later.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"
#include "tests/plugin/support/swf_placements.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

// Edges may be shaded differently; more than about one edge's pixels off is a fault.
constexpr double kEdgeShare = 0.02;
constexpr int kTolerance = 24;
// JPEG frames at quality 8, over the frame as the viewer sees it.
constexpr double kJpegPsnrFloor = 30.0;
constexpr uint16_t kDefineBitsJpeg2 = 21, kDefineBitsJpeg3 = 35;

class ExportedMovieInPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  }
  void Export(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"export", "p.json", "-o", "m.swf", "--prefs", dir_.File("prefs.ini"), "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = RunProgram(TESSARY_PATH, args, {}, dir_.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  // The host's render of a frame of the exported project, or of another project file in the folder.
  Image HostFrame(int frame, const std::string& project = "p.json") {
    const std::string png = dir_.File("host-" + std::to_string(frame) + ".png");
    const auto r = RunProgram(TESSARY_PATH, {"render", dir_.File(project), "--frame", std::to_string(frame), "-o", png},
                              {}, dir_.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Image image;
    std::string error;
    EXPECT_TRUE(tessary::render::ReadPng(png, &image, &error)) << error;
    return image;
  }
  std::vector<Image> PlayerFrames(const std::vector<int>& frames) {
    std::vector<Image> shots;
    std::string why;
    EXPECT_TRUE(CaptureFrames(dir_.File("m.swf"), dir_.File("shots"), frames, &shots, &why)) << why;
    return shots;
  }
  // Whether frame n of the movie defines a whole-frame bitmap.
  bool Rasterised(int n) {
    const auto frames = Frames(ReadSwf(dir_.File("m.swf")));
    if (n >= static_cast<int>(frames.size())) return false;
    return CountIn(frames[n], kDefineBitsJpeg2) + CountIn(frames[n], kDefineBitsJpeg3) > 0;
  }
  // The player's frames of JPEG bitmaps, each checked against the host's render; the shots.
  std::vector<Image> ExpectJpegFramesShowTheHostFrames(const std::vector<int>& frames) {
    const std::vector<Image> shots = PlayerFrames(frames);
    EXPECT_EQ(shots.size(), frames.size());
    for (size_t i = 0; i < frames.size() && i < shots.size(); ++i) {
      const FrameDifference d = CompareFrames(shots[i], HostFrame(frames[i]), kTolerance);
      EXPECT_EQ(d.size_error, "") << frames[i];
      EXPECT_GE(d.psnr, kJpegPsnrFloor) << "frame " << frames[i];
    }
    return shots;
  }
  TempFolder dir_;
};

// A moving, fading solid over a still one, and a solid cut by two add masks of which one moves.
const char kProject[] = R"({"project": "P", "items": [
  {"id": "red", "type": "solid", "width": 20, "height": 10, "color": "#ff0000"},
  {"id": "blue", "type": "solid", "width": 40, "height": 40, "color": "#2040c0"},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 1,
   "background": "#ffffff", "layers": [
     {"source": "red", "transform": {"position": {"keys": [{"time": 0, "value": [10, 10]}, {"time": 0.2, "value": [50, 40]}]},
                                     "opacity": {"keys": [{"time": 0, "value": 100}, {"time": 0.2, "value": 50}]}}},
     {"source": "blue", "transform": {"position": [40, 30]}, "masks": [
       {"mode": "add", "path": {"closed": true, "vertices": [[0, 0], [16, 0], [16, 16], [0, 16]]}},
       {"mode": "add", "path": {"keys": [
         {"time": 0, "value": {"closed": true, "vertices": [[20, 20], [40, 20], [40, 40], [20, 40]]}},
         {"time": 0.2, "value": {"closed": true, "vertices": [[24, 4], [40, 4], [40, 20], [24, 20]]}}]}}]}]}]})";

TEST_F(ExportedMovieInPlayer, SolidsAndMasksShowAsTheHostDrawsThem) {
  dir_.Write("p.json", kProject);
  Export({});
  const std::vector<int> frames = {0, 1, 2, 3};
  const std::vector<Image> shots = PlayerFrames(frames);
  ASSERT_EQ(shots.size(), frames.size());
  for (int frame : frames) {
    const FrameDifference d = CompareFrames(shots[frame], HostFrame(frame), kTolerance);
    EXPECT_EQ(d.size_error, "") << frame;
    EXPECT_LT(d.mismatched, kEdgeShare) << "frame " << frame << ", PSNR " << d.psnr;
  }
  EXPECT_GT(CompareFrames(shots[0], shots[2], kTolerance).mismatched, 0.02);
}

TEST_F(ExportedMovieInPlayer, RasterisedFramesShowTheHostFrame) {
  std::string project = kProject;
  project.replace(project.find(R"({"source": "red")"), 16, R"({"source": "red", "3d": true)");
  dir_.Write("p.json", project);
  Export({"--unsupported", "rasterize", "--jpeg-quality", "8"});
  ExpectJpegFramesShowTheHostFrames({0, 2});
}

// An opaque 16 x 16 image of one colour with a white corner at a place of its own, so that the
// player's frames tell the images apart even where JPEG shifts colours.
Image SequenceImage(uint32_t rgb, int corner) {
  Image image;
  image.width = image.height = 16;
  image.stride = 16 * 4;
  image.pixels.resize(16 * 16 * 4);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const bool white = (x < 6) == (corner % 2 == 0) && (y < 6) == (corner < 2);
      const uint32_t p = 0xFF000000u | (white ? 0xFFFFFFu : rgb);
      std::memcpy(&image.pixels[static_cast<size_t>(y) * image.stride + static_cast<size_t>(x) * 4], &p, 4);
    }
  return image;
}

// f0.png, f1.png and f2.png: three images of their own colours and corners.
::testing::AssertionResult WriteSequenceImages(const TempFolder& dir) {
  const uint32_t colours[3] = {0xC02020, 0x20A040, 0x2040C0};
  for (int i = 0; i < 3; ++i) {
    std::string error;
    if (!tessary::render::WritePng(SequenceImage(colours[i], i), dir.File("f" + std::to_string(i) + ".png"), &error))
      return ::testing::AssertionFailure() << error;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ExportedMovieInPlayer, AHeldSequenceIsStoredOncePerImageAndShowsEachInTurn) {
  ASSERT_TRUE(WriteSequenceImages(dir_));
  // At 6 images a second in 30 frames a second each image shows for 5 frames; from frame 15 on
  // the sequence holds its last image.
  dir_.Write("p.json", R"({"project": "P", "items": [
    {"id": "seq", "type": "still_sequence", "files": ["f0.png", "f1.png", "f2.png"], "frame_rate": 6},
    {"id": "c", "type": "composition", "name": "C", "width": 40, "height": 30, "frame_rate": 30, "duration": 0.8,
     "background": "#ffffff", "layers": [{"source": "seq", "transform": {"position": [20, 15]}}]}]})");
  Export({"--jpeg-quality", "8"});
  const SwfFileInfo swf = ReadSwf(dir_.File("m.swf"));
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.frame_count, 24);
  EXPECT_EQ(swf.Count(21) + swf.Count(35), 3);
  const std::vector<Image> shots = ExpectJpegFramesShowTheHostFrames({2, 7, 12, 21});
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_GT(CompareFrames(shots[0], shots[1], kTolerance).mismatched, 0.05);
}

// A sequence that returns to its files (f0 f1 f0 f1 f2 f0, one a frame) stores each file once:
// a frame that shows a file shown before places that file's bitmap again.
TEST_F(ExportedMovieInPlayer, ASequenceThatShowsAFileAgainPlacesItsFirstBitmap) {
  ASSERT_TRUE(WriteSequenceImages(dir_));
  dir_.Write("p.json", R"({"project": "P", "items": [
    {"id": "seq", "type": "still_sequence", "files": ["f0.png", "f1.png", "f0.png", "f1.png", "f2.png", "f0.png"],
     "frame_rate": 10},
    {"id": "c", "type": "composition", "name": "C", "width": 40, "height": 30, "frame_rate": 10, "duration": 0.6,
     "background": "#ffffff", "layers": [{"source": "seq", "transform": {"position": [20, 15]}}]}]})");
  Export({"--jpeg-quality", "8"});
  const SwfFileInfo swf = ReadSwf(dir_.File("m.swf"));
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.frame_count, 6);
  EXPECT_EQ(swf.Count(kDefineBitsJpeg2) + swf.Count(kDefineBitsJpeg3), 3);
  for (const int f : {2, 3, 5}) EXPECT_FALSE(Rasterised(f)) << "frame " << f << " defines a bitmap";
  const std::vector<Image> shots = ExpectJpegFramesShowTheHostFrames({0, 1, 2, 3, 4, 5});
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_LT(CompareFrames(shots[0], shots[2], kTolerance).mismatched, kEdgeShare);
  EXPECT_GT(CompareFrames(shots[1], shots[2], kTolerance).mismatched, 0.05);
}

// A solid moving and turning between two keys; the small 3-D layer, active in frames 4 and 5
// only, makes the exporter rasterise those frames.
std::string MovingProject(double start, double shift) {
  const std::string t0 = std::to_string(shift), t1 = std::to_string(shift + 0.6);
  return R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 20, "height": 20, "color": "#e02010"},
    {"id": "grey", "type": "solid", "width": 4, "height": 4, "color": "#808080"},
    {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 1,
     "background": "#ffffff", "layers": [
       {"source": "grey", "3d": true, "in": 0.4, "out": 0.6, "transform": {"position": [4, 4]}},
       {"source": "red", "start": )" +
         std::to_string(start) + R"(, "transform": {
         "position": {"keys": [{"time": )" + t0 + R"(, "value": [15, 15]}, {"time": )" + t1 + R"(, "value": [65, 45]}]},
         "rotation": {"keys": [{"time": )" + t0 + R"(, "value": 0}, {"time": )" + t1 + R"(, "value": 60}]}}}]}]})";
}

TEST_F(ExportedMovieInPlayer, RasterisedFramesInAVectorRunShowALateLayerWhereTheVectorFramesDo) {
  dir_.Write("p.json", MovingProject(0.3, 0));
  Export({"--unsupported", "rasterize", "--jpeg-quality", "10"});
  const std::vector<int> frames = {2, 3, 4, 5, 6, 7};
  const std::vector<Image> shots = PlayerFrames(frames);
  ASSERT_EQ(shots.size(), frames.size());
  // The same motion with the keys moved by the start instead: no layer time to get wrong.
  dir_.Write("reference.json", MovingProject(0, 0.3));
  for (size_t i = 0; i < frames.size(); ++i) {
    const int f = frames[i];
    const bool raster = f == 4 || f == 5;
    EXPECT_EQ(Rasterised(f), raster) << "frame " << f;
    const FrameDifference d = CompareFrames(shots[i], HostFrame(f, "reference.json"), kTolerance);
    EXPECT_EQ(d.size_error, "") << f;
    if (raster) {
      EXPECT_GE(d.psnr, kJpegPsnrFloor) << "frame " << f;
    } else {
      EXPECT_LT(d.mismatched, kEdgeShare) << "frame " << f << ", PSNR " << d.psnr;
    }
  }
}

// A 4 px solid at 1000 %, from x 20 to 60 and y 10 to 50; 3-D, so that the frame is rasterised.
const char kScaledSolidProject[] = R"({"project": "P", "items": [
    {"id": "blue", "type": "solid", "width": 4, "height": 4, "color": "#2040c0"},
    {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 0.1,
     "background": "#ffffff", "layers": [
       {"source": "blue", "3d": true, "transform": {"anchor": [0, 0], "position": [20, 10], "scale": [1000, 1000]}}]}]})";

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Pixels of a row and a column across the solid that are neither its colour nor the background:
// a crisp edge has none, a magnified bitmap's blur several at each edge.
int BlurredPixels(const Image& frame, int tolerance) {
  int blurred = 0;
  for (int32_t x = 0; x < frame.width; ++x) {
    const uint32_t p = frame.Pixel(x, 30);
    blurred += !Near(p, (x >= 20 && x < 60) ? 0x2040c0 : 0xffffff, tolerance);
  }
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint32_t p = frame.Pixel(40, y);
    blurred += !Near(p, (y >= 10 && y < 50) ? 0x2040c0 : 0xffffff, tolerance);
  }
  return blurred;
}

TEST_F(ExportedMovieInPlayer, ASolidScaledFarUpKeepsCrispEdgesInTheHostRenderAndInARasterisedFrame) {
  dir_.Write("p.json", kScaledSolidProject);
  const Image host = HostFrame(0);
  EXPECT_EQ(BlurredPixels(host, 0), 0);
  Export({"--unsupported", "rasterize", "--jpeg-quality", "10"});
  ASSERT_TRUE(Rasterised(0));
  const std::vector<Image> shots = PlayerFrames({0});
  ASSERT_EQ(shots.size(), 1u);
  // JPEG rings a little at an edge but does not spread it over the solid's magnified pixels.
  EXPECT_LE(BlurredPixels(shots[0], kTolerance), 4);
  EXPECT_GE(CompareFrames(shots[0], host, kTolerance).psnr, kJpegPsnrFloor);
}

// A red layer over white with what SWF cannot draw; `soft` false leaves that out, so that the
// frame shows hard edges.
std::string SoftProject(const std::string& layer, bool soft) {
  return R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 40, "height": 30, "color": "#e02010"},
    {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 0.3,
     "background": "#ffffff", "flags": {"motion_blur": )" +
         std::string(soft ? "true" : "false") + R"(}, "layers": [)" + layer + "]}]}";
}

TEST_F(ExportedMovieInPlayer, RasterisedSoftEdgesShowAsTheHostDrawsThem) {
  struct Case {
    const char* what;
    std::string soft, hard;   // the layer with and without its soft edges
  };
  const std::string rect = R"({"closed": true, "vertices": [[5, 5], [35, 5], [35, 25], [5, 25]]})";
  const std::string placed = R"("source": "red", "transform": {"anchor": [0, 0], "position": [20, 15]})";
  const auto masked = [&](const std::string& soft) {
    return "{" + placed + R"(, "masks": [{"mode": "add", )" + soft + R"("path": )" + rect + "}]}";
  };
  const std::string moving = R"("source": "red", "motion_blur": true, "transform": {"anchor": [0, 0],
      "position": {"keys": [{"time": 0, "value": [0, 15]}, {"time": 1, "value": [300, 15]}]}})";
  const auto text = [](const std::string& animator) {
    return R"({"type": "text", "transform": {"position": [10, 45]}, "text": {"text": "Hi", "size": 36,
        "fill": "#e02010")" + animator + "}}";
  };
  const Case cases[] = {
      {"a feathered mask", masked(R"("feather": 8, )"), masked("")},
      {"an expanded mask", masked(R"("expansion": 6, )"), masked("")},
      {"a motion-blurred layer", "{" + moving + "}", "{" + moving + "}"},
      {"blurred text", text(R"(, "animator": {"blur": [4, 4]})"), text("")},
  };
  for (const Case& c : cases) {
    dir_.Write("p.json", SoftProject(c.soft, true));
    dir_.Write("hard.json", SoftProject(c.hard, false));
    Export({"--unsupported", "rasterize", "--jpeg-quality", "10"});
    ASSERT_TRUE(Rasterised(1)) << c.what;
    const std::vector<Image> shots = PlayerFrames({1});
    ASSERT_EQ(shots.size(), 1u) << c.what;
    const double soft = CompareFrames(shots[0], HostFrame(1), kTolerance).psnr;
    const double hard = CompareFrames(shots[0], HostFrame(1, "hard.json"), kTolerance).psnr;
    EXPECT_GE(soft, kJpegPsnrFloor) << c.what;
    // The soft edges are what the player shows, not the plain layer's.
    EXPECT_GE(soft - hard, 10) << c.what << ": " << soft << " dB against the soft frame, " << hard << " against the hard";
  }
}

}  // namespace
}  // namespace pelagon::testing
