// `tessary export` when it cannot finish: a failed write, a stop, footage that cannot be read, a
// composition with nothing to export. Whatever stood at the output path stays as it was unless the
// export succeeds, and the command says what happened and never exits 0 for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

namespace fs = std::filesystem;
using tessary::testing::FolderContents;
using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

// A red solid in a composition of `frames` frames at 4 per second, over `background`.
std::string Project(int frames, const std::string& background = "#102030", const std::string& layers = "") {
  return R"({"project": "E2E", "items": [
    {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4,
     "duration": )" + std::to_string(frames / 4.0) + R"(, "background": ")" + background + R"(", "layers": [
       {"source": "red"})" + layers + "]}]}";
}

class FailedExport : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("p.json", Project(8)); }
  ProgramResult Export(std::vector<std::string> env = {}, std::vector<std::string> options = {},
                       const std::string& project = "p.json") {
    std::vector<std::string> args = {"export", project, "-o", "out/clip.swf", "--prefs", dir_.File("prefs.ini"), "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(TESSARY_PATH, args, env, dir_.path());
  }
  std::string Walk(const std::string& name) {
    const ProgramResult r =
        RunProgram(PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir_.File(name)}, {},
                   dir_.path());
    return r.exit_code == 0 ? "" : r.out + r.err;
  }
  std::map<std::string, std::string> Out() const { return FolderContents(dir_.File("out")); }
  tessary::testing::TempFolder dir_;
};

TEST_F(FailedExport, AFailedWriteLeavesTheMovieReportAndScriptThatWereThere) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    const char* replace;  // a file of the earlier export made into a link to the full device
    bool folder;          // the movie's name taken by a folder
    std::string message;
  };
  const Case cases[] = {
      {"a disk that fills up", {"TESSARY_TEST_FAIL_WRITES_AFTER=200"}, nullptr, false,
       "tessary: cannot write \"out/clip.swf\": no space left on device\n"},
      {"the movie on a full device", {}, "clip.swf", false,
       "tessary: cannot write \"out/clip.swf\": no space left on device\n"},
      {"the report on a full device", {}, "clipR.htm", false,
       "tessary: cannot write \"out/clipR.htm\": no space left on device\n"},
      {"a folder at the movie's name", {}, nullptr, true, "tessary: cannot create \"out/clip.swf\": is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.File("out"));
    // The earlier export, of another background, is what must survive.
    dir_.Write("before.json", Project(4, "#405060"));
    ASSERT_EQ(Export({}, {}, "before.json").exit_code, 0);
    if (c.replace) {
      fs::remove(dir_.File(std::string("out/") + c.replace));
      fs::create_symlink("/dev/full", dir_.File(std::string("out/") + c.replace));
    }
    if (c.folder) {
      fs::remove(dir_.File("out/clip.swf"));
      fs::create_directory(dir_.File("out/clip.swf"));
    }
    const auto before = Out();
    const ProgramResult r = Export(c.env);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;  // the reason, not a code
    EXPECT_EQ(Out(), before);  // byte for byte, and no temporary file left beside them
  }
}

TEST_F(FailedExport, TwoExportsAtOnceToOnePathLeaveOneWholeMovie) {
  // Long enough for the two to overlap; each writes its own frame count.
  dir_.Write("a.json", Project(600, "#ff0000"));
  dir_.Write("b.json", Project(400, "#0000ff"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ProgramResult a, b;
    std::thread other([&] { b = Export({}, {}, "b.json"); });
    a = Export({}, {}, "a.json");
    other.join();
    EXPECT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(b.exit_code, 0) << b.err;
    EXPECT_EQ(Walk("out/clip.swf"), "");
    const SwfFileInfo swf = ReadSwf(dir_.File("out/clip.swf"));
    EXPECT_TRUE(swf.frame_count == 600 || swf.frame_count == 400) << swf.frame_count;
    const auto out = Out();
    EXPECT_EQ(out.size(), 3u);  // the movie, its report and the script: nothing half written beside them
    EXPECT_TRUE(out.at("clipR.htm").ends_with("</HTML>\r\n"));
  }
}

TEST_F(FailedExport, ACtrlCInTheFrameLoopKeepsTheFramesSoFarAndExitsWith3) {
  // The host stand-in sends itself SIGINT at the third look at the Stop button: during frame 3.
  const ProgramResult r = Export({"TESSARY_TEST_INTERRUPT_AT_CHECK=3"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("tessary: the export was stopped at frame 3 of 8: \"out/clip.swf\" holds the first 3 of the 8 "
                       "frames\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Walk("out/clip.swf"), "");
  EXPECT_EQ(ReadSwf(dir_.File("out/clip.swf")).frame_count, 3);
  EXPECT_TRUE(fs::exists(dir_.File("out/clipR.htm")));
}

TEST_F(FailedExport, ACtrlCWhileTheSoundIsEncodedLeavesNoMovie) {
  ASSERT_EQ(Export().exit_code, 0);
  const auto before = Out();
  // The first look at the Stop button comes after the first second of sound.
  ProgramResult r = Export({"TESSARY_TEST_INTERRUPT_AT_CHECK=1"}, {"--audio"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("tessary: the export was stopped while the sound was encoded, before the first frame: no movie "
                       "was written, and \"out/clip.swf\" is as it was\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Out(), before);
  // Into an empty folder: nothing at all.
  fs::remove_all(dir_.File("out"));
  fs::create_directory(dir_.File("out"));
  r = Export({"TESSARY_TEST_INTERRUPT_AT_CHECK=1"}, {"--audio"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(Out().empty());
}

TEST_F(FailedExport, FootageThatCannotBeReadFailsTheExportAndNamesTheFile) {
  // A PNG file cut after its header: the size is known, the pixels are not.
  const std::string png = tessary::testing::ReadFile(std::string(PELAGON_SOURCE_DIR) + "/examples/demo/assets/badge.png");
  ASSERT_GT(png.size(), 100u);
  dir_.Write("cut.png", png.substr(0, 60));
  dir_.Write("p.json", R"({"project": "E2E", "items": [
    {"id": "img", "type": "image", "name": "Pic", "file": "cut.png"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4,
     "duration": 1, "layers": [{"source": "img"}]}]})");
  const ProgramResult r = Export();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("The footage file \"cut.png\" cannot be read"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_.File("out/clip.swf")));
  EXPECT_TRUE(Out().empty());
}

TEST_F(FailedExport, NothingToExportOrRenderIsRefused) {
  dir_.Write("tiny.json", R"({"project": "E2E", "items": [
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4,
     "duration": "1/4294967295", "layers": []}]})");
  ProgramResult r = Export({}, {}, "tiny.json");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("tiny.json: the work area of the composition \"Clip\" holds no whole frame"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_.File("out/clip.swf")));

  // Eight frames: 0 to 7.
  r = RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", "8", "-o", "f.png"}, {}, dir_.path());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("tessary: frame 8 lies past the last frame of the composition \"Clip\" (frames 0 to 7)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_.File("f.png")));
  r = RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", "7", "-o", "f.png"}, {}, dir_.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace pelagon::testing
