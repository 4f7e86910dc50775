/* Test controls of the stand-in's cache IDs (beside miv_broker_test.h). */
#ifndef PELAGON_PLATFORM_BROKER_CACHE_TEST_CONTROLS_H
#define PELAGON_PLATFORM_BROKER_CACHE_TEST_CONTROLS_H

#include "platform/broker/cache_procs.h"

#ifdef __cplusplus
extern "C" {
#endif
int32_t MIVBrokerTestLiveCacheIDs(void);
int32_t MIVBrokerTestCacheIDRefs(MIVCacheID id); /* -1 when not live */
int32_t MIVBrokerTestCacheIDNoPurge(MIVCacheID id);
#ifdef __cplusplus
}
#endif

#endif
