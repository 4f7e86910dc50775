/*
 * Converts 2x3 matrices and points between float and 16.16 fixed point, and inverts, concatenates
 * and applies the float form. The conversions through the x87 unit depend on its current rounding
 * mode, so the callers here hold an FPModeGuard around them. FixedFromFloat rounds by itself and
 * needs no guard.
 */
#include "fonts/numeric/fixed_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/numeric/fp_mode_guard.h"

namespace {

constexpr int32_t kIndefinite = std::numeric_limits<int32_t>::min();

int32_t Saturate(int32_t r, float x) {
  // The x87 unit answers an out-of-range conversion with its integer indefinite, which is also
  // an exact -2147483648: both become the nearest representable magnitude.
  if (r != kIndefinite) return r;
  // A NaN also converts to the indefinite value and, not being below zero, becomes 2147483647.
  return x < 0 ? -2147483647 : 2147483647;
}

float FromFixed(int32_t v) { return static_cast<float>(v * (1.0 / 65536.0)); }

void Bounds(const float (&xs)[4], const float (&ys)[4], float* out) {
  out[0] = *std::min_element(xs, xs + 4);
  out[1] = *std::min_element(ys, ys + 4);
  out[2] = *std::max_element(xs, xs + 4);
  out[3] = *std::max_element(ys, ys + 4);
}

}  // namespace

int32_t X87FloatToInt32(float x) {
  int32_t r = 0;
  asm volatile("flds %1\n\tfistpl %0" : "=m"(r) : "m"(x));
  return Saturate(r, x);
}

int32_t RoundFloatToInt32(float x) {
  int32_t r = 0;
  const float half = 0.5f;
  // Under round-down, 2.5 gives 3 and -2.5 gives -2. The sign test below uses x itself, not the
  // sum.
  asm volatile("flds %1\n\tfadds %2\n\tfistpl %0" : "=m"(r) : "m"(x), "m"(half));
  return Saturate(r, x);
}

bool FixedMatrixFromFloat(const float* in, int32_t* out) {
  for (int i = 0; i < 6; ++i)
    if (!(in[i] > -32768.0f && in[i] < 32768.0f)) return false;  // a NaN fails too
  // All six elements are checked before this point, so a rejected matrix neither changes the mode
  // nor leaves out half written. Scaling by 65536 is exact and, within the checked range, fits 32
  // bits: 1.5 becomes 98304.
  FPModeGuard guard(4, true, false);
  for (int i = 0; i < 6; ++i)
    out[i] = RoundFloatToInt32(static_cast<float>(static_cast<double>(in[i]) * 65536.0));
  return true;
}

void FloatMatrixFromFixed(const int32_t* in, float* out) {
  for (int i = 0; i < 6; ++i) out[i] = FromFixed(in[i]);
}

int32_t FixedFromFloat(float x) {
  const float t = static_cast<float>(x * 65536.0 + (x < 0 ? -0.5 : 0.5));
  // The limits are -32767 and 32767 times 65536. NaN fails this comparison and is caught by the
  // next line, so the cast sees only values in range.
  if (t <= -2147418112.0f) return static_cast<int32_t>(0x80010000u);
  if (std::isnan(t) || t > 2147418112.0f) return 0x7FFF0000;
  return static_cast<int32_t>(t);
}

void InvertMatrix(float* m) {
  const float a = m[0], b = m[1], c = m[2], d = m[3], tx = m[4], ty = m[5];
  const float det = a * d - c * b;
  if (det == 0.0f) return;
  const float a2 = d / det, b2 = -b / det, c2 = -c / det, d2 = a / det;
  m[0] = a2;
  m[1] = b2;
  m[2] = c2;
  m[3] = d2;
  // The new translation is the old one negated and sent through the inverted linear part: {2, 0,
  // 0, 4, 6, 8} becomes {0.5, 0, 0, 0.25, -3, -2}.
  m[4] = -(a2 * tx) - c2 * ty;
  m[5] = -(b2 * tx) - d2 * ty;
}

float* ConcatMatrix(const float* m1, const float* m2, float* out) {
  // All six products are finished before out is written, which is what lets out alias either
  // input.
  const float r[6] = {m1[0] * m2[0] + m1[1] * m2[2],         m1[0] * m2[1] + m1[1] * m2[3],
                      m1[2] * m2[0] + m1[3] * m2[2],         m1[2] * m2[1] + m1[3] * m2[3],
                      m1[4] * m2[0] + m1[5] * m2[2] + m2[4], m1[4] * m2[1] + m1[5] * m2[3] + m2[5]};
  std::copy(r, r + 6, out);
  return out;
}

float* ConcatMatrixInPlace(float* m1, const float* m2) { return ConcatMatrix(m1, m2, m1); }

void TransformPoint(const float* m, float* p) {
  // Both coordinates are copied first because the second result still needs the old x.
  const float x = p[0], y = p[1];
  p[0] = m[0] * x + m[2] * y + m[4];
  p[1] = m[1] * x + m[3] * y + m[5];
}

int32_t TransformFixedPoint(const float* m, int32_t* point) {
  float p[2] = {FromFixed(point[0]), FromFixed(point[1])};
  TransformPoint(m, p);
  point[0] = FixedFromFloat(p[0]);
  point[1] = FixedFromFloat(p[1]);
  return point[1];
}

void TransformVector(const float* m, float* v) {
  const float x = v[0], y = v[1];
  v[0] = m[0] * x + m[2] * y;
  v[1] = m[1] * x + m[3] * y;
}

void TransformRect(const float* m, float* rect) {
  float xs[4], ys[4];
  const float corners[4][2] = {
      {rect[0], rect[1]}, {rect[2], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}};
  for (int i = 0; i < 4; ++i) {
    float p[2] = {corners[i][0], corners[i][1]};
    TransformPoint(m, p);
    xs[i] = p[0];
    ys[i] = p[1];
  }
  // Taking minima and maxima leaves the rectangle ordered even when the matrix mirrors or rotates
  // it.
  Bounds(xs, ys, rect);
}

void TransformIntRectBounds(const float* m, int32_t* rect) {
  float r[4] = {static_cast<float>(rect[0]), static_cast<float>(rect[1]),
                static_cast<float>(rect[2]), static_cast<float>(rect[3])};
  TransformRect(m, r);
  // The guard starts after the corners are mapped, so only the conversions see round-down. Low
  // edges are floored; high edges first gain almost one, so 2.25 ends as 3.
  FPModeGuard guard(4, true, false);
  const float justBelowOne = 0.99999988f;
  rect[0] = X87FloatToInt32(r[0]);
  rect[1] = X87FloatToInt32(r[1]);
  rect[2] = X87FloatToInt32(r[2] + justBelowOne);
  rect[3] = X87FloatToInt32(r[3] + justBelowOne);
}
