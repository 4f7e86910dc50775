// Movies exported through `tessary export`, shown by a real player (Ruffle in headless Chromium)
// and compared with the host's own render of the same frames: solids and masks as vectors, and
// the whole-frame JPEG bitmaps of the Rasterize setting, and a still sequence held over several
// frames, stored once per image it shows.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"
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
  Image HostFrame(int frame) {
    const std::string png = dir_.File("host-" + std::to_string(frame) + ".png");
    const auto r = RunProgram(TESSARY_PATH, {"render", dir_.File("p.json"), "--frame", std::to_string(frame), "-o", png},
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

TEST_F(ExportedMovieInPlayer, AHeldSequenceIsStoredOncePerImageAndShowsEachInTurn) {
  const uint32_t colours[3] = {0xC02020, 0x20A040, 0x2040C0};
  for (int i = 0; i < 3; ++i) {
    std::string error;
    ASSERT_TRUE(tessary::render::WritePng(SequenceImage(colours[i], i), dir_.File("f" + std::to_string(i) + ".png"),
                                          &error))
        << error;
  }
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

}  // namespace
}  // namespace pelagon::testing
