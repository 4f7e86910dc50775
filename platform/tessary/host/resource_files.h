// Resource files: a loaded module whose embedded resources a plug-in opened (STOR_OpenResFile).
// The legacy "current resource file" (LEGC CurResFile, UseResFile) picks where lookups go.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/module.h"

namespace tessary::host {

void RegisterLoadedModule(WinModuleH module);     // by its path
void UnregisterLoadedModule(WinModuleH module);
WinModuleH LoadedModuleAt(const std::string& path);  // null when no loaded module has that path
bool IsLoadedModule(const void* module);

int16_t OpenResourceFile(WinModuleH module);      // becomes current; returns its number (> 0)
int16_t ResourceFileOf(WinModuleH module);        // 0 when not open
bool CloseResourceFile(int16_t ref);              // the current file falls back to none
WinModuleH ResourceModule(int16_t ref);           // null for 0 or an unknown number
int16_t CurrentResourceFile();
void SetCurrentResourceFile(int16_t ref);

}  // namespace tessary::host
