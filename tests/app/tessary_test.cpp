// The tessary command with the test plug-in: exit codes, messages, the save and options dialogs
// answered from the command line, settings kept between runs, the hook road.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/support/run_program.h"

namespace tessary::testing {
namespace {

// Each item serves a case. "Main" is the first composition but not the first item, and gives 4 * 1
// = 4 frames. "Other" has a work area shorter than its duration. "a/b" has a slash in its name,
// which cannot serve as a plain file name.
const char kProject[] = R"({
  "project": "Test Project",
  "items": [
    {"id": "red", "type": "solid", "name": "Red Solid", "width": 32, "height": 16, "color": "#ff0000"},
    {"id": "main", "type": "composition", "name": "Main", "width": 64, "height": 48, "frame_rate": 4,
     "duration": 1, "layers": [{"source": "red"}]},
    {"id": "other", "type": "composition", "name": "Other", "width": 64, "height": 48, "frame_rate": 10,
     "duration": 2, "work_area": {"start": 0.5, "duration": 0.5}, "layers": []},
    {"id": "bad", "type": "composition", "name": "a/b", "width": 8, "height": 8, "frame_rate": 1,
     "duration": 1, "layers": []}
  ]
})";

// Each test gets its own folder, so preferences, hook log and movies start out absent, and a file
// found later was written by that test's own runs. Several runs in one test share the preferences
// file.
class TessaryTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("project.json", kProject); }

  // Runs the export inside the test folder, which is why relative names such as project.json and
  // the -o paths land there. The mode variable is passed even when empty, so a value inherited
  // from the surrounding environment cannot change the plug-in's behaviour.
  ProgramResult Run(std::vector<std::string> args, const std::string& mode = "") {
    std::vector<std::string> full = {"export", "project.json", "--plugin", TEST_PLUGIN_PATH, "--prefs", dir_.File("prefs.ini")};
    full.insert(full.end(), args.begin(), args.end());
    return RunProgram(TESSARY_PATH, full,
                      {"TESSARY_TEST_PLUGIN_MODE=" + mode, "TESSARY_TEST_PLUGIN_LOG=" + dir_.File("hooks.log")},
                      dir_.path());
  }

  // A missing file reads as "", so a test that needs a file to be absent asks Exists instead.
  std::string Output(const std::string& name) const { return ReadFile(dir_.File(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_.File(name)); }

  TempFolder dir_;
};

TEST_F(TessaryTest, ExportsTheFirstCompositionUnderItsOwnNameAndRunsEveryHook) {
  const ProgramResult r = Run({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string out = Output("Main.swf");
  // rfind with position 0 can match only at the beginning, so this checks that the movie starts
  // with these lines.
  EXPECT_EQ(out.rfind("FWS\ncomp=Main\n", 0), 0u) << out;
  EXPECT_NE(out.find("frames=4\nwritten=4\n"), std::string::npos) << out;
  // The whole log is compared, so a hook that is skipped, repeated or out of order fails here.
  EXPECT_EQ(Output("hooks.log"), "start\nupdate\ncommand\ndeath\n");
  // Progress goes to stderr as plain lines when stderr is no terminal.
  EXPECT_NE(r.err.find("4/4 Frame 4 of 4 \xE2\x80\x9CMain\xE2\x80\x9D"), std::string::npos) << r.err;
}

TEST_F(TessaryTest, ChoosesTheCompositionAndTheOutputFile) {
  // The folders made/here do not exist beforehand; the run has to create them.
  const ProgramResult r = Run({"--comp", "Other", "-o", "made/here/movie.swf", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Output("made/here/movie.swf").find("comp=Other\n"), std::string::npos);
  // The work area decides the length: 0.5 seconds at 10 frames per second is 5 frames, where the
  // full 2 seconds would give 20.
  EXPECT_NE(Output("made/here/movie.swf").find("frames=5\n"), std::string::npos);
  EXPECT_EQ(r.err, "");  // --quiet: no progress
}

TEST_F(TessaryTest, OptionsReachTheDialogAndAreKeptForTheNextRun) {
  ProgramResult r = Run({"--unsupported", "rasterize", "--jpeg-quality", "7", "--audio", "--sample-rate", "44100",
                         "--channels", "stereo", "--bit-rate", "64", "--loop", "--prevent-import", "--object-names",
                         "--web-links", "--flatten", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The bit rate arrives as 64 * 1024 = 65536. The rate is stored as a position: 44100 is 2,
  // counting from 0 in 11025, 22050, 44100.
  const char kExpected[] = "flags=62\nquality=7\naudio=1\nrate=2\nchannels=1\nbitrate=65536\n";
  EXPECT_NE(Output("Main.swf").find(kExpected), std::string::npos) << Output("Main.swf");
  // Nothing given: the dialog shows what the last run stored.
  r = Run({"-o", "again.swf", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Output("again.swf").find(kExpected), std::string::npos);
  // Given options change only their own controls.
  r = Run({"-o", "third.swf", "--no-loop", "--bit-rate", "auto", "--unsupported", "ignore", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Against the first run, flags go from 62 to 61: the bit worth 2 is cleared and the bit worth 1
  // is set, the joint effect of --no-loop and "ignore". The other bits, 32 + 16 + 8 + 4 = 60, come
  // from the stored settings, as do quality, rate and channels. "auto" is written as bit rate 0.
  EXPECT_NE(Output("third.swf").find("flags=61\nquality=7\naudio=1\nrate=2\nchannels=1\nbitrate=0\n"), std::string::npos)
      << Output("third.swf");
  EXPECT_NE(Output("prefs.ini").find("[KRVNPelagon]\n"), std::string::npos);
}

TEST_F(TessaryTest, CancelInTheOptionsDialogExitsWith3AndKeepsTheSettings) {
  const ProgramResult r = Run({"--cancel", "--jpeg-quality", "2", "--quiet"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_FALSE(Exists("Main.swf"));
  EXPECT_FALSE(Exists("prefs.ini"));  // settings are written back only after a command without error
  // The command hook did run, so the cancel happened inside the command and not before it, and the
  // death hook still followed.
  EXPECT_EQ(Output("hooks.log"), "start\nupdate\ncommand\ndeath\n");
}

TEST_F(TessaryTest, AFailedExportExitsWith1AndShowsThePluginsMessage) {
  const ProgramResult r = Run({"--quiet"}, "fail");
  EXPECT_EQ(r.exit_code, 1);
  // --quiet silences progress only; the plug-in's error message must still reach stderr.
  EXPECT_NE(r.err.find("tessary: the test export failed.\n"), std::string::npos) << r.err;
}

TEST_F(TessaryTest, AFailureWithoutAMessageShowsTheHostErrorCode) {
  const ProgramResult r = Run({"--quiet"}, "fail-silent");
  EXPECT_EQ(r.exit_code, 1);
  // The number and the text are one code: the characters 'g', 'e', 'n' and space are the bytes 67
  // 65 6E 20 in hex, and 0x67656E20 is 1734700576.
  EXPECT_NE(r.err.find("the export failed (error 1734700576 'gen ')"), std::string::npos) << r.err;
}

TEST_F(TessaryTest, APluginThatDoesNotStartExitsWith1) {
  const ProgramResult r = Run({}, "start-fail");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("did not start (error 1)"), std::string::npos) << r.err;
  // The log stops after the first line: neither the update and command hooks nor the death hook
  // may follow a failed start.
  EXPECT_EQ(Output("hooks.log"), "start\n");  // no hook of a failed plug-in runs
}

TEST_F(TessaryTest, BadUsageAndBadProjectsExitWith2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The last two messages begin with "options dialog:" because the dialog's controls turn the
  // value down. 22050 is among the accepted rates, so that refusal comes from --no-audio, which
  // leaves the sample rate control locked.
  const Case cases[] = {
      {{"--jpeg-quality", "11"}, "--jpeg-quality takes a whole number from 0 to 10"},
      {{"--sample-rate", "48000"}, "--sample-rate takes 11025, 22050 or 44100"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--comp", "Nope"}, "no composition is named \"Nope\""},
      {{"--bit-rate", "100", "--audio"}, "options dialog: --bit-rate: \"100 Kbps\" is not offered (offered: Auto, 32 Kbps, 64 Kbps, 128 Kbps)"},
      {{"--sample-rate", "22050", "--no-audio"}, "options dialog: --sample-rate: \"Sample Rate:\" cannot be changed now"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Overwrites the good project, so this must come after the loop, whose cases need a valid one.
  // The item lacks its sizes, and the message locates it by path: /items/0 is the first entry.
  dir_.Write("project.json", R"({"project": "P", "items": [{"id": "c", "type": "composition"}]})");
  const ProgramResult r = Run({});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("project.json: at /items/0: the required key \"width\" is missing"), std::string::npos) << r.err;
}

TEST_F(TessaryTest, ANameThatLeavesTheFolderIsRefusedBeforeThePluginStarts) {
  const ProgramResult r = Run({"--comp", "a/b", "--quiet"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("project.json: the composition \"a/b\" gives the movie no usable file name"), std::string::npos)
      << r.err;
  // Used as it stands, the name would give "a/b.swf", a path into another folder. The missing hook
  // log proves that not even the start hook ran.
  EXPECT_FALSE(Exists("a/b.swf"));
  EXPECT_FALSE(Exists("hooks.log"));
}

// Needs no fixture: help must work in an empty folder, without a project or a plug-in, and goes to
// stdout with exit code 0.
TEST(TessaryCommand, HelpListsEveryOption) {
  TempFolder dir;
  const ProgramResult r = RunProgram(TESSARY_PATH, {"--help"}, {}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  for (const char* option : {"--comp", "-o", "--unsupported", "--jpeg-quality", "--audio", "--no-audio", "--sample-rate",
                             "--channels", "--bit-rate", "--loop", "--no-loop", "--prevent-import", "--object-names",
                             "--web-links", "--flatten", "--cancel", "--prefs", "--plugin", "--quiet"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tessary::testing
