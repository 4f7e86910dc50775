// The stand-in's cache IDs.
#pragma once

#include <cstdint>

#include "platform/broker/cache_procs.h"

namespace miv_broker {
void RegisterCacheInterface();
int32_t LiveCacheIDs();
int32_t CacheIDRefs(MIVCacheID id);  // -1 when not live
bool CacheIDNoPurge(MIVCacheID id);
}  // namespace miv_broker
