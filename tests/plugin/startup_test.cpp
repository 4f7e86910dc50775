// Start-up of the plug-in in the host: the command it adds, and the hosts it refuses.
#include "tests/plugin/support/plugin_fixture.h"

#include "platform/tessary/fx_suites.h"
#include "platform/tessary/host_file_formats.h"

namespace pelagon::testing {
namespace {

using StartupTest = PluginTest;

// Matches part of a message, so the host or plug-in may put other words around the text.
bool MessageShown(const std::string& text) {
  for (const auto& m : tessary::Messages())
    if (m.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(StartupTest, AddsItsCommandToTheExportMenu) {
  LoadProject(ProjectJson(1));
  ASSERT_EQ(StartPlugin(), 0);
  EXPECT_EQ(plugin_->info().name, "Pelagon");
  EXPECT_EQ(plugin_->info().category, "General Plugin");
  const auto commands = tessary::MenuCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].name, "Korvane Fyrel (SWF)...");
  EXPECT_EQ(commands[0].menu, 13);
  EXPECT_EQ(commands[0].position, -1);
  EXPECT_TRUE(tessary::Messages().empty());
}

// A refusal is the result 1 together with a message, and it must leave the menu without a command.
TEST_F(StartupTest, RefusesAHostWithoutTheJpegModule) {
  tessary::SetFileFormatModuleInstalled(QX_FOUR_CHAR('J', 'P', 'E', 'G'), false);
  EXPECT_EQ(StartPlugin(), 1);
  EXPECT_TRUE(MessageShown("JPEG File Format module is required.")) << ::testing::PrintToString(tessary::Messages());
  EXPECT_TRUE(tessary::MenuCommands().empty());
}

// Unlike the JPEG module, this suite is optional at start-up: the result is 0, only the menu entry
// is missing.
TEST_F(StartupTest, StartsWithoutAMenuCommandWhenTheHostHasNoCommandSuite) {
  tessary::SetSuiteEnabled(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION, false);
  EXPECT_EQ(StartPlugin(), 0);
  EXPECT_TRUE(tessary::MenuCommands().empty());
  EXPECT_EQ(plugin_->Shutdown(), 0);  // the death hook was registered and runs
}

TEST_F(StartupTest, AMissingSuiteAtCommandTimeIsReportedAndEverythingReleased) {
  LoadProject(ProjectJson(1));
  for (const char* suite : {QXGP_TEXT_LAYER_SUITE, EF_QX_ADV_APP_SUITE}) {
    SCOPED_TRACE(suite);
    ASSERT_EQ(StartPlugin(), 0);
    tessary::ClearMessages();
    // Switched off only after a successful start, so the failure arises when the command runs. The
    // messages were cleared just before, so the text found below belongs to this round.
    tessary::SetSuiteEnabled(suite, 1, false);
    const tessary::CommandOutcome outcome = RunExport("x.swf");
    EXPECT_EQ(outcome.result, 13);
    EXPECT_TRUE(MessageShown("Unable to load a required suite."));
    EXPECT_FALSE(Exists("x.swf"));
    // Suites acquired before the missing one was reached must have been given back.
    EXPECT_TRUE(tessary::HeldSuites().empty());
    // The next round needs a full set of suites and a fresh plug-in instance, hence the shutdown
    // and reset that follow.
    tessary::EnableAllSuites();
    plugin_->Shutdown();
    plugin_.reset();
  }
}

}  // namespace
}  // namespace pelagon::testing
