/* Test controls of the stand-in font engine's font properties. Not part of the engine's
 * interface. */
#ifndef PELAGON_PLATFORM_BROKER_TL_STAND_IN_VALUES_H
#define PELAGON_PLATFORM_BROKER_TL_STAND_IN_VALUES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* From now on every font reports these permission bits (bits < 0: each font its own again). */
void TLStandInTestOverridePermissions(int32_t bits);
/* From now on every font has these count bytes as its KOMCFMA and KOMRLBL tables (count < 0:
 * none again). */
void TLStandInTestSetKOMTables(const void* bytes, int32_t count);

/* The grouping the last family list was made with (TLFamilyListNewListProc); -1 before any. */
int32_t TLStandInTestLastFamilyGrouping(void);

#ifdef __cplusplus
}
#endif

#endif
