/* "MIVCacheInterface": the broker's cache. Of its procs the stand-in serves the cache IDs;
 * every other proc answers that it is not available. */
#ifndef PELAGON_PLATFORM_BROKER_CACHE_PROCS_H
#define PELAGON_PLATFORM_BROKER_CACHE_PROCS_H

#include <stdint.h>

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MIVCacheIDOpaque* MIVCacheID; /* a reference-counted cache ID; 0 = none */

/* NewCacheID "MIVCacheNewCacheIDProc": a new ID with one reference, 0 on failure. */
typedef MIVCacheID (*MIVCacheNewCacheIDProc)(void);
/* AddRef "MIVCacheAddRefProc": one more reference; 0 when id is not a live ID. */
typedef int32_t (*MIVCacheAddRefProc)(MIVCacheID id);
/* Release "MIVCacheReleaseProc": drops one reference; the ID dies at 0. Accepts 0. */
typedef void (*MIVCacheReleaseProc)(MIVCacheID id);
/* MarkNoPurge "MIVCacheMarkNoPurgeProcV2": what the ID names is never purged. */
typedef void (*MIVCacheMarkNoPurgeProc)(MIVCacheID id);

#ifdef __cplusplus
}
#endif

#endif
