// `tessary export` told to stop, or stopped by what it cannot write: a signal acts as Ctrl-C does,
// a second one ends the program at once, a write beyond the file size limit or into a pipe is a
// failure, a settings file that cannot be kept is said as such. In every case nothing is left
// beside the files that were there: no part of a movie, no temporary JPEG file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/support/child_process.h"
#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

namespace fs = std::filesystem;
using tessary::testing::ChildProcess;
using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;
using tessary::testing::WaitFor;

// A red solid in a composition of `frames` frames at 4 per second, `size` pixels a side; a 3-D
// layer with --unsupported rasterize makes every frame a JPEG bitmap rendered by the host.
std::string Project(int frames, const std::string& background = "#102030", int size = 64, bool three_d = false) {
  return R"({"project": "E2E", "items": [
    {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "Clip", "width": )" + std::to_string(size) + R"(, "height": )" +
         std::to_string(size) + R"(, "frame_rate": 4, "duration": )" + std::to_string(frames / 4.0) +
         R"(, "background": ")" + background + R"(", "layers": [{"source": "red", "3d": )" +
         (three_d ? "true" : "false") + "}]}]}";
}

// Every entry of a folder, as FolderContents has it, but a pipe is named, never read.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    if (e.is_symlink()) contents[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_fifo()) contents[name] = "(a pipe)";
    else if (e.is_directory()) contents[name + "/"] = "";
    else contents[name] = tessary::testing::ReadFile(e.path().string());
  }
  return contents;
}

class StoppedExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("p.json", Project(8));
    dir_.Write("before.json", Project(4, "#405060"));
  }
  std::vector<std::string> Args(const std::string& project = "p.json", std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"export", project, "-o", "out/clip.swf", "--prefs", dir_.File("prefs.ini"), "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  ProgramResult Export(std::vector<std::string> env = {}, std::vector<std::string> more = {}) {
    return RunProgram(TESSARY_PATH, Args("p.json", std::move(more)), env, dir_.path());
  }
  // An earlier export, of another background, whose files must survive what follows.
  std::map<std::string, std::string> ExportBefore() {
    fs::remove_all(dir_.File("out"));
    EXPECT_EQ(RunProgram(TESSARY_PATH, Args("before.json"), {}, dir_.path()).exit_code, 0);
    return Out();
  }
  std::map<std::string, std::string> Out() const { return Contents(dir_.File("out")); }
  tessary::testing::TempFolder dir_;
};

TEST_F(StoppedExport, AHangUpATerminateAndABrokenPipeStopItAsCtrlCDoes) {
  for (const char* signal : {"TERM", "HUP", "PIPE"}) {
    SCOPED_TRACE(signal);
    ExportBefore();
    const ProgramResult r = Export({std::string("TESSARY_TEST_INTERRUPT_AT_CHECK=3:") + signal});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.err, "tessary: the export was stopped at frame 3 of 8: \"out/clip.swf\" holds the first 3 of the 8 "
                     "frames\n");
    EXPECT_EQ(ReadSwf(dir_.File("out/clip.swf")).frame_count, 3);
    const auto out = Out();
    EXPECT_EQ(out.size(), 3u);  // the movie, its report and the script, and nothing beside them
    EXPECT_TRUE(out.at("clipR.htm").ends_with("</HTML>\r\n"));
  }
}

TEST_F(StoppedExport, ASecondSignalEndsItAtOnceAndLeavesTheFolderAsItWas) {
  const auto before = ExportBefore();
  const ProgramResult r = Export({"TESSARY_TEST_INTERRUPT_AT_CHECK=3:INT,TERM"});
  EXPECT_EQ(r.exit_code, 128 + SIGTERM);
  EXPECT_EQ(r.err, "tessary: stopped at once: the files being written were removed, and those at their names are as "
                   "they were\n");
  EXPECT_EQ(Out(), before);
}

// The plug-in's temporary JPEG file stands beside the movie while the host renders a frame into
// it: the export is caught there, frozen, and given Ctrl-C and a request to terminate together.
TEST_F(StoppedExport, EndedAtOnceWhileAFrameIsRasterisedItLeavesNoTemporaryJpeg) {
  dir_.Write("big.json", Project(400, "#102030", 1600, true));
  const auto before = ExportBefore();
  auto jpeg_there = [&] {
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.File("out")))
      if (e.path().filename().string().starts_with("QX_swf")) return true;
    return false;
  };
  ChildProcess exporter(TESSARY_PATH, Args("big.json", {"--unsupported", "rasterize"}), {}, dir_.path());
  bool caught = false;
  while (!caught) {
    ASSERT_TRUE(WaitFor([&] { return jpeg_there() || exporter.Ended(); }));
    ASSERT_TRUE(exporter.Stop());
    caught = jpeg_there();
    if (!caught) exporter.Signal(SIGCONT);  // between two frames: on to the next
  }
  exporter.Signal(SIGINT);
  exporter.Signal(SIGTERM);
  exporter.Signal(SIGCONT);
  const ProgramResult r = exporter.Wait();
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  EXPECT_EQ(Out(), before);
}

TEST_F(StoppedExport, ACtrlCWhileTheProjectLoadsStopsItBeforeAnythingRuns) {
  const auto before = ExportBefore();
  // The project comes through a pipe: the command is caught reading it.
  fs::remove(dir_.File("p.json"));
  ASSERT_EQ(mkfifo(dir_.File("p.json").c_str(), 0600), 0);
  ChildProcess exporter(TESSARY_PATH, Args(), {}, dir_.path());
  int fd = -1;
  ASSERT_TRUE(WaitFor([&] { return (fd = open(dir_.File("p.json").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  exporter.Signal(SIGINT);
  const std::string text = Project(8);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  const ProgramResult r = exporter.Wait();
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "tessary: the export was stopped while the project was loaded, before anything was exported: no "
                   "file was written\n");
  EXPECT_EQ(Out(), before);
}

TEST_F(StoppedExport, WritesBeyondTheFileSizeLimitFailAndLeaveWhatWasThere) {
  const auto before = ExportBefore();
  // 12 blocks of 512 bytes: the movie with its sound is larger, the report and the script are not.
  const ProgramResult r = RunProgram("/bin/sh", [&] {
    std::vector<std::string> args = {"-c", "ulimit -f 12; exec \"$0\" \"$@\"", TESSARY_PATH};
    for (const std::string& a : Args("p.json", {"--audio"})) args.push_back(a);
    return args;
  }(), {}, dir_.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tessary: cannot write \"out/clip.swf\": file too large\n");
  EXPECT_EQ(Out(), before);
}

TEST_F(StoppedExport, APipeAtTheNameOfAFileToWriteIsRefusedAtOnce) {
  for (const char* name : {"clip.swf", "clipR.htm"}) {
    SCOPED_TRACE(name);
    ExportBefore();
    fs::remove(dir_.File(std::string("out/") + name));
    ASSERT_EQ(mkfifo(dir_.File(std::string("out/") + name).c_str(), 0600), 0);
    const auto before = Out();
    const ProgramResult r = Export();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string("tessary: cannot create \"out/") + name + "\": is a pipe, not a file\n");
    EXPECT_EQ(Out(), before);
  }
  // The page can do without its player script: the export goes on, and says what it left out.
  ExportBefore();
  fs::remove(dir_.File("out/Plyrix.js"));
  ASSERT_EQ(mkfifo(dir_.File("out/Plyrix.js").c_str(), 0600), 0);
  const ProgramResult r = Export();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "tessary: warning: cannot create \"out/Plyrix.js\": is a pipe, not a file\n");
  EXPECT_EQ(ReadSwf(dir_.File("out/clip.swf")).frame_count, 8);
  EXPECT_EQ(Out().at("Plyrix.js"), "(a pipe)");
}

TEST_F(StoppedExport, SettingsThatCannotBeKeptAreAWarningAfterAWholeMovie) {
  fs::create_directory(dir_.File("prefs"));
  fs::create_symlink("/dev/full", dir_.File("prefs/full.ini"));
  const struct {
    std::string prefs, reason;
  } cases[] = {{"/proc/version/p.ini", "not a directory"}, {dir_.File("prefs/full.ini"), "no space left on device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefs);
    fs::remove_all(dir_.File("out"));
    const ProgramResult r =
        RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "out/clip.swf", "--prefs", c.prefs, "--quiet"}, {}, dir_.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "tessary: warning: \"out/clip.swf\" was written, but the settings were not saved: cannot write \"" +
                         c.prefs + "\": " + c.reason + "\n");
    EXPECT_EQ(ReadSwf(dir_.File("out/clip.swf")).frame_count, 8);
    EXPECT_EQ(Out().size(), 3u);
  }
  EXPECT_EQ(Contents(dir_.File("prefs")).size(), 1u);  // the link alone
}

}  // namespace
}  // namespace pelagon::testing
