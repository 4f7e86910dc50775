// Loading a plug-in in the host and driving its hooks, in one process: what it registered, the
// localised strings of its resources, and that a command leaves every suite and handle as it
// found them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mox/scripted_user.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/plugin_host.h"
#include "tests/app/support/run_program.h"

namespace tessary {
namespace {

// Tests reach into this by position: items[0] is the solid, items[1] the composition. At 2 frames
// per second for 1 second the composition gives 2 frames, the count the export test looks for.
const char kProject[] = R"({"project": "P", "items": [
  {"id": "s", "type": "solid", "width": 8, "height": 8, "color": "#00ff00"},
  {"id": "c", "type": "composition", "name": "Comp", "width": 8, "height": 8, "frame_rate": 2, "duration": 1,
   "layers": [{"source": "s"}]}]})";

// Wraps each test in a leak check. The host's state is process-wide, so SetUp installs a project,
// preferences file and silent message sink, and TearDown takes them away again for the next test.
class PluginHost : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProject(model::LoadProjectText(kProject, "p.json"));
    SetPreferencesFile(dir_.File("prefs.ini"));
    SetMessageSink([](const std::string&) {});
    ClearMessages();
    // Counted after the project, preferences and sink are in place; TearDown compares before it
    // resets them, so both counts are read under the same setup.
    before_ = CurrentLiveCounts();
  }
  void TearDown() override {
    // Environment variables outlive a test in the same process; left set, they would change the
    // language or mode of the next plug-in loaded.
    unsetenv("TESSARY_LANGUAGE");
    unsetenv("TESSARY_TEST_PLUGIN_MODE");
    moxlyt::ClearScriptedUser();
    // The plug-in is a local of the test body, so it is already destroyed here and whatever is
    // still held was really left behind.
    EXPECT_TRUE(HeldSuites().empty());
    EXPECT_EQ(CurrentLiveCounts(), before_);
    SetMessageSink(nullptr);
    SetPreferencesFile("");
    SetProject(nullptr);
  }
  testing::TempFolder dir_;
  LiveCounts before_;
};

TEST_F(PluginHost, StartInsertsTheCommandAndTheHooksDecideWhenItRuns) {
  auto plugin = LoadedPlugin::Load(TEST_PLUGIN_PATH);
  EXPECT_EQ(plugin->info().name, "Test Plug-in");
  EXPECT_EQ(plugin->info().entry_point, "GPMain_Nox");
  ASSERT_EQ(plugin->Start(), 0);
  const auto commands = MenuCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].name, "Test Export (SWF)...");
  EXPECT_EQ(commands[0].menu, 13);
  EXPECT_EQ(commands[0].position, -1);

  // A footage item is active: the update-menu hook leaves the command disabled.
  SetActiveItem(GetProject()->items[0].get());
  CommandOutcome outcome = RunMenuCommand(commands[0].command);
  EXPECT_TRUE(outcome.known);
  EXPECT_FALSE(outcome.enabled);
  EXPECT_FALSE(outcome.handled);

  // The composition: enabled; the user closes the save dialog, which ends the command quietly.
  SetActiveItem(GetProject()->items[1].get());
  // The first field is the user's cancel, the second the chosen path. Cancelling still counts as
  // handled with result 0, not as an error.
  SetSaveDialogAnswer({true, ""});
  outcome = RunMenuCommand(commands[0].command);
  EXPECT_TRUE(outcome.enabled);
  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.result, 0);
  // The proposed file name follows the active item: "Comp" becomes "Comp.swf".
  EXPECT_EQ(LastSaveDialog(), std::make_pair(std::string("Save File As"), std::string("Comp.swf")));
  // An id that no command was given must come back as not known, rather than run the nearest
  // command.
  EXPECT_FALSE(RunMenuCommand(commands[0].command + 100).known);

  EXPECT_EQ(plugin->Shutdown(), 0);
  EXPECT_TRUE(MenuCommands().empty());
}

TEST_F(PluginHost, TheHostsLanguagePicksTheResourceTexts) {
  // Set before Load so the plug-in sees it from the beginning; the menu name and the dialog title
  // below are then the German texts.
  setenv("TESSARY_LANGUAGE", "1031", 1);
  auto plugin = LoadedPlugin::Load(TEST_PLUGIN_PATH);
  ASSERT_EQ(plugin->Start(), 0);
  EXPECT_EQ(MenuCommands().at(0).name, "Test-Export (SWF)...");
  SetActiveItem(GetProject()->items[1].get());
  SetSaveDialogAnswer({false, dir_.File("out.swf")});
  // An empty script is enough for the export to go through without a person at the options dialog;
  // TearDown clears it.
  moxlyt::SetScriptedUser({});
  const CommandOutcome outcome = RunMenuCommand(MenuCommands().at(0).command);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(LastSaveDialog().first, "Datei speichern unter");
  EXPECT_NE(testing::ReadFile(dir_.File("out.swf")).find("frames=2\nwritten=2\n"), std::string::npos);
  uint32_t type = 0, creator = 0;
  ASSERT_TRUE(RecordedTypeCreator(dir_.File("out.swf"), &type, &creator));
  EXPECT_EQ(type, QX_FOUR_CHAR('S', 'W', 'F', 'L'));
}

TEST_F(PluginHost, AFailedStartLeavesNothingBehind) {
  setenv("TESSARY_TEST_PLUGIN_MODE", "start-fail", 1);
  auto plugin = LoadedPlugin::Load(TEST_PLUGIN_PATH);
  // Start hands back the plug-in's own error code. TearDown then also checks that the failed start
  // released its suites and handles.
  EXPECT_EQ(plugin->Start(), 1);
  EXPECT_TRUE(MenuCommands().empty());
  EXPECT_EQ(plugin->Shutdown(), 0);  // nothing to call: the plug-in shut itself down
}

TEST_F(PluginHost, ModulesThatAreNoGeneralPluginAreRefused) {
  // The folder is fresh, so the file does not exist. ADD_FAILURE catches a Load that returns
  // normally; an exception of another type passes this catch and fails the test too.
  try {
    LoadedPlugin::Load(dir_.File("none.so"));
    ADD_FAILURE();
  } catch (const PluginError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be loaded"), std::string::npos);
  }
}

}  // namespace
}  // namespace tessary
