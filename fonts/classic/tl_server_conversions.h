// Float and 16.16 conversions of the font servers.
#pragma once

#include <cstdint>
#include <cstring>

#include "fonts/client/tl_classic.h"
#include "fonts/numeric/fixed_saturate.h"

namespace tl_classic::server {

constexpr int32_t kMaxAxes = 4;

// Float to 16.16, truncated toward zero (saturated; NaN gives 0).
inline int32_t ToFixed(float v) { return SaturateTruncToInt32(static_cast<double>(v) * 65536.0); }
// Float to 16.16, rounded half away from zero (saturated).
inline int32_t ToFixedRounded(float v) {
  const double s = static_cast<double>(v) * 65536.0;
  return SaturateTruncToInt32(s >= 0 ? s + 0.5 : s - 0.5);
}
inline float ToFloat(int32_t v) { return static_cast<float>(v * (1.0 / 65536.0)); }

// The float whose bits a record word holds, and back.
inline float WordFloat(int32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}
inline int32_t FloatWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// A 2x2 float matrix (or none) as four 16.16 words.
struct FixedMatrix4 {
  int32_t words[4];
  const int32_t* pointer = nullptr;
  explicit FixedMatrix4(const float* m) {
    if (m == nullptr) return;
    for (int i = 0; i < 4; ++i) words[i] = ToFixed(m[i]);
    pointer = words;
  }
  FixedMatrix4(const FixedMatrix4&) = delete;
  FixedMatrix4& operator=(const FixedMatrix4&) = delete;
};

// The design vector of font's axes from floats; a font with more axes than the vector holds is
// refused (refused stays true and nothing is converted). No axes or no floats: null.
struct FixedDesignVector {
  int32_t words[kMaxAxes] = {};
  const int32_t* pointer = nullptr;
  bool refused = false;
  FixedDesignVector(MIVContainerHandle font, const float* values);
  FixedDesignVector(const FixedDesignVector&) = delete;
  FixedDesignVector& operator=(const FixedDesignVector&) = delete;
};

// Records' x and y between the caller's floats and 16.16, in place.
inline void RecordsToFixed(TLGlyphRecord* records, int64_t count, bool rounded = false) {
  for (int64_t i = 0; records && i < count; ++i) {
    const float x = WordFloat(records[i].x), y = WordFloat(records[i].y);
    records[i].x = rounded ? ToFixedRounded(x) : ToFixed(x);
    records[i].y = rounded ? ToFixedRounded(y) : ToFixed(y);
  }
}
inline void RecordsToFloat(TLGlyphRecord* records, int64_t count) {
  for (int64_t i = 0; records && i < count; ++i) {
    records[i].x = FloatWord(ToFloat(records[i].x));
    records[i].y = FloatWord(ToFloat(records[i].y));
  }
}

// The font's number of design axes as its "numdesignaxes" value says (0 when it has none).
int32_t FontAxisCount(MIVContainerHandle font);

}  // namespace tl_classic::server
