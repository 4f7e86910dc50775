#include "app/export_run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/comp_frames.h"
#include "app/dialog_answers.h"
#include "app/export_account.h"
#include "app/progress_display.h"
#include "platform/mox/scripted_user.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_z.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/plugin_host.h"

namespace tessary::app {
namespace {

namespace fs = std::filesystem;

void Say(const std::string& text) { std::fprintf(stderr, "tessary: %s\n", text.c_str()); }

// Host errors are four-character codes; show them as the host's documentation writes them.
std::string ErrorText(QXErr e) {
  const uint32_t u = static_cast<uint32_t>(e);
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((u >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return std::to_string(e);
    code += c;
  }
  return std::to_string(e) + " '" + code + "'";
}

std::string DefaultPluginPath(const std::string& program_path) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(program_path, ec);
  return (self.parent_path() / ".." / "lib" / "libpelagon.so").lexically_normal().string();
}

// The export menu's command that the plug-in added.
std::optional<MenuCommand> ExportCommand(QXGP_PluginID plugin) {
  for (const auto& c : MenuCommands())
    if (c.plugin == plugin && c.menu == QXGP_Menu_EXPORT) return c;
  return std::nullopt;
}

}  // namespace

int RunExport(const ExportOptions& options, const std::string& program_path) {
  // The project first: a bad file is the user's to mend, and nothing has been started yet.
  std::unique_ptr<model::Project> project;
  try {
    project = model::LoadProjectFile(options.project);
  } catch (const model::LoadError& e) {
    Say(e.what());
    return kExitUsage;
  }
  const model::Item* comp = project->FindComposition(options.comp);
  if (!comp) {
    Say(options.comp.empty() ? options.project + ": the project has no composition"
                             : options.project + ": no composition is named \"" + options.comp + "\"");
    return kExitUsage;
  }
  // An export of no frame would be an empty movie that looks like a success.
  const std::optional<Z_Time> frame = FrameDuration(*comp->comp);
  if (!frame) {
    Say(options.project + ": the composition \"" + comp->name + "\" has a frame rate the host cannot time");
    return kExitUsage;
  }
  if (WorkAreaFrames(*comp->comp, *frame) == 0) {
    char span[96];
    std::snprintf(span, sizeof span, "%.9g s at %.9g frames per second", Z_TimeToSeconds(&comp->comp->work_duration),
                  comp->comp->frame_rate);
    Say(options.project + ": the work area of the composition \"" + comp->name + "\" holds no whole frame (" + span +
        "): there is nothing to export; lengthen the work area");
    return kExitUsage;
  }
  try {
    SetPreferencesFile(options.prefs.empty() ? DefaultPreferencesFile() : options.prefs);
  } catch (const std::runtime_error& e) {
    Say(e.what());
    return kExitUsage;
  }
  // A stop asked for before the plug-in runs is not left for it to find at its first look.
  if (UserAbortRequested()) {
    Say(StoppedBeforeExportText("while the project was loaded"));
    return kExitCancelled;
  }
  SetProject(std::move(project));
  SetActiveItem(comp);

  if (!options.output.empty()) {
    const fs::path folder = fs::path(options.output).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec) {
        Say("the folder \"" + folder.string() + "\" cannot be made: " + ec.message());
        return kExitFailed;
      }
    }
  }
  SetSaveDialogAnswer({false, options.output});
  moxlyt::SetScriptedUser(DialogAnswers(options));

  // Quiet or not, the display keeps what it showed last, for the account of a stopped export.
  ProgressDisplay display(options.quiet                ? ProgressDisplay::Mode::kQuiet
                          : isatty(STDERR_FILENO) != 0 ? ProgressDisplay::Mode::kBar
                                                       : ProgressDisplay::Mode::kLines,
                          stderr);
  SetProgressSink(&display);

  const std::string plugin_path = options.plugin.empty() ? DefaultPluginPath(program_path) : options.plugin;
  std::unique_ptr<LoadedPlugin> plugin;
  try {
    plugin = LoadedPlugin::Load(plugin_path);
  } catch (const PluginError& e) {
    Say(e.what());
    return kExitFailed;
  }
  if (const QXErr err = plugin->Start()) {
    Say("the plug-in \"" + plugin->info().name + "\" did not start (error " + std::to_string(err) + ")");
    return kExitFailed;
  }
  const std::optional<MenuCommand> command = ExportCommand(plugin->id());
  if (!command) {
    Say("the plug-in \"" + plugin->info().name + "\" added no command to the export menu");
    return kExitFailed;
  }
  if (UserAbortRequested()) {
    plugin->Shutdown();
    Say(StoppedBeforeExportText("while the plug-in was started"));
    return kExitCancelled;
  }
  const size_t messages_before = Messages().size();
  ClearFileFailures();
  ClearSettingsFailure();
  const CommandOutcome outcome = RunMenuCommand(command->command);
  const bool shown = Messages().size() > messages_before;
  const QXErr death = plugin->Shutdown();
  plugin.reset();
  SetProgressSink(nullptr);

  if (!moxlyt::ScriptedUserProblems().empty()) {
    for (const auto& p : moxlyt::ScriptedUserProblems()) Say("options dialog: " + p);
    return kExitUsage;
  }
  if (!outcome.enabled) {
    Say("the command \"" + command->name + "\" is not available for the composition \"" + comp->name + "\"");
    return kExitFailed;
  }
  const std::string movie = options.output.empty() ? LastSaveDialog().second : options.output;
  // The plug-in keeps its settings only after a whole export (or one stopped in its frame loop):
  // a failure to keep them fails nothing that was written.
  const FileFailure settings = SettingsFailure();
  const bool settings_lost = !settings.path.empty();
  if (settings_lost)
    Say("warning: \"" + movie + "\" was written, but the settings were not saved: " + FileFailureText(settings));
  if (outcome.result == QX_ERR_USER_CANCEL) {
    // The plug-in stops without a movie only before its first frame.
    if (UserAbortSeen()) Say(StoppedBeforeFramesText(movie));
    return kExitCancelled;
  }
  if (outcome.result != QX_ERR_NONE && !settings_lost) {
    // The files and the system's reasons say more than any code.
    const std::vector<FileFailure> failures = FileFailures();
    for (const FileFailure& failure : failures) Say(FileFailureText(failure));
    if (failures.empty() && !shown) Say("the export failed (error " + ErrorText(outcome.result) + ")");
    return kExitFailed;
  }
  if (death != QX_ERR_NONE) {
    Say("the plug-in failed to shut down (error " + ErrorText(death) + ")");
    return kExitFailed;
  }
  // A file the plug-in could do without (the player script beside the report) is said, not failed.
  for (const FileFailure& failure : FileFailures()) Say("warning: " + FileFailureText(failure));
  // The plug-in ends a stop in its frame loop as a success with the frames so far, as its Stop
  // button does; from the command line that must not pass for a whole export.
  if (UserAbortSeen()) {
    Say(StoppedInFramesText(display.last_current(), display.last_maximum(), movie));
    return kExitCancelled;
  }
  return kExitOk;
}

}  // namespace tessary::app
