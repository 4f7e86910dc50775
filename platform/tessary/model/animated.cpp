/*
 * Orders key times exactly and blends keyframe values: Animated::At finds the surrounding keys
 * with CompareTimes, then, unless the earlier key holds, TimeFraction gives the weight for the
 * Lerp overload of the value's type.
 */
#include "platform/tessary/model/animated.h"

namespace tessary::model {

// Cross-multiplies instead of dividing, so 1/2 and 2/4 both give 4 and compare equal without
// rounding.
int CompareTimes(const Z_Time& a, const Z_Time& b) {
  // 32-bit values times 32-bit scales fit comfortably in 64 bits.
  const int64_t left = static_cast<int64_t>(a.value) * static_cast<int64_t>(b.scale);
  const int64_t right = static_cast<int64_t>(b.value) * static_cast<int64_t>(a.scale);
  return left < right ? -1 : (left > right ? 1 : 0);
}

double TimeFraction(const Z_Time& a, const Z_Time& b, const Z_Time& t) {
  // Over the common denominator, a = 0/1, b = 1/2, t = 1/8 become 0, 0.5 and 0.125, so the
  // fraction is 0.25.
  const double common = static_cast<double>(a.scale) * b.scale * t.scale;
  const double ta = static_cast<double>(a.value) * b.scale * t.scale / common;
  const double tb = static_cast<double>(b.value) * a.scale * t.scale / common;
  const double tt = static_cast<double>(t.value) * a.scale * b.scale / common;
  // Keeps the division below from a zero or negative span.
  if (tb <= ta) return 0;
  const double f = (tt - ta) / (tb - ta);
  return f < 0 ? 0 : (f > 1 ? 1 : f);
}

double Lerp(const double& a, const double& b, double f) { return a + (b - a) * f; }

Vec2 Lerp(const Vec2& a, const Vec2& b, double f) { return {Lerp(a[0], b[0], f), Lerp(a[1], b[1], f)}; }

MaskPath Lerp(const MaskPath& a, const MaskPath& b, double f) {
  if (a.closed != b.closed || a.vertices.size() != b.vertices.size()) return a;
  // The copy brings the closed flag and vertex count, so the loop only overwrites coordinates.
  MaskPath out = a;
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const MaskVertex& p = a.vertices[i];
    const MaskVertex& q = b.vertices[i];
    out.vertices[i] = {Lerp(p.x, q.x, f),       Lerp(p.y, q.y, f),       Lerp(p.in_x, q.in_x, f),
                       Lerp(p.in_y, q.in_y, f), Lerp(p.out_x, q.out_x, f), Lerp(p.out_y, q.out_y, f)};
  }
  return out;
}

}  // namespace tessary::model
