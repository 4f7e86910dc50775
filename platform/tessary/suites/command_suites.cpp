// The Command and Register suites: plug-ins add menu commands and hooks.
#include "platform/tessary/host/hooks.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {
namespace {

using host::RegisteredHooks;

// Lets plug-ins reserve command numbers, add menu commands under them and register hooks, all
// stored in the shared hook registry. A plug-in first takes a number, then inserts a command with
// it, and can then enable it. The hook calls append to their lists and need no inserted command.
MenuCommand* FindCommand(QXGP_Command command) {
  for (auto& c : RegisteredHooks().commands)
    if (c.command == command) return &c;
  return nullptr;
}

QXErr GetUniqueCommand(QXGP_Command* command) {
  if (!command) return QX_ERR_PARAMETER;
  *command = RegisteredHooks().next_command++;
  return QX_ERR_NONE;
}

QXErr InsertMenuCommand(QXGP_Command command, const char* name, int32_t menu, int32_t position) {
  // The number must already have been given out and not yet be in the menu. With next_command at
  // 5, the numbers 1 to 4 pass unless they are taken.
  if (!name || command <= 0 || command >= RegisteredHooks().next_command || FindCommand(command)) return QX_ERR_PARAMETER;
  MenuCommand c;
  c.command = command;
  // The name goes through a buffer of the menu limit, so the stored text is what fits there.
  char text[QXGP_MAX_MENU_TEXT_SIZE];
  host::CopyName(name, text, sizeof text);
  c.name = text;
  c.menu = menu;
  c.position = position;
  // The owner is the plug-in running now, since the call has no parameter for it.
  c.plugin = RegisteredHooks().running_plugin;
  RegisteredHooks().commands.push_back(c);
  return QX_ERR_NONE;
}

QXErr EnableCommand(QXGP_Command command) {
  MenuCommand* c = FindCommand(command);
  if (!c) return QX_ERR_PARAMETER;
  c->enabled = true;
  return QX_ERR_NONE;
}

// The command number is not checked here, so a hook may be registered before its command is
// inserted.
QXErr RegisterCommandHook(QXGP_PluginID plugin, int32_t priority, QXGP_Command command, QXGP_CommandHook hook,
                          QXGP_CommandRefcon refcon) {
  if (!hook) return QX_ERR_PARAMETER;
  RegisteredHooks().command_hooks.push_back({plugin, priority, command, hook, refcon});
  return QX_ERR_NONE;
}

QXErr RegisterUpdateMenuHook(QXGP_PluginID plugin, QXGP_UpdateMenuHook hook, QXGP_UpdateMenuRefcon refcon) {
  if (!hook) return QX_ERR_PARAMETER;
  RegisteredHooks().update_hooks.push_back({plugin, hook, refcon});
  return QX_ERR_NONE;
}

QXErr RegisterDeathHook(QXGP_PluginID plugin, QXGP_DeathHook hook, QXGP_DeathRefcon refcon) {
  if (!hook) return QX_ERR_PARAMETER;
  RegisteredHooks().death_hooks.push_back({plugin, hook, refcon});
  return QX_ERR_NONE;
}

}  // namespace

const QXGP_CommandSuite1* CommandSuite() {
  // Starts from a table of unsupported entries, so operations not assigned below still have a
  // function to call.
  static const QXGP_CommandSuite1 suite = [] {
    auto s = FilledWithUnsupported<QXGP_CommandSuite1>();
    s.GetUniqueCommand = &GetUniqueCommand;
    s.InsertMenuCommand = &InsertMenuCommand;
    s.EnableCommand = &EnableCommand;
    return s;
  }();
  return &suite;
}

const QXGP_RegisterSuite1* RegisterSuite() {
  static const QXGP_RegisterSuite1 suite = {&RegisterCommandHook, &RegisterUpdateMenuHook, &RegisterDeathHook};
  return &suite;
}

}  // namespace tessary::suites
