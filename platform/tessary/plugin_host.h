// Loading plug-ins and running what they registered: menu commands and the command, update-menu
// and death hooks.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/pipl.h"
#include "platform/win/module.h"

namespace tessary {

class PluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoadedPlugin {
 public:
  // Loads the module (its DllMain attaches), reads its property list and finds the entry of a
  // general plug-in. Throws PluginError with the reason.
  static std::unique_ptr<LoadedPlugin> Load(const std::string& path);
  // Calls the death hooks when the plug-in started and they did not run yet, then unloads.
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  const PiplInfo& info() const { return info_; }
  QXGP_PluginID id() const { return id_; }
  WinModuleH module() const { return module_; }
  // Runs the entry. A plug-in whose entry fails has no hooks left (they are dropped).
  QXErr Start();
  // Runs the plug-in's death hooks once; the first failure is returned.
  QXErr Shutdown();

 private:
  LoadedPlugin() = default;
  WinModuleH module_ = nullptr;
  PiplInfo info_;
  QXGP_PluginInitFunc entry_ = nullptr;
  QXGP_PluginID id_ = 0;
  bool started_ = false, dead_ = false;
};

struct MenuCommand {
  QXGP_Command command = 0;
  std::string name;
  int32_t menu = 0, position = 0;
  bool enabled = false;
  QXGP_PluginID plugin = 0;
};
std::vector<MenuCommand> MenuCommands();

struct CommandOutcome {
  bool known = false;      // the command is in a menu
  bool enabled = false;    // an update-menu hook enabled it
  bool handled = false;    // a command hook said it acted
  QXErr result = QX_ERR_NONE;
};
// As when the user opens the menu and chooses the command: the update-menu hooks run (commands
// start each menu disabled), then, when it is enabled, the command hooks in priority order until
// one handles it. The first non-zero result of a hook is the outcome's result.
CommandOutcome RunMenuCommand(QXGP_Command command);

}  // namespace tessary
