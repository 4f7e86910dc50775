// Where `tessary render` writes its PNG file: beside the file it replaces, put in place only when
// whole, a failure named with the file and the system's reason; a pipe is written in place once a
// reader comes, and a Ctrl-C while it waits for one ends the command at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/app/support/child_process.h"
#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

namespace fs = std::filesystem;
using tessary::testing::ChildProcess;
using tessary::testing::FolderContents;
using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;
using tessary::testing::WaitFor;

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// The demo's badge, three times its size, in the middle: more than 2 KB of PNG.
void WriteProject(const TempFolder& dir) {
  fs::copy_file(std::string(PELAGON_SOURCE_DIR) + "/examples/demo/assets/badge.png", dir.File("badge.png"));
  dir.Write("p.json", R"({"project": "R", "items": [{"id": "b", "type": "image", "file": "badge.png"},
    {"id": "c", "type": "composition", "name": "C", "width": 200, "height": 200, "frame_rate": 4, "duration": 1,
     "layers": [{"source": "b", "transform": {"position": [100, 100], "scale": [300, 300]}}]}]})");
}

std::vector<std::string> RenderArgs(const std::string& output) {
  return {"render", "p.json", "--frame", "0", "-o", output};
}

TEST(RenderOutput, AFailedWriteLeavesWhatStoodAtTheName) {
  struct Case {
    const char* what;
    std::string output;
    std::function<void(const TempFolder&)> setup;
    std::string limit;  // a shell command run first
    std::string message;
  };
  const Case cases[] = {
      {"a disk that fills up", "f.png", [](const TempFolder&) {}, "ulimit -f 4;",  // blocks of 512 bytes
       "tessary: cannot write \"f.png\": file too large\n"},
      {"a link to a full device", "full.png",
       [](const TempFolder& dir) { fs::create_symlink("/dev/full", dir.File("full.png")); }, "",
       "tessary: cannot write \"full.png\": no space left on device\n"},
      {"a folder at the name", "folder.png", [](const TempFolder& dir) { fs::create_directory(dir.File("folder.png")); },
       "", "tessary: cannot create \"folder.png\": is a directory\n"},
      {"a folder that is not there", "missing/f.png", [](const TempFolder&) {}, "",
       "tessary: cannot create \"missing/f.png\": no such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteProject(dir);
    dir.Write("f.png", "an older frame");
    c.setup(dir);
    const auto before = FolderContents(dir.path());
    std::vector<std::string> args = {"-c", c.limit + " exec \"$0\" \"$@\"", TESSARY_PATH};
    for (const std::string& a : RenderArgs(c.output)) args.push_back(a);
    const ProgramResult r = RunProgram("/bin/sh", args, {}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(FolderContents(dir.path()), before);  // byte for byte, and no part of a new file beside them
  }
  // Without a limit the frame takes the older file's place whole.
  TempFolder dir;
  WriteProject(dir);
  dir.Write("f.png", "an older frame");
  const ProgramResult r = RunProgram(TESSARY_PATH, RenderArgs("f.png"), {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string png = tessary::testing::ReadFile(dir.File("f.png"));
  EXPECT_GT(png.size(), 2048u);
  EXPECT_TRUE(png.starts_with(kPngSignature));
  EXPECT_EQ(FolderContents(dir.path()).size(), 3u);
}

// The command waits at the pipe, as any program does, until a reader comes.
TEST(RenderOutput, APipeTakesTheFrameOnceReadAndCtrlCEndsTheWait) {
  TempFolder dir;
  WriteProject(dir);
  ASSERT_EQ(mkfifo(dir.File("f.png").c_str(), 0600), 0);
  {
    ChildProcess render(TESSARY_PATH, RenderArgs("f.png"), {}, dir.path());
    ASSERT_TRUE(WaitFor([&] { return render.WaitChannel() == "wait_for_partner" || render.Ended(); }));
    const std::string png = tessary::testing::ReadFile(dir.File("f.png"));
    const ProgramResult r = render.Wait();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(png.starts_with(kPngSignature));
  }
  {
    ChildProcess render(TESSARY_PATH, RenderArgs("f.png"), {}, dir.path());
    ASSERT_TRUE(WaitFor([&] { return render.WaitChannel() == "wait_for_partner" || render.Ended(); }));
    render.Signal(SIGINT);
    const ProgramResult r = render.Wait();
    EXPECT_EQ(r.exit_code, 128 + SIGINT);
    EXPECT_EQ(r.err, "tessary: stopped: \"f.png\" was not written\n");
  }
  EXPECT_TRUE(fs::is_fifo(dir.File("f.png")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace pelagon::testing
