/*
 * Starts and stops the font client together with the engine module, whose entries are found by
 * name at run time. A missing start entry fails the start, while missing stop and query entries
 * are tolerated. The client is initialised before the engine starts and is terminated again if
 * that start fails.
 */
#include "fonts/classic/engine_module.h"

#include <dlfcn.h>

#include "engines/core/miv_client.h"
#include "fonts/classic/classic_helpers.h"
#include "fonts/client/tl_classic.h"
#include "platform/broker/tl_engine_module.h"

namespace {

constexpr int32_t kPathCharacters = 260;

// The entry of the loaded engine module for an ordinal; null when it is not there.
void* EngineEntry(const char* name) noexcept { return dlsym(RTLD_DEFAULT, name); }

using StartEntry = int32_t (*)(MIVGetProcPtr, uintptr_t, uintptr_t, const TLEnginePaths*);
using QueryEntry = uint32_t (*)();
using StopEntry = void (*)();

int32_t StartBoth(MIVGetProcPtr getProc, uintptr_t a, uintptr_t b, const TLEnginePaths* paths) {
  if (TL4CLInit(getProc) == 0) return 0;
  auto start = reinterpret_cast<StartEntry>(EngineEntry("TLEngineModuleStart"));
  if (start && start(getProc, a, b, paths) != 0) return 1;
  // Nothing may stay behind a start that failed: the caches go with the broker client.
  TL4CLTerminate();
  return 0;
}

}  // namespace

int32_t TL4CLInitWithEngine(MIVGetProcPtr getProc, uintptr_t, uintptr_t a,
                            uintptr_t b) noexcept {
  return StartBoth(getProc, a, b, nullptr);
}

int32_t TL4CLInitWithEnginePaths(MIVGetProcPtr getProc, uintptr_t, uintptr_t a, uintptr_t b,
                                 const TL4CLEnginePaths* paths) noexcept {
  if (paths == nullptr) return 0;
  char16_t buffers[5][kPathCharacters];
  TLEnginePaths record{0, {nullptr, nullptr, nullptr, nullptr, nullptr}, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    // A null entry is passed on as null, but an entry pointing to null text fails the call.
    if (paths->paths[i] == nullptr) continue;
    const char* text = *paths->paths[i];
    if (text == nullptr ||
        tl_classic::WidenUTF8(text, buffers[i], kPathCharacters) == 0)
      return 0;
    // The record points into this function's stack, so the paths last only for the start call.
    record.paths[i] = buffers[i];
  }
  return StartBoth(getProc, a, b, &record);
}

void TL4CLTerminateWithEngine() noexcept {
  // Cached nodes hold references to engine objects, so they are released while the engine still
  // runs; the broker client goes last.
  TL4CLFreeCaches();
  if (auto stop = reinterpret_cast<StopEntry>(EngineEntry("TLEngineModuleStop"))) stop();
  MIVShutdown();
}

namespace tl_classic {

uint32_t CallEngineOrdinal2() noexcept {
  auto query = reinterpret_cast<QueryEntry>(EngineEntry("TLEngineModuleQuery"));
  // 0 also stands for an engine module that is not loaded.
  return query ? query() : 0;
}

}  // namespace tl_classic
