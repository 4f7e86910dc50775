// Where mp3enc reads and writes: it reads a WAV file from a pipe as from a file; it writes a new
// file beside the old one, put in place only when whole, so that a failed run leaves whatever
// stood at the output path (a file, a link, a device) as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mp3/support/command_line.h"

namespace {

namespace fs = std::filesystem;

using Folder = mp3::test::TempFolder;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry of the folder: a file's bytes, a link's target.
std::map<std::string, std::string> Entries(const Folder& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(folder.path))
    entries[e.path().filename().string()] =
        e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : Read(e.path().string());
  return entries;
}

// Two seconds of a 440 Hz tone, 22050 Hz mono: some 32 KB of MP3 at 128 kbit/s.
void WriteWav(const std::string& path) {
  std::vector<int16_t> pcm(44100);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / 22050));
  mp3::test::write_wav16(path, 22050, 1, pcm);
}

// Runs a shell command line; its stderr and exit status.
std::string Shell(const std::string& line) {
  return mp3::test::command_output(line + " 2>&1 >/dev/null; echo exit=$?");
}

TEST(Mp3encOutput, AFailedWriteLeavesWhatStoodAtThePath) {
  const std::string mp3enc = MP3ENC_PATH;
  struct Case {
    const char* name;
    const char* setup;    // shell commands run in the folder before mp3enc
    const char* limits;   // shell commands that limit mp3enc
    const char* message;  // what mp3enc says
  };
  const Case cases[] = {
      // As root, unlinking the path would remove the device itself: a link to it shows the same.
      {"a link to a full device", "ln -s /dev/full out.mp3", "", "cannot write out.mp3: no space left on device"},
      // The size limit's signal is left as the shell has it: mp3enc takes the refused write as a failure.
      {"an older file on a disk that fills up", "printf 'older sound' > out.mp3", "ulimit -f 8;",
       "cannot write out.mp3: file too large"},
      {"a folder", "mkdir out.mp3", "", "cannot create out.mp3: is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder("mp3enc-out");
    ASSERT_FALSE(folder.path.empty());
    WriteWav(folder.File("in.wav"));
    ASSERT_EQ(std::system(("cd " + folder.path + " && " + c.setup).c_str()), 0);
    const auto before = Entries(folder);
    const std::string said = Shell("cd " + folder.path + " && " + c.limits + " " + mp3enc + " in.wav out.mp3");
    EXPECT_NE(said.find(std::string("mp3enc: ") + c.message + "\nexit=1"), std::string::npos) << said;
    EXPECT_EQ(Entries(folder), before);
  }
}

TEST(Mp3encOutput, ALinkStaysALinkAndItsFileGetsTheWholeSound) {
  const std::string mp3enc = MP3ENC_PATH;
  Folder folder("mp3enc-out");
  WriteWav(folder.File("in.wav"));
  std::ofstream(folder.File("sound.mp3")) << "older sound";
  fs::create_symlink("sound.mp3", folder.File("out.mp3"));
  EXPECT_EQ(Shell("cd " + folder.path + " && " + mp3enc + " in.wav out.mp3"), "exit=0\n");
  EXPECT_TRUE(fs::is_symlink(folder.File("out.mp3")));
  EXPECT_EQ(Shell("ffmpeg -v error -i " + folder.File("sound.mp3") + " -f f32le -"), "exit=0\n");
  EXPECT_EQ(Entries(folder).size(), 3u);  // in.wav, the link and its file: nothing left beside them
}

// A pipe has no size to check chunks against, and a writer that streams into one cannot know its
// samples' length (ffmpeg writes 0xFFFFFFFF, and a LIST chunk before the data): the stream from a
// pipe, or from a file saved from one, is the same, byte for byte, as from the file itself.
TEST(Mp3encInput, AWavFromAPipeGivesTheSameStreamAsFromTheFile) {
  const std::string mp3enc = MP3ENC_PATH;
  Folder folder("mp3enc-in");
  ASSERT_FALSE(folder.path.empty());
  WriteWav(folder.File("in.wav"));
  const std::string in = "cd " + folder.path + " && ";
  ASSERT_EQ(Shell(in + mp3enc + " in.wav file.mp3"), "exit=0\n");
  const std::string expected = Read(folder.File("file.mp3"));
  ASSERT_GT(expected.size(), 10000u);
  const std::string streamed = "ffmpeg -v error -i in.wav -c copy -f wav -";
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"the file through cat", "cat in.wav | " + mp3enc + " /dev/stdin out.mp3"},
      {"the file as ffmpeg streams it", streamed + " | " + mp3enc + " /dev/stdin out.mp3"},
      {"a file saved from ffmpeg's stream", streamed + " > saved.wav && " + mp3enc + " saved.wav out.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shell(in + c.line), "exit=0\n");
    EXPECT_TRUE(Read(folder.File("out.mp3")) == expected) << Read(folder.File("out.mp3")).size();
    fs::remove(folder.File("out.mp3"));
  }
  // A pipe that ends before the data chunk it announced is cut short: nothing is written.
  EXPECT_EQ(Shell(in + "head -c 20000 in.wav | " + mp3enc + " /dev/stdin cut.mp3"),
            "mp3enc: cannot read the samples of /dev/stdin: the input ends before its data chunk does\nexit=1\n");
  EXPECT_FALSE(fs::exists(folder.File("cut.mp3")));
}

}  // namespace
