// Colour settings of an output: the colour profile a file-format module tags its files with.
// The profile comes from the colour engine CLX (reached through the broker); the host wraps a
// colour-engine profile in a shared MID_CLX_Profile, which every colour settings object holding
// it shares. The colour-engine reference is given back when the last share goes.
#pragma once

#include "platform/broker/clx_procs.h"
#include "platform/tessary/mod_kel_output.h"

typedef struct KEL_ColorSettingsOpaque* KEL_ColorSettingsH;
typedef struct MID_CLX_ProfileOpaque* MID_CLX_ProfileH;

// The host's error for any colour-engine failure.
#define QX_ERR_COLOR_ENGINE ((QXErr)QX_FOUR_CHAR('g', 'e', 'n', ' '))

// Takes over the caller's reference of profile (it must not be given back by the caller, also
// when this fails). *out holds one share, given back with MID_CLX_DisposeProfile. A null
// profile: QX_ERR_PARAMETER.
QX_API QXErr MID_CLX_NewProfile(CLXProfileHandle profile, MID_CLX_ProfileH* out);
// Drops one share; null is accepted.
QX_API QXErr MID_CLX_DisposeProfile(MID_CLX_ProfileH profile);
// 0 for a colour-engine result of 0, else QX_ERR_COLOR_ENGINE.
QX_API QXErr MID_CLX_ErrorToHost(int32_t clx_error);

// New colour settings over the colour-profile pool of item (a project item): no profile,
// linear light 0, in the working space.
QX_API QXErr KEL_NewColorSettings(QXGP_ItemH item, KEL_ColorSettingsH* settings);
QX_API QXErr KEL_DisposeColorSettings(KEL_ColorSettingsH settings);  // null is accepted
// The assigned profile: the settings take a share of profile (null: none), dropping the former.
QX_API QXErr KEL_ColorSettingsSetProfile(KEL_ColorSettingsH settings, MID_CLX_ProfileH profile);
QX_API QXErr KEL_ColorSettingsSetLinearLight(KEL_ColorSettingsH settings, int32_t linear_light);
QX_API QXErr KEL_ColorSettingsSetInWorkingSpace(KEL_ColorSettingsH settings, uint8_t in_working_space);
// The spec keeps a copy of settings (with a share of their profile) for the files it writes;
// its former colour settings are dropped.
QX_API QXErr KEL_SetOutputColorSettings(KEL_OutputSpecH spec, KEL_ColorSettingsH settings);

#ifdef __cplusplus
// Throws the host's error (QXErr) for a failed colour-engine result.
inline void MID_CLX_ETX(int32_t clx_error) {
  if (QXErr e = MID_CLX_ErrorToHost(clx_error)) throw e;
}
#endif
