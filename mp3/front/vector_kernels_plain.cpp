// Portable kernels: the table's initial contents. Arithmetic is done in double and rounded to float
// when stored, which equals single-precision IEEE arithmetic for + - * / and keeps the reductions
// accurate.
#include "mp3/front/vector_kernels.h"

#include <cmath>
#include <cstring>

namespace mp3::plain {

// Runs simple loops over float and 32-bit arrays, one element at a time and with no state shared
// between calls. Counts and strides are in elements, a count of zero or less touches nothing, and
// strided indexes are widened to ptrdiff_t before the multiplication. The element-wise loops read
// their inputs before storing, so they can work in place.
void add(const float* a, const float* b, float* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = static_cast<float>(double(a[i]) + double(b[i]));
}

void add_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    c[std::ptrdiff_t(i) * cs] = static_cast<float>(double(a[std::ptrdiff_t(i) * as]) + double(b[std::ptrdiff_t(i) * bs]));
}

void mul(const float* a, const float* b, float* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = static_cast<float>(double(a[i]) * double(b[i]));
}

void div(const float* a, const float* b, float* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = static_cast<float>(double(a[i]) / double(b[i]));
}

void copy(const void* src, void* dst, int32_t n) {
  // The factor 4 is the element size in bytes. memcpy requires that the two ranges do not overlap.
  if (n > 0) std::memcpy(dst, src, std::size_t(n) * 4);
}

void copy_strided(const void* src, int32_t ss, void* dst, int32_t ds, int32_t n) {
  // Moving the elements as uint32_t keeps their bit patterns, whether they hold floats or
  // integers.
  auto s = static_cast<const uint32_t*>(src);
  auto d = static_cast<uint32_t*>(dst);
  for (int32_t i = 0; i < n; ++i) d[std::ptrdiff_t(i) * ds] = s[std::ptrdiff_t(i) * ss];
}

void scale(float k, const float* src, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<float>(double(k) * double(src[i]));
}

void scale_strided(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    dst[std::ptrdiff_t(i) * ds] = static_cast<float>(double(k) * double(src[std::ptrdiff_t(i) * ss]));
}

void max(const float* a, const float* b, float* c, int32_t n) {
  // If either value is NaN the comparison fails and b is taken.
  for (int32_t i = 0; i < n; ++i) c[i] = a[i] >= b[i] ? a[i] : b[i];
}

void clip(float lo, float hi, const float* src, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const float x = src[i];
    // NaN fails both tests and is stored unchanged.
    dst[i] = x < lo ? lo : (x >= hi ? hi : x);
  }
}

void exp(const float* src, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<float>(std::exp(double(src[i])));
}

void log_scaled(float a, float b, const float* src, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<float>(double(a) * std::log(double(b) * double(src[i])));
}

double dot(const float* a, const float* b, int32_t n) {
  double s = 0.0;
  // A product of two floats is exact in double (24 + 24 bits fit in 53), so only the additions
  // round.
  for (int32_t i = 0; i < n; ++i) s += double(a[i]) * double(b[i]);
  return s;
}

void fill(float value, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = value;
}

void fill_int(int32_t value, int32_t* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = value;
}

}  // namespace mp3::plain
