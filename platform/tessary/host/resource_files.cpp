/*
 * Keeps two process-wide tables of modules: the loaded ones by path, and those open as resource
 * files by number, one of which may be current. Number 0 stands for none. Unregistering a module
 * takes it out of both tables.
 */
#include "platform/tessary/host/resource_files.h"

#include <filesystem>
#include <map>

namespace tessary::host {
namespace {

struct Files {
  std::map<std::string, WinModuleH> loaded;
  std::map<int16_t, WinModuleH> open;
  int16_t next = 1;
  int16_t current = 0;
};

Files& F() {
  static Files files;
  return files;
}

// Registration and lookup both go through here, so different spellings of one path meet at the
// same key. A path that cannot be resolved is used as given.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace

void RegisterLoadedModule(WinModuleH module) { F().loaded[Canonical(WinModulePath(module))] = module; }

void UnregisterLoadedModule(WinModuleH module) {
  for (auto it = F().loaded.begin(); it != F().loaded.end();) it = it->second == module ? F().loaded.erase(it) : ++it;
  for (auto it = F().open.begin(); it != F().open.end();) {
    if (it->second == module) {
      // Keeps the current number from naming a file that is no longer open.
      if (F().current == it->first) F().current = 0;
      it = F().open.erase(it);
    } else {
      ++it;
    }
  }
}

WinModuleH LoadedModuleAt(const std::string& path) {
  auto it = F().loaded.find(Canonical(path));
  return it == F().loaded.end() ? nullptr : it->second;
}

bool IsLoadedModule(const void* module) {
  for (const auto& [path, m] : F().loaded)
    if (static_cast<const void*>(m) == module) return true;
  return false;
}

int16_t OpenResourceFile(WinModuleH module) {
  int16_t ref = ResourceFileOf(module);
  // A module already open keeps its number and only becomes current again.
  if (ref == 0) {
    ref = F().next++;
    F().open[ref] = module;
  }
  F().current = ref;
  return ref;
}

int16_t ResourceFileOf(WinModuleH module) {
  for (const auto& [ref, m] : F().open)
    if (m == module) return ref;
  return 0;
}

bool CloseResourceFile(int16_t ref) {
  if (!F().open.erase(ref)) return false;
  if (F().current == ref) F().current = 0;
  return true;
}

WinModuleH ResourceModule(int16_t ref) {
  auto it = F().open.find(ref);
  return it == F().open.end() ? nullptr : it->second;
}

int16_t CurrentResourceFile() { return F().current; }

void SetCurrentResourceFile(int16_t ref) {
  // An unknown number leaves the current file as it is; 0 clears it.
  if (ref == 0 || F().open.count(ref)) F().current = ref;
}

}  // namespace tessary::host
