// SSE kernels with packed fast paths for 16-byte-aligned arrays. An unaligned array sends the whole
// call to the plain kernel, so results never depend on where a block of four happens to start.
#include "mp3/front/vector_kernels.h"
#include "mp3/front/sse_blocks.h"

#include <cstdint>
#include <xmmintrin.h>

namespace mp3::sse {
void add(const float* a, const float* b, float* c, int32_t n) {
  // _mm_load_ps and _mm_store_ps fault on an address that is not a multiple of 16, so all three
  // arrays must pass before the packed path may run.
  if (!aligned(a) || !aligned(b) || !aligned(c)) return plain::add(a, b, c, n);
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(c + i, _mm_add_ps(_mm_load_ps(a + i), _mm_load_ps(b + i))); },
      [&](int32_t i) { c[i] = a[i] + b[i]; });
}

void mul(const float* a, const float* b, float* c, int32_t n) {
  if (!aligned(a) || !aligned(b) || !aligned(c)) return plain::mul(a, b, c, n);
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(c + i, _mm_mul_ps(_mm_load_ps(a + i), _mm_load_ps(b + i))); },
      [&](int32_t i) { c[i] = a[i] * b[i]; });
}

void copy(const void* src, void* dst, int32_t n) {
  if (!aligned(src) || !aligned(dst)) return plain::copy(src, dst, n);
  auto s = static_cast<const float*>(src);
  auto d = static_cast<float*>(dst);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // The hint reaches 64 floats (256 bytes) ahead, which near the end lies beyond the array; a
    // prefetch does not fault, so no bound check is needed.
    _mm_prefetch(reinterpret_cast<const char*>(s + i + 64), _MM_HINT_NTA);
    _mm_store_ps(d + i, _mm_load_ps(s + i));
    _mm_store_ps(d + i + 4, _mm_load_ps(s + i + 4));
  }
  // The tail is copied as words so that integer payloads pass bit for bit.
  plain::copy(s + i, d + i, n - i);
}

void scale(float k, const float* src, float* dst, int32_t n) {
  if (!aligned(src) || !aligned(dst)) return plain::scale(k, src, dst, n);
  const __m128 kk = _mm_set1_ps(k);
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(dst + i, _mm_mul_ps(kk, _mm_load_ps(src + i))); },
      [&](int32_t i) { dst[i] = k * src[i]; });
}

void max(const float* a, const float* b, float* c, int32_t n) {
  if (!aligned(a) || !aligned(b) || !aligned(c)) return plain::max(a, b, c, n);
  // _mm_max_ps returns its second operand when either input is a NaN. The scalar comparison is
  // false then and picks b too, so the operand order matters.
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(c + i, _mm_max_ps(_mm_load_ps(a + i), _mm_load_ps(b + i))); },
      [&](int32_t i) { c[i] = a[i] >= b[i] ? a[i] : b[i]; });
}

void clip(float lo, float hi, const float* src, float* dst, int32_t n) {
  if (!aligned(src) || !aligned(dst)) return plain::clip(lo, hi, src, dst, n);
  const __m128 l = _mm_set1_ps(lo), h = _mm_set1_ps(hi);
  int32_t i = 0;
  // The maximum is taken first, so if lo exceeds hi the result is hi. A NaN sample becomes lo,
  // because _mm_max_ps then returns its second operand; swapping src and l would turn it into hi.
  for (; i + 4 <= n; i += 4) _mm_store_ps(dst + i, _mm_min_ps(_mm_max_ps(_mm_load_ps(src + i), l), h));
  plain::clip(lo, hi, src + i, dst + i, n - i);
}

double dot(const float* a, const float* b, int32_t n) {
  if (!aligned(a) || !aligned(b)) return plain::dot(a, b, n);
  __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();  // lanes 0-3 and 4-7
  int32_t i = 0;
  // With n = 15 this loop takes elements 0-7, the single block below takes 8-11 and the scalar
  // loop takes 12-14.
  for (; i + 8 <= n; i += 8) {
    lo = _mm_add_ps(lo, _mm_mul_ps(_mm_load_ps(a + i), _mm_load_ps(b + i)));
    hi = _mm_add_ps(hi, _mm_mul_ps(_mm_load_ps(a + i + 4), _mm_load_ps(b + i + 4)));
  }
  if (i + 4 <= n) {
    lo = _mm_add_ps(lo, _mm_mul_ps(_mm_load_ps(a + i), _mm_load_ps(b + i)));
    i += 4;
  }
  alignas(16) float p[4];
  _mm_store_ps(p, _mm_add_ps(lo, hi));
  // Float addition is not associative, so another order of these four lanes could change the last
  // bits of the result.
  const float s = (p[1] + p[3]) + (p[0] + p[2]);
  double sum = s;
  // The packed part is summed in float; the at most three leftover products are formed and added
  // in double.
  for (; i < n; ++i) sum += double(a[i]) * double(b[i]);
  return sum;
}

void fill(float value, float* dst, int32_t n) {
  if (!aligned(dst)) return plain::fill(value, dst, n);
  const __m128 v = _mm_set1_ps(value);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_store_ps(dst + i, v);
  plain::fill(value, dst + i, n - i);
}

}  // namespace mp3::sse
