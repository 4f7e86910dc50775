// mp3enc told to stop while it writes (Ctrl-C, a hang-up, a request to terminate): it ends at once
// as the signal would, says so, and leaves no part of its file beside what stood at the name; a
// pipe whose reader has gone is a write that failed.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/support/child_process.h"
#include "tests/mp3/support/command_line.h"

namespace {

namespace fs = std::filesystem;
using tessary::testing::ChildProcess;
using tessary::testing::ProgramResult;
using tessary::testing::TempFolder;
using tessary::testing::WaitFor;

// A minute of a tone, 22050 Hz mono: long enough to be caught while it is encoded.
void WriteLongWav(const std::string& path) {
  std::vector<int16_t> pcm(22050 * 60);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / 22050));
  mp3::test::write_wav16(path, 22050, 1, pcm);
}

bool HasPartFile(const std::string& folder) {
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().filename().string().ends_with(".part")) return true;
  return false;
}

std::map<std::string, std::string> Entries(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    entries[e.path().filename().string()] = tessary::testing::ReadFile(e.path().string());
  return entries;
}

TEST(Mp3encSignals, AStopWhileWritingLeavesWhatStoodAtThePath) {
  TempFolder dir;
  WriteLongWav(dir.File("in.wav"));
  dir.Write("out.mp3", "older sound");
  const auto before = Entries(dir.path());
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Caught with its new file begun: stopped there, so that the signal comes before the end.
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      ChildProcess encoder(MP3ENC_PATH, {"in.wav", "out.mp3"}, {}, dir.path());
      if (!WaitFor([&] { return HasPartFile(dir.path()) || encoder.Ended(); })) break;
      if (!encoder.Stop() || !HasPartFile(dir.path())) {
        encoder.Signal(SIGCONT);
        encoder.Wait();
        dir.Write("out.mp3", "older sound");  // it ended first and replaced it: once more
        continue;
      }
      caught = true;
      encoder.Signal(signal);
      encoder.Signal(SIGCONT);
      const ProgramResult r = encoder.Wait();
      EXPECT_EQ(r.exit_code, 128 + signal);
      EXPECT_EQ(r.err, "mp3enc: stopped: out.mp3 was not written\n");
    }
    ASSERT_TRUE(caught);
    EXPECT_EQ(Entries(dir.path()), before);  // the older file, and no part of the new one
  }
}

TEST(Mp3encSignals, APipeWhoseReaderHasGoneIsAFailedWrite) {
  TempFolder dir;
  WriteLongWav(dir.File("in.wav"));
  // head takes one byte and goes; the rest of the minute's sound finds no reader.
  const std::string said = mp3::test::command_output("cd " + dir.path() + " && { " + MP3ENC_PATH +
                                                     " in.wav /dev/stdout 2>err; echo exit=$? > status; } | head -c 1 "
                                                     ">/dev/null; cat err status");
  EXPECT_EQ(said, "mp3enc: cannot write /dev/stdout: broken pipe\nexit=1\n");
}

}  // namespace
