// Start and stop of the font client together with the font engine's own module, for a host
// without its own engine start-up. The module's entries are found at run time in the loaded
// engine module (by the names platform/broker/tl_engine_module.h gives its ordinals 1 to 3).
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

// Caller's paths: word 0 not read; each of the five others null or the address of a pointer to
// an 8-bit (UTF-8) folder path of at most 259 characters.
struct TL4CLEnginePaths {
  uintptr_t unused;
  const char* const* paths[5];
};

// TL4CLInit, then the engine's start; 1 when both started. A refused engine start shuts the
// client down again (caches included).
int32_t TL4CLInitWithEngine(MIVGetProcPtr getProc, uintptr_t unused, uintptr_t a,
                            uintptr_t b) noexcept;
// The same with the engine's resource paths; 0 at once for a null record, and 0 before
// anything is started when a path cannot be converted.
int32_t TL4CLInitWithEnginePaths(MIVGetProcPtr getProc, uintptr_t unused, uintptr_t a,
                                 uintptr_t b, const TL4CLEnginePaths* paths) noexcept;
// Frees the caches, stops the engine and shuts the client down.
void TL4CLTerminateWithEngine() noexcept;

namespace tl_classic {
// The engine module's query entry (ordinal 2); 0 when the module has none.
uint32_t CallEngineOrdinal2() noexcept;
}  // namespace tl_classic
