// What plug-ins registered with the host: menu commands and hooks, by plug-in id.
#pragma once

#include <vector>

#include "platform/tessary/plugin_host.h"

namespace tessary::host {

struct CommandHookEntry {
  QXGP_PluginID plugin;
  int32_t priority;
  QXGP_Command command;   // 0: every command
  QXGP_CommandHook hook;
  QXGP_CommandRefcon refcon;
};
struct UpdateMenuHookEntry {
  QXGP_PluginID plugin;
  QXGP_UpdateMenuHook hook;
  QXGP_UpdateMenuRefcon refcon;
};
struct DeathHookEntry {
  QXGP_PluginID plugin;
  QXGP_DeathHook hook;
  QXGP_DeathRefcon refcon;
};

struct Hooks {
  QXGP_Command next_command = 1;
  QXGP_PluginID running_plugin = 0;   // the plug-in whose entry or hook runs now
  std::vector<MenuCommand> commands;
  std::vector<CommandHookEntry> command_hooks;
  std::vector<UpdateMenuHookEntry> update_hooks;
  std::vector<DeathHookEntry> death_hooks;
  std::vector<std::pair<QXGP_PluginID, QXGP_GlobalRefcon>> refcons;
  QXGP_GlobalRefcon RefconOf(QXGP_PluginID plugin) const;
  void Forget(QXGP_PluginID plugin);
};

Hooks& RegisteredHooks();

}  // namespace tessary::host
