/* The font engine module's own entry points, which a host without its own engine start-up
 * calls (on Windows they are imported from the engine's module by ordinal: start 1, query 2,
 * stop 3). Here the stand-in engine lives in the broker library and offers them as plain
 * functions, with test controls.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_ENGINE_MODULE_H
#define PELAGON_PLATFORM_BROKER_TL_ENGINE_MODULE_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Where the engine finds its resources: five NUL-terminated UTF-16 folder paths, each null when
 * not given; the other words are 0 and not read. */
typedef struct TLEnginePaths {
  uintptr_t reserved0;
  const char16_t* paths[5];
  uintptr_t reserved6, reserved7, reserved8;
} TLEnginePaths;

/* Ordinal 1: starts the engine with the broker's get-proc; words a and b are not read. paths
 * may be null. Non-zero on success; 0 for a null get-proc (or when a test refuses). Starting a
 * started engine succeeds and takes the new paths. */
int32_t TLEngineModuleStart(MIVGetProcPtr getProc, uintptr_t a, uintptr_t b,
                            const TLEnginePaths* paths);
/* Ordinal 2: the engine's version word (0x00010000) while started, else 0. */
uint32_t TLEngineModuleQuery(void);
/* Ordinal 3: stops the engine; nothing when it is not started. */
void TLEngineModuleStop(void);

/* Test controls: refuse (non-zero) or allow the next starts; whether the engine is started, how
 * many starts it has seen, whether the last one had a path record and its path n (n from 0 to
 * 4; an empty text for a null path). */
void TLStandInTestEngineRefuseStart(int32_t refuse);
int32_t TLStandInTestEngineStarted(void);
int32_t TLStandInTestEngineStarts(void);
int32_t TLStandInTestEngineHadPaths(void);
/* Path n of the last start, as UTF-8 into buffer (NUL-terminated); -1 for a null path, else
 * its length. */
int32_t TLStandInTestEnginePath(int32_t n, char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
