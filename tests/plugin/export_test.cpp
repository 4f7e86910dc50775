// One export through the plug-in in the host: frames of the work area, Stop action, flushes,
// cancels, markers, and the settings kept in the preferences.
#include "platform/broker/miv_broker_test.h"
#include "platform/tessary/mod_kel_color.h"
#include "tests/plugin/support/plugin_fixture.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

class ExportTest : public PluginTest {
 protected:
  void Start(double seconds, const std::string& layers = "[]") {
    LoadProject(ProjectJson(seconds, layers));
    ASSERT_EQ(StartPlugin(), 0);
  }
  static moxlyt::UserScript Checks(std::vector<std::pair<const char*, bool>> boxes, bool ok = true) {
    moxlyt::UserScript s;
    for (auto [id, on] : boxes) {
      moxlyt::UserStep step;
      step.kind = moxlyt::UserStep::kSetCheckbox;
      step.identifier = id;
      step.on = on;
      s.steps.push_back(step);
    }
    s.press_ok = ok;
    return s;
  }
};

const std::vector<uint8_t> kStopAction = {0x07, 0x00};

TEST_F(ExportTest, FiveEmptyFramesEndWithAStopBeforeTheLastShowFrame) {
  Start(1.25);
  const tessary::CommandOutcome outcome = RunExport("movie.swf");
  ASSERT_EQ(outcome.result, 0);
  EXPECT_TRUE(outcome.handled);
  const SwfFileInfo swf = ReadSwf(File("movie.swf"));
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.frame_count, 5);
  EXPECT_EQ(swf.length, swf.file_size);
  EXPECT_EQ(swf.Codes(), "9 1 1 1 1 12 1 0");
  EXPECT_EQ(swf.tags[5].body, kStopAction);
  EXPECT_TRUE(Exists("movieR.htm"));
  EXPECT_TRUE(Exists("Plyrix.js"));
}

TEST_F(ExportTest, LoopingMoviesHaveNoStopAndShortWorkAreasNoFrames) {
  Start(1.25);
  ASSERT_EQ(RunExport("loop.swf", Checks({{"loopContinouslyCheck", true}})).result, 0);
  EXPECT_EQ(ReadSwf(File("loop.swf")).Codes(), "9 1 1 1 1 1 0");

  LoadProject(ProjectJson(0.1));
  ASSERT_EQ(RunExport("short.swf", Checks({{"loopContinouslyCheck", false}})).result, 0);
  const SwfFileInfo swf = ReadSwf(File("short.swf"));
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.frame_count, 0);
  EXPECT_EQ(swf.Codes(), "9 0");
}

TEST_F(ExportTest, AColourEngineWithoutSrgbEndsTheExportBeforeAnyFileIsWritten) {
  Start(1);
  const int32_t profiles = MIVBrokerTestLiveProfiles();
  MIVBrokerTestFailProc("CLX_ProfileFromCodeProc2", "", "", 0);
  const tessary::CommandOutcome outcome = RunExport("c.swf");
  MIVBrokerTestClearFailures();
  EXPECT_EQ(outcome.result, QX_ERR_COLOR_ENGINE);
  EXPECT_FALSE(Exists("c.swf"));
  EXPECT_FALSE(Exists("cR.htm"));
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), profiles);
  ASSERT_EQ(RunExport("c.swf").result, 0);  // the next export, with the engine back, works
  EXPECT_TRUE(ReadSwf(File("c.swf")).valid);
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), profiles);
}

TEST_F(ExportTest, PreventImportWritesTheProtectTag) {
  Start(0.25);
  ASSERT_EQ(RunExport("p.swf", Checks({{"preventImportCheck", true}})).result, 0);
  EXPECT_EQ(ReadSwf(File("p.swf")).Count(24), 1);
}

TEST_F(ExportTest, CancelInTheOptionsDialogWritesNothingAndKeepsTheSettings) {
  Start(1);
  WritePrefs("[KRVNPelagon]\nDialog JPEG Quality=9\n");
  const std::string before = Read("prefs.ini");
  const tessary::CommandOutcome outcome = RunExport("c.swf", Checks({{"loopContinouslyCheck", true}}, false));
  EXPECT_EQ(outcome.result, 517);
  EXPECT_FALSE(Exists("c.swf"));
  EXPECT_FALSE(Exists("cR.htm"));
  EXPECT_EQ(Read("prefs.ini"), before);
}

TEST_F(ExportTest, StopDuringTheFrameLoopKeepsTheFramesSoFar) {
  Start(2);  // 8 frames
  tessary::SetCancelAtCheck(6);
  ASSERT_EQ(RunExport("s.swf").result, 0);
  const SwfFileInfo swf = ReadSwf(File("s.swf"));
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.frame_count, 6);
  EXPECT_EQ(swf.Codes(), "9 1 1 1 1 1 12 1 0");
  EXPECT_NE(Read("prefs.ini").find("Dialog Options="), std::string::npos);  // a success: settings written
}

TEST_F(ExportTest, AReportThatCannotBeWrittenFailsTheExport) {
  Start(0.5);
  // The movie reaches the disk first (it is closed first); the report's bytes are refused.
  ASSERT_EQ(RunExport("w.swf").result, 0);
  const size_t movie = Read("w.swf").size();
  tessary::FailWritesAfter(static_cast<int64_t>(movie + Read("Plyrix.js").size()));
  EXPECT_NE(RunExport("w.swf").result, 0);
  tessary::ClearFileFaults();
}

TEST_F(ExportTest, MarkersBecomeLabelsAndWebLinksOfTheirFrame) {
  const std::string layers = R"([
    {"source": "red", "markers": [{"time": 0.5, "comment": "half", "url": "https://example.org/a", "target": ""},
                                  {"time": 0.25, "comment": "second"}]},
    {"source": "red", "video": false, "markers": [{"time": 0, "comment": "hidden"}]}])";
  Start(1, layers);
  ASSERT_EQ(RunExport("m.swf", Checks({{"includeWebLinksCheck", true}})).result, 0);
  const SwfFileInfo swf = ReadSwf(File("m.swf"));
  ASSERT_TRUE(swf.valid);
  // The solid is defined and placed in the first frame and stands still afterwards.
  EXPECT_EQ(swf.Codes(), "9 25 32 26 1 43 1 43 12 1 12 1 0");
  const std::vector<uint8_t> second = {'s', 'e', 'c', 'o', 'n', 'd', 0};
  EXPECT_EQ(swf.tags[5].body, second);
  // GetURL (0x83) with the address and "_blank", then the end of the actions.
  const std::string url = "https://example.org/a";
  std::vector<uint8_t> get_url = {0x83, static_cast<uint8_t>(url.size() + 8), 0};
  get_url.insert(get_url.end(), url.begin(), url.end());
  for (char c : std::string("\0_blank", 8)) get_url.push_back(static_cast<uint8_t>(c));
  get_url.push_back(0);
  EXPECT_EQ(swf.tags[8].body, get_url);

  // Without the option the markers give nothing.
  ASSERT_EQ(RunExport("n.swf", Checks({{"includeWebLinksCheck", false}})).result, 0);
  EXPECT_EQ(ReadSwf(File("n.swf")).Count(43), 0);
}

TEST_F(ExportTest, AudioGivesAStreamHeadAndABlockInEveryFrame) {
  Start(1);
  const tessary::CommandOutcome outcome = RunExport("a.swf", Checks({{"exportAudioCheck", true}}));
  ASSERT_EQ(outcome.result, 0);
  const SwfFileInfo swf = ReadSwf(File("a.swf"));
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.Codes(), "9 18 19 1 19 1 19 1 19 12 1 0");
  // 22050 Hz mono (the defaults): rate code 2, 16-bit, MP3; 22050 / 4 = 5512 samples a frame
  // (0x1588); the default initial latency 0x661.
  EXPECT_EQ(swf.tags[1].body, (std::vector<uint8_t>{0x0A, 0x2A, 0x88, 0x15, 0x61, 0x06}));
}

// A stop before the first frame leaves no movie of no frames: the cancel stands and the folder is
// as it was.
TEST_F(ExportTest, ACancelDuringTheAudioPassWritesNothing) {
  Start(3);
  tessary::SetCancelAtCheck(1);
  const auto before = tessary::testing::FolderContents(dir_.path());
  const tessary::CommandOutcome outcome = RunExport("c.swf", Checks({{"exportAudioCheck", true}}));
  tessary::SetCancelAtCheck(0);
  EXPECT_EQ(outcome.result, 517);
  EXPECT_EQ(tessary::testing::FolderContents(dir_.path()), before);
}

}  // namespace
}  // namespace pelagon::testing
