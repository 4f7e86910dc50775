// Saturating conversions to signed 16.16 and 32-bit integers: an out-of-range value becomes
// the nearest of -2147483647 and 2147483647 instead of being undefined; NaN becomes 0.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t SaturateTruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);  // truncates toward zero
}

// A float in the engine's units to 16.16, truncated toward zero.
inline int32_t FixedTruncFromFloat(float v) { return SaturateTruncToInt32(double{v} * 65536.0); }

// a + b, saturated like the conversions.
inline int32_t SaturatingAdd(int32_t a, int32_t b) {
  return SaturateTruncToInt32(static_cast<double>(a) + static_cast<double>(b));
}
