// `tessary export` on small projects: exit status, the movie (checked by the strict walker), the
// report and the settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

// At 4 frames per second the argument sets the number of exported frames: 1.25 s gives 5, 1 s
// gives 4, and 0.1 s is only 0.4 of one. The marker at 0.25 s falls on the second frame. The
// second layer has its video off, so its marker must add nothing to the tag sequences expected
// below.
std::string Project(double seconds) {
  return R"({"project": "E2E", "items": [
    {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4,
     "duration": 10, "background": "#102030", "work_area": {"start": 0, "duration": )" +
         std::to_string(seconds) + R"(}, "layers": [
       {"source": "red", "markers": [{"time": 0.25, "comment": "two", "url": "https://example.org/", "target": "_top"}]},
       {"source": "red", "video": false, "markers": [{"time": 0, "comment": "hidden"}]}]}]})";
}

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder and a missing file there means the run did not write it.
class TessaryExport : public ::testing::Test {
 protected:
  // Rewrites p.json on each call but keeps the output and preference paths, so a second call in
  // one test runs over the results of the first.
  ProgramResult Export(double seconds, std::vector<std::string> options) {
    dir_.Write("p.json", Project(seconds));
    std::vector<std::string> args = {"export", "p.json", "-o", "out/clip.swf", "--prefs", dir_.File("prefs.ini"), "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(TESSARY_PATH, args, {}, dir_.path());
  }
  // The strict walker's verdict on a written movie ("" when it passes).
  std::string Walk(const std::string& name) {
    const ProgramResult r =
        RunProgram(PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir_.File(name)}, {},
                   dir_.path());
    // Handing back the walker's output lets a failed comparison with "" print what it complained
    // about.
    return r.exit_code == 0 ? "" : r.out + r.err;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_.File(name)); }
  tessary::testing::TempFolder dir_;
};

TEST_F(TessaryExport, FiveFramesStopBeforeTheLastAndTheReportSitsBeside) {
  const ProgramResult r = Export(1.25, {});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Walk("out/clip.swf"), "");
  const SwfFileInfo swf = ReadSwf(dir_.File("out/clip.swf"));
  EXPECT_EQ(swf.frame_count, 5);
  EXPECT_EQ(swf.length, swf.file_size);
  // Each 1 ends a frame, so the 12 before the fifth 1 puts the stop action in the last frame. With
  // --loop that action is gone, and the 12 expected in the next test belongs to the marker's link
  // in frame two.
  EXPECT_EQ(swf.Codes(), "9 25 32 26 1 1 1 1 12 1 0");  // the still solid: defined and placed once
  // The background #102030 as red, green and blue bytes.
  EXPECT_EQ(swf.tags[0].body, (std::vector<uint8_t>{0x10, 0x20, 0x30}));
  EXPECT_TRUE(Exists("out/clipR.htm"));
  EXPECT_TRUE(Exists("out/Plyrix.js"));
}

TEST_F(TessaryExport, LoopWebLinksAndAnEmptyWorkArea) {
  ProgramResult r = Export(1.25, {"--loop", "--web-links"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Walk("out/clip.swf"), "");
  // The marker at 0.25 s labels the second frame and sends it to its address.
  EXPECT_EQ(ReadSwf(dir_.File("out/clip.swf")).Codes(), "9 25 32 26 1 43 12 1 1 1 1 0");

  // A work area without a whole frame would give an empty movie: refused, and nothing is touched.
  const auto before = tessary::testing::FolderContents(dir_.File("out"));
  // The earlier export has already filled the folder, so comparing its contents also shows that a
  // refused run leaves an existing movie alone.
  r = Export(0.1, {});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("the work area of the composition \"Clip\" holds no whole frame (0.1 s at 4 frames per second)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(tessary::testing::FolderContents(dir_.File("out")), before);
}

TEST_F(TessaryExport, CancelWritesNothing) {
  const ProgramResult r = Export(1, {"--cancel"});
  // Cancelling has its own status, 3, apart from the 2 of a refused project.
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_FALSE(Exists("out/clip.swf"));
  EXPECT_FALSE(Exists("out/clipR.htm"));
  EXPECT_FALSE(Exists("prefs.ini"));
}

TEST_F(TessaryExport, AudioWithoutSoundLayersGivesASilentStreamInEveryFrame) {
  const ProgramResult r = Export(1, {"--audio"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Walk("out/clip.swf"), "");
  const SwfFileInfo swf = ReadSwf(dir_.File("out/clip.swf"));
  EXPECT_EQ(swf.Count(18), 1);
  // One block for each of the 4 frames, though the project has no sound item.
  EXPECT_EQ(swf.Count(19), 4);
  EXPECT_EQ(RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-xerror", "-i", dir_.File("out/clip.swf"), "-f", "null", "-"}, {},
                       dir_.path())
                .exit_code,
            0);
}

TEST_F(TessaryExport, TheDemoProject) {
  const std::string demo = std::string(PELAGON_SOURCE_DIR) + "/examples/demo/demo.json";
  // Bypasses Export because the project comes from the source tree; results still land in the
  // temporary folder.
  const ProgramResult r =
      RunProgram(TESSARY_PATH, {"export", demo, "-o", "out/demo.swf", "--prefs", dir_.File("prefs.ini"), "--quiet",
                                "--web-links"},
                 {}, dir_.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Walk("out/demo.swf"), "");
  const SwfFileInfo swf = ReadSwf(dir_.File("out/demo.swf"));
  EXPECT_EQ(swf.frame_count, 30);
  EXPECT_EQ(swf.Count(43), 2);  // the badge's two markers
}

}  // namespace
}  // namespace pelagon::testing
