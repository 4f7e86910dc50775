// Module MID: the host's flags about the graphics engine's errors. An engine error that the host
// already showed is not reported again by a plug-in; the abort error is what the host's
// render-abort check answers while set.
#pragma once

#include "platform/tessary/qx_types.h"

QX_API void MID_SetGRVErrorWasReported(uint8_t reported);
QX_API uint8_t MID_GetGRVErrorWasReported(void);
QX_API int32_t MID_MIVGetAbortError(void);
QX_API void MID_MIVSetAbortError(int32_t error);
