/*
 * Searches the resource directory that a module exports as a variable, in one pass that returns at
 * once on a language match and otherwise remembers fallbacks.
 */
#include "platform/win/resources.h"

#include <strings.h>

namespace {

bool SameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

extern "C" const WinResource* WinFindResource(WinModuleH module, const char* type, const char* name, int32_t id,
                                              uint16_t language) {
  if (!module || !type) return nullptr;
  // dlsym on the module's own handle finds its directory, not one of another module.
  const auto* dir = static_cast<const WinResourceDirectory*>(WinGetProcAddress(module, WIN_RESOURCE_DIRECTORY_SYMBOL));
  if (!dir || !dir->entries) return nullptr;
  const WinResource* neutral = nullptr;
  const WinResource* english = nullptr;
  const WinResource* first = nullptr;
  for (uint32_t i = 0; i < dir->count; ++i) {
    const WinResource& r = dir->entries[i];
    if (!SameText(r.type, type)) continue;
    // A lookup by number skips named resources, even where their id of 0 would match.
    if (name ? !SameText(r.name, name) : (r.name != nullptr || r.id != id)) continue;
    if (language == 0 || r.language == language) return &r;
    if (!first) first = &r;
    if (r.language == 0 && !neutral) neutral = &r;
    if (r.language == 1033 && !english) english = &r;
  }
  (void)first;
  // Asking for 1031 where only 1033 and 0 exist gives the neutral entry, whichever of them is
  // listed first.
  return neutral ? neutral : english;
}
