#include "tests/plugin/support/plugin_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/tessary/host_file_formats.h"
#include "platform/tessary/model/loader.h"

namespace pelagon::testing {

// The name and the layers are pasted in as they are, so they must already be valid inside JSON.
// Only the work area follows `seconds`: 1.5 makes it 6 frames at 4 per second, while the
// composition stays 10 seconds long.
std::string ProjectJson(double seconds, const std::string& layers, const std::string& name) {
  return R"({"project": "Test <Project>", "items": [
    {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": ")" + name + R"(", "width": 64, "height": 48, "frame_rate": 4,
     "duration": 10, "work_area": {"start": 0, "duration": )" + std::to_string(seconds) + R"(}, "layers": )" + layers +
         "}]}";
}

void PluginTest::SetUp() {
  cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
  tessary::SetPreferencesFile(dir_.File("prefs.ini"));
  tessary::SetMessageSink([](const std::string&) {});
  tessary::ClearMessages();
  tessary::SetWarningSink([](const std::string&) {});
  tessary::ClearWarnings();
  tessary::EnableAllSuites();
  tessary::SetFileFormatModuleInstalled(QX_FOUR_CHAR('J', 'P', 'E', 'G'), true);
  tessary::FixClock(3'850'000'000u, 1000);
  // Taken last, so whatever the lines above create belongs to the baseline.
  before_ = tessary::CurrentLiveCounts();
}

void PluginTest::TearDown() {
  // The plug-in has to let go of its suites and objects before the checks below; it is null when
  // the test never started it.
  if (plugin_) {
    plugin_->Shutdown();
    plugin_.reset();
  }
  moxlyt::ClearScriptedUser();
  tessary::SetCancelAtCheck(0);
  tessary::ClearUserAbort();
  tessary::ClearFileFaults();
  tessary::EnableAllSuites();
  tessary::SetFileFormatModuleInstalled(QX_FOUR_CHAR('J', 'P', 'E', 'G'), true);
  EXPECT_TRUE(tessary::HeldSuites().empty());
  EXPECT_EQ(tessary::CurrentLiveCounts(), before_);
  tessary::UnfixClock();
  tessary::SetMessageSink(nullptr);
  tessary::SetWarningSink(nullptr);
  tessary::SetPreferencesFile("");
  tessary::SetProject(nullptr);
  // The folder object is destroyed only after TearDown, so the process has left the folder by
  // then.
  std::filesystem::current_path(cwd_);
}

void PluginTest::LoadProject(const std::string& json) {
  tessary::SetProject(tessary::model::LoadProjectText(json, dir_.File("p.json")));
  tessary::SetActiveItem(tessary::GetProject()->FindComposition(""));
}

QXErr PluginTest::StartPlugin() {
  plugin_ = tessary::LoadedPlugin::Load(PELAGON_PLUGIN_PATH);
  return plugin_->Start();
}

moxlyt::UserScript PluginTest::OkUser() { return moxlyt::UserScript{}; }

tessary::CommandOutcome PluginTest::RunExport(const std::string& output, const moxlyt::UserScript& user) {
  // Both answers are set before the command runs, because it asks for them while running.
  tessary::SetSaveDialogAnswer({false, output});
  moxlyt::SetScriptedUser(user);
  for (const auto& c : tessary::MenuCommands())
    if (c.plugin == plugin_->id()) return tessary::RunMenuCommand(c.command);
  ADD_FAILURE() << "the plug-in added no command";
  return {};
}

std::string PluginTest::Read(const std::string& name) const { return tessary::testing::ReadFile(dir_.File(name)); }

bool PluginTest::Exists(const std::string& name) const { return std::filesystem::exists(dir_.File(name)); }

void PluginTest::WritePrefs(const std::string& text) const {
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the host is given the path.
  std::ofstream(dir_.File("prefs.ini")) << text;
  tessary::SetPreferencesFile(dir_.File("prefs.ini"));
}

}  // namespace pelagon::testing
