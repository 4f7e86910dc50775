// Module Z: exact rational time arithmetic.
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/tessary/mod_z.h"

namespace {

// Computes with times held as value / scale in whole numbers, so results carry no rounding except
// where frames are counted or seconds are asked for as a double. Inputs are checked here first,
// products are formed in 128 bits, and Store reduces the fraction and refuses what does not fit.
// On an error the output is left untouched.
bool Valid(const Z_Time* t) { return t && t->scale != 0; }

// Reduces value / scale (scale > 0) and stores it when it fits.
QXErr Store(__int128 value, __int128 scale, Z_Time* out) {
  if (scale <= 0) return QX_ERR_PARAMETER;
  __int128 a = value < 0 ? -value : value, b = scale;
  // Finds the greatest common divisor by repeated remainders: 6/4 gives 2 and is stored as 3/2.
  // For a value of 0 it is the scale itself, so zero is stored as 0/1.
  while (b != 0) {
    const __int128 r = a % b;
    a = b;
    b = r;
  }
  const __int128 g = a == 0 ? scale : a;
  value /= g;
  scale /= g;
  // Tested after the reduction, so a large intermediate fraction passes if its lowest terms fit.
  if (value < INT32_MIN || value > INT32_MAX || scale > UINT32_MAX) return QX_ERR_RANGE;
  out->value = static_cast<int32_t>(value);
  out->scale = static_cast<uint32_t>(scale);
  return QX_ERR_NONE;
}

}  // namespace

QX_API QXErr Z_AddTime(const Z_Time* a, const Z_Time* b, Z_Time* sum) {
  if (!Valid(a) || !Valid(b) || !sum) return QX_ERR_PARAMETER;
  // Brings both to the common scale: 1/2 + 1/3 becomes (3 + 2) / 6. The 128-bit products leave
  // room for the largest inputs.
  const __int128 v = static_cast<__int128>(a->value) * b->scale + static_cast<__int128>(b->value) * a->scale;
  return Store(v, static_cast<__int128>(a->scale) * b->scale, sum);
}

QX_API QXErr Z_SubTime(const Z_Time* a, const Z_Time* b, Z_Time* difference) {
  if (!Valid(a) || !Valid(b) || !difference) return QX_ERR_PARAMETER;
  const __int128 v = static_cast<__int128>(a->value) * b->scale - static_cast<__int128>(b->value) * a->scale;
  return Store(v, static_cast<__int128>(a->scale) * b->scale, difference);
}

QX_API QXErr Z_CompareTime(const Z_Time* a, const Z_Time* b, int32_t* order) {
  if (!Valid(a) || !Valid(b) || !order) return QX_ERR_PARAMETER;
  // Cross products keep the order because scales are positive, so no division is needed.
  const __int128 l = static_cast<__int128>(a->value) * b->scale;
  const __int128 r = static_cast<__int128>(b->value) * a->scale;
  *order = l < r ? -1 : (l > r ? 1 : 0);
  return QX_ERR_NONE;
}

QX_API QXErr Z_FrameRate2Duration(int32_t frame_rate_fixed, Z_Time* frame_duration) {
  if (frame_rate_fixed <= 0 || !frame_duration) return QX_ERR_PARAMETER;
  // One frame lasts 1 / (rate / 65536) = 65536 / rate seconds.
  return Store(65536, frame_rate_fixed, frame_duration);
}

QX_API QXErr Z_CountFrames(const Z_Time* duration, const Z_Time* frame_duration, int32_t mode, int32_t* count) {
  if (!Valid(duration) || !Valid(frame_duration) || !count || frame_duration->value <= 0) return QX_ERR_PARAMETER;
  // A duration of zero or less has no frames; this is settled before the mode is looked at.
  if (duration->value <= 0) {
    *count = 0;
    return QX_ERR_NONE;
  }
  // duration / frame = (dv * fs) / (ds * fv), all positive here.
  const __int128 num = static_cast<__int128>(duration->value) * frame_duration->scale;
  const __int128 den = static_cast<__int128>(duration->scale) * frame_duration->value;
  __int128 n;
  // For 1 second and frames of 2/5 second the ratio is 5/2: whole gives 2, up gives 3, and nearest
  // gives 3, as a half goes up.
  switch (mode) {
    case Z_Count_WHOLE: n = num / den; break;
    case Z_Count_UP: n = (num + den - 1) / den; break;
    case Z_Count_NEAREST: n = (2 * num + den) / (2 * den); break;
    default: return QX_ERR_PARAMETER;
  }
  if (n > INT32_MAX) return QX_ERR_RANGE;
  *count = static_cast<int32_t>(n);
  return QX_ERR_NONE;
}

QX_API QXErr Z_ScaleTime(const Z_Time* time, int32_t numerator, int32_t denominator, Z_Time* result) {
  // The numerator may be zero or negative; only the denominator must be positive, as Store needs a
  // positive scale.
  if (!Valid(time) || denominator <= 0 || !result) return QX_ERR_PARAMETER;
  return Store(static_cast<__int128>(time->value) * numerator, static_cast<__int128>(time->scale) * denominator, result);
}

QX_API double Z_TimeToSeconds(const Z_Time* time) {
  // An invalid time gives 0.0, which a caller cannot tell from a real zero.
  return Valid(time) ? static_cast<double>(time->value) / static_cast<double>(time->scale) : 0.0;
}
