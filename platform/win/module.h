// What the plug-in and the host need of Windows' module services, on top of the dynamic loader:
// loading a module calls its DllMain with the attach reason, unloading with the detach reason,
// and the module handle reaches the module's embedded resources (resources.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WinModuleOpaque* WinModuleH;

enum { WIN_DLL_PROCESS_DETACH = 0, WIN_DLL_PROCESS_ATTACH = 1, WIN_DLL_THREAD_ATTACH = 2, WIN_DLL_THREAD_DETACH = 3 };

// A module's entry, exported under the name "DllMain"; the result 1 means success. A module may
// leave it out.
typedef int32_t (*WinDllMainFunc)(WinModuleH module, uint32_t reason, void* reserved);

// Loads the module at path (an absolute or relative file path, never searched for) and runs its
// DllMain with WIN_DLL_PROCESS_ATTACH. Null on failure, with the reason in error (cut to
// error_size bytes). A DllMain that answers 0 makes the load fail and the module is unloaded.
__attribute__((visibility("default"))) WinModuleH WinLoadLibrary(const char* path, char* error, size_t error_size);
// Runs DllMain with WIN_DLL_PROCESS_DETACH and unloads the module. Null is accepted.
__attribute__((visibility("default"))) void WinFreeLibrary(WinModuleH module);
// An exported function or variable of the module, or null.
__attribute__((visibility("default"))) void* WinGetProcAddress(WinModuleH module, const char* name);
// The path the module was loaded from.
__attribute__((visibility("default"))) const char* WinModulePath(WinModuleH module);

#ifdef __cplusplus
}
#endif
