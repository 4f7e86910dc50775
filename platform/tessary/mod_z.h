// Module Z: rational time values (Z_Time, value / scale seconds). Results are exact; a result that
// does not fit 32 bits gives QX_ERR_RANGE, a scale of 0 QX_ERR_PARAMETER. Results are reduced to
// their smallest scale.
#pragma once

#include "platform/tessary/qx_types.h"

QX_API QXErr Z_AddTime(const Z_Time* a, const Z_Time* b, Z_Time* sum);
QX_API QXErr Z_SubTime(const Z_Time* a, const Z_Time* b, Z_Time* difference);   // a - b
QX_API QXErr Z_CompareTime(const Z_Time* a, const Z_Time* b, int32_t* order);   // -1, 0, 1
// The duration of one frame at a frame rate given in 16.16 fixed point (must be > 0).
QX_API QXErr Z_FrameRate2Duration(int32_t frame_rate_fixed, Z_Time* frame_duration);
enum { Z_Count_NEAREST = 0, Z_Count_WHOLE = 1, Z_Count_UP = 2 };
// Frames of frame_duration in duration: NEAREST rounds half up, WHOLE counts only whole frames,
// UP counts a started frame. A negative duration gives 0.
QX_API QXErr Z_CountFrames(const Z_Time* duration, const Z_Time* frame_duration, int32_t mode, int32_t* count);
// time * numerator / denominator (denominator > 0).
QX_API QXErr Z_ScaleTime(const Z_Time* time, int32_t numerator, int32_t denominator, Z_Time* result);
QX_API double Z_TimeToSeconds(const Z_Time* time);  // 0 for a zero scale
