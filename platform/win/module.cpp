/*
 * Gives shared objects the life cycle of Windows modules: load, attach through DllMain, look up
 * symbols, detach, unload. The handle owns both the loader's handle and a copy of the path, so it
 * must not be used after WinFreeLibrary.
 */
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/win/module.h"

struct WinModuleOpaque {
  void* dl;
  std::string path;
};

namespace {

void SetError(char* error, size_t size, const std::string& text) {
  if (!error || size == 0) return;
  std::snprintf(error, size, "%s", text.c_str());
}

}  // namespace

extern "C" WinModuleH WinLoadLibrary(const char* path, char* error, size_t error_size) {
  if (!path || !*path) {
    SetError(error, error_size, "no module path");
    return nullptr;
  }
  // RTLD_LOCAL keeps each module's own symbols to itself, as separate DLLs are.
  void* dl = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    // dlerror must be read before another loader call replaces its message.
    const char* why = dlerror();
    SetError(error, error_size, why ? why : "the module cannot be loaded");
    return nullptr;
  }
  // The handle has to exist before DllMain runs, because DllMain receives it and may look up
  // symbols or the path through it.
  auto* module = new (std::nothrow) WinModuleOpaque{dl, path};
  if (!module) {
    dlclose(dl);
    SetError(error, error_size, "out of memory");
    return nullptr;
  }
  if (auto main = reinterpret_cast<WinDllMainFunc>(dlsym(dl, "DllMain"))) {
    // A refusing module gets no detach call, since it never attached.
    if (main(module, WIN_DLL_PROCESS_ATTACH, nullptr) == 0) {
      SetError(error, error_size, std::string(path) + ": DllMain refused to attach");
      dlclose(dl);
      delete module;
      return nullptr;
    }
  }
  return module;
}

extern "C" void WinFreeLibrary(WinModuleH module) {
  if (!module) return;
  // Detach comes before dlclose, which may unmap the code of DllMain.
  if (auto main = reinterpret_cast<WinDllMainFunc>(dlsym(module->dl, "DllMain")))
    main(module, WIN_DLL_PROCESS_DETACH, nullptr);
  dlclose(module->dl);
  delete module;
}

extern "C" void* WinGetProcAddress(WinModuleH module, const char* name) {
  if (!module || !name) return nullptr;
  return dlsym(module->dl, name);
}

extern "C" const char* WinModulePath(WinModuleH module) { return module ? module->path.c_str() : ""; }
