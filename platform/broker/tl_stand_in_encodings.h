/* Test controls of the stand-in font engine's code pages. Not part of the engine's interface. */
#ifndef PELAGON_PLATFORM_BROKER_TL_STAND_IN_ENCODINGS_H
#define PELAGON_PLATFORM_BROKER_TL_STAND_IN_ENCODINGS_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* From now on every font reports these count code pages (the first flagged as the default when
 * flagDefault is non-zero) and writing script `script`; count < 0: each font its own again. */
void TLStandInTestOverrideCodePages(const int32_t* codePages, int32_t count, int32_t flagDefault,
                                    int32_t script);

/* From now on every font's family, style and full name is these length UTF-16 characters
 * (length < 0: each font its own again). */
void TLStandInTestOverrideFontName(const char16_t* name, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
