/* Procs of the colour engine CLX, interface "CLXInterface2", that the stand-in answers.
 * Every CLX proc returns a colour-engine error code: 0 success, non-zero failure. The stand-in
 * gives every other proc of the interface the answer CLX_ERR_NOT_AVAILABLE.
 */
#ifndef PELAGON_PLATFORM_BROKER_CLX_PROCS_H
#define PELAGON_PLATFORM_BROKER_CLX_PROCS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CLXProfileOpaque* CLXProfileHandle; /* reference-counted colour profile */

#define CLX_ERR_NOT_AVAILABLE 1   /* the operation is not available in this engine */
#define CLX_ERR_UNKNOWN_PROFILE 2 /* no profile has that code */
#define CLX_ERR_BAD_ARGUMENT 3

/* Four-character codes are packed first character in the most significant byte. */
#define CLX_CODE_SRGB 0x73524742u /* 'sRGB' */

/* ProfileFromCode "CLX_ProfileFromCodeProc2": *out := a new reference to the profile of code
 * (only CLX_CODE_SRGB is known), or 0 with CLX_ERR_UNKNOWN_PROFILE. */
typedef int32_t (*CLXProfileFromCodeProc)(CLXProfileHandle* out, uint32_t code);
/* ReferenceProfile "CLX_ReferenceProfileProc2" and UnReferenceProfile
 * "CLX_UnReferenceProfileProc2": add or drop one reference; the profile dies at 0. */
typedef int32_t (*CLXReferenceProfileProc)(CLXProfileHandle profile);
typedef int32_t (*CLXUnReferenceProfileProc)(CLXProfileHandle profile);
#ifdef __cplusplus
}
#endif

#endif
