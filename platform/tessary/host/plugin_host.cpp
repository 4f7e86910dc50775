/*
 * Loads general plug-ins from modules, starts and stops them, and runs menu commands through the
 * hooks they registered. Load must succeed before Start, which calls the plug-in's entry and
 * stores the refcon it hands back; Shutdown calls the death hooks. One Hooks object for the
 * process holds the commands, hooks and refcons, tagged by plug-in id, so that Forget can take out
 * one plug-in's share. Calls into a plug-in run under RunningPlugin, which records whose code is
 * active.
 */
#include "platform/tessary/plugin_host.h"

#include <algorithm>

#include "platform/tessary/host/hooks.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/resource_files.h"
#include "platform/tessary/host_control.h"
#include "platform/win/resources.h"

namespace tessary {
namespace host {

Hooks& RegisteredHooks() {
  static Hooks hooks;
  return hooks;
}

QXGP_GlobalRefcon Hooks::RefconOf(QXGP_PluginID plugin) const {
  for (const auto& [id, refcon] : refcons)
    if (id == plugin) return refcon;
  return nullptr;
}

void Hooks::Forget(QXGP_PluginID plugin) {
  auto drop = [plugin](auto& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [plugin](const auto& e) { return e.plugin == plugin; }),
               list.end());
  };
  drop(commands);
  drop(command_hooks);
  drop(update_hooks);
  drop(death_hooks);
  refcons.erase(std::remove_if(refcons.begin(), refcons.end(), [plugin](const auto& e) { return e.first == plugin; }),
                refcons.end());
}

// Marks which plug-in runs while one of its functions is called.
class RunningPlugin {
 public:
  // The previous id is kept and put back, so a call nested inside another plug-in's call leaves
  // the outer one marked as running.
  explicit RunningPlugin(QXGP_PluginID id) : saved_(RegisteredHooks().running_plugin) {
    RegisteredHooks().running_plugin = id;
  }
  ~RunningPlugin() { RegisteredHooks().running_plugin = saved_; }

 private:
  QXGP_PluginID saved_;
};

}  // namespace host

namespace {
QXGP_PluginID next_plugin_id = 1;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path) {
  char error[512] = {0};
  WinModuleH module = WinLoadLibrary(path.c_str(), error, sizeof error);
  if (!module) throw PluginError("the plug-in \"" + path + "\" cannot be loaded: " + error);
  std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin);
  // Once module_ is set, a throw below destroys plugin, and the destructor unregisters and frees
  // the module; the error paths need no cleanup of their own.
  plugin->module_ = module;
  host::RegisterLoadedModule(module);
  const WinResource* pipl = WinFindResource(module, "PIPL", nullptr, QXGP_PIPL_RESOURCE_ID, 1033);
  if (!pipl) throw PluginError("the plug-in \"" + path + "\" has no property list (resource PIPL 16000)");
  std::string why;
  auto info = DecodePipl(pipl->data, pipl->size, &why);
  if (!info) throw PluginError("the plug-in \"" + path + "\": " + why);
  if (info->kind != QXGP_PIPL_KIND_GENERAL) throw PluginError("\"" + path + "\" is not a general plug-in");
  plugin->info_ = *info;
  plugin->entry_ = reinterpret_cast<QXGP_PluginInitFunc>(WinGetProcAddress(module, info->entry_point.c_str()));
  if (!plugin->entry_)
    throw PluginError("the plug-in \"" + path + "\" does not export its entry \"" + info->entry_point + "\"");
  plugin->id_ = next_plugin_id++;
  return plugin;
}

LoadedPlugin::~LoadedPlugin() {
  if (started_ && !dead_) Shutdown();
  // The hooks point into the module's code, so they must be gone before the module is freed.
  host::RegisteredHooks().Forget(id_);
  host::UnregisterLoadedModule(module_);
  WinFreeLibrary(module_);
}

QXErr LoadedPlugin::Start() {
  if (started_) return QX_ERR_PARAMETER;
  host::RunningPlugin running(id_);
  QXGP_GlobalRefcon refcon = nullptr;
  // The plug-in file reference is the module; STOR_New turns it into a spec of the module's path.
  const QXErr err = entry_(BasicSuite(), QXGP_PLUGIN_MAJOR_VERSION, QXGP_PLUGIN_MINOR_VERSION, 0,
                           reinterpret_cast<STOR_PluginFileRef>(module_), id_, &refcon);
  if (err != QX_ERR_NONE) {
    // A plug-in that failed to start has shut itself down; nothing of it may be called.
    host::RegisteredHooks().Forget(id_);
    dead_ = true;
    return err;
  }
  started_ = true;
  // Stored only after the entry has returned; until then RefconOf gives null for this plug-in.
  host::RegisteredHooks().refcons.push_back({id_, refcon});
  return QX_ERR_NONE;
}

QXErr LoadedPlugin::Shutdown() {
  if (!started_ || dead_) return QX_ERR_NONE;
  // Set before the hooks run, so that a second Shutdown, from a hook or the destructor, returns at
  // once and calls none of them twice.
  dead_ = true;
  host::RunningPlugin running(id_);
  QXErr first = QX_ERR_NONE;
  // A copy is walked, because a hook may change the shared list while it runs.
  const auto hooks = host::RegisteredHooks().death_hooks;
  for (const auto& h : hooks) {
    if (h.plugin != id_) continue;
    const QXErr err = h.hook(host::RegisteredHooks().RefconOf(id_), h.refcon);
    // A failing hook does not stop the rest; the first error is the one returned.
    if (first == QX_ERR_NONE) first = err;
  }
  host::RegisteredHooks().Forget(id_);
  return first;
}

std::vector<MenuCommand> MenuCommands() { return host::RegisteredHooks().commands; }

CommandOutcome RunMenuCommand(QXGP_Command command) {
  CommandOutcome outcome;
  host::Hooks& hooks = host::RegisteredHooks();
  auto find = [&]() -> MenuCommand* {
    for (auto& c : hooks.commands)
      if (c.command == command) return &c;
    return nullptr;
  };
  if (!find()) return outcome;
  outcome.known = true;
  // Every command starts disabled, so only what the update hooks enable in this round counts as
  // enabled.
  for (auto& c : hooks.commands) c.enabled = false;
  const auto update_hooks = hooks.update_hooks;
  for (const auto& h : update_hooks) {
    host::RunningPlugin running(h.plugin);
    const QXErr err = h.hook(hooks.RefconOf(h.plugin), h.refcon, 0);
    if (outcome.result == QX_ERR_NONE) outcome.result = err;
  }
  // Looked up again, since the update hooks may have changed the list and moved or removed the
  // entry.
  MenuCommand* c = find();
  outcome.enabled = c && c->enabled;
  if (!outcome.enabled) return outcome;
  auto command_hooks = hooks.command_hooks;
  // Lower priority numbers run first and equal ones keep their list order: priorities 5, 1, 5 run
  // as second, first, third.
  std::stable_sort(command_hooks.begin(), command_hooks.end(),
                   [](const auto& a, const auto& b) { return a.priority < b.priority; });
  for (const auto& h : command_hooks) {
    // A hook registered for command 0 is called for every command.
    if (h.command != 0 && h.command != command) continue;
    host::RunningPlugin running(h.plugin);
    uint8_t handled = 0;
    const QXErr err = h.hook(hooks.RefconOf(h.plugin), h.refcon, command, h.priority, outcome.handled ? 1 : 0, &handled);
    if (outcome.result == QX_ERR_NONE) outcome.result = err;
    // Only handled ends the loop; a hook that returns an error without setting it lets the later
    // hooks have the command.
    if (handled) {
      outcome.handled = true;
      break;
    }
  }
  return outcome;
}

}  // namespace tessary
