// Values that change over time: a constant, or keyframes with linear or hold interpolation.
// Before the first keyframe a stream holds its first value, after the last its last value.
// Key times are compared exactly (rational), so a key at a frame's start belongs to that frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/tessary/qx_types.h"

namespace tessary::model {

using Vec2 = std::array<double, 2>;

struct MaskVertex {
  double x = 0, y = 0, in_x = 0, in_y = 0, out_x = 0, out_y = 0;
  bool operator==(const MaskVertex&) const = default;
};

struct MaskPath {
  bool closed = true;
  std::vector<MaskVertex> vertices;
  bool operator==(const MaskPath&) const = default;
};

enum class Interpolation { kLinear, kHold };

template <class V>
struct Keyframe {
  Z_Time time{0, 1};
  V value{};
  Interpolation interpolation = Interpolation::kLinear;  // from this key to the next
};

// Exact order of two times with non-zero scales: -1, 0, 1.
int CompareTimes(const Z_Time& a, const Z_Time& b);
// Where t lies between a and b (a < b) as a fraction 0..1.
double TimeFraction(const Z_Time& a, const Z_Time& b, const Z_Time& t);

double Lerp(const double& a, const double& b, double f);
Vec2 Lerp(const Vec2& a, const Vec2& b, double f);
MaskPath Lerp(const MaskPath& a, const MaskPath& b, double f);  // holds a when the outlines differ in shape

template <class V>
struct Animated {
  Animated() = default;
  explicit Animated(V value) : constant(std::move(value)) {}
  V constant{};
  std::vector<Keyframe<V>> keys;  // sorted by time, times distinct

  V At(const Z_Time& t) const {
    if (keys.empty()) return constant;
    if (CompareTimes(t, keys.front().time) <= 0) return keys.front().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      const Keyframe<V>& k0 = keys[i];
      const Keyframe<V>& k1 = keys[i + 1];
      if (CompareTimes(t, k1.time) < 0) {
        if (k0.interpolation == Interpolation::kHold) return k0.value;
        return Interpolate(k0.value, k1.value, TimeFraction(k0.time, k1.time, t));
      }
    }
    return keys.back().value;
  }

 private:
  template <class W>
  static W Interpolate(const W& a, const W& b, double f) {
    if constexpr (requires { Lerp(a, b, f); }) {
      return Lerp(a, b, f);
    } else {
      (void)b;
      (void)f;
      return a;  // values without an in-between (texts) hold
    }
  }
};

}  // namespace tessary::model
