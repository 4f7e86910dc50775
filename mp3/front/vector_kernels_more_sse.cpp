// SSE kernels of the slots beyond the analysis set, and what install puts into those slots.
// Kernels without a packed fast path are the plain algorithm, which on x86-64 is already built for
// SSE, so those slots keep the same functions in both sets.
#include <cstdint>
#include <cmath>
#include <emmintrin.h>

#include "mp3/front/kernel_table.h"
#include "mp3/front/vector_kernels_more.h"
#include "mp3/front/sse_blocks.h"

namespace mp3 {
namespace sse {
void sub(const float* a, const float* b, float* c, int32_t n) {
  if (!aligned(a) || !aligned(b) || !aligned(c)) return plain::sub(a, b, c, n);
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(c + i, _mm_sub_ps(_mm_load_ps(a + i), _mm_load_ps(b + i))); },
      [&](int32_t i) { c[i] = a[i] - b[i]; });
}

void min(const float* a, const float* b, float* c, int32_t n) {
  if (!aligned(a) || !aligned(b) || !aligned(c)) return plain::min(a, b, c, n);
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(c + i, _mm_min_ps(_mm_load_ps(a + i), _mm_load_ps(b + i))); },
      [&](int32_t i) { c[i] = a[i] <= b[i] ? a[i] : b[i]; });
}

void abs(const float* src, float* dst, int32_t n) {
  if (!aligned(src) || !aligned(dst)) return plain::abs(src, dst, n);
  const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  elementwise(
      n, [&](int32_t i) { _mm_store_ps(dst + i, _mm_and_ps(_mm_load_ps(src + i), mask)); },
      [&](int32_t i) { dst[i] = src[i] < 0.0f || (src[i] == 0.0f && std::signbit(src[i])) ? -src[i] : src[i]; });
}

// Eight single-precision lanes of squared differences, folded as the dot product folds them.
double dist2(const float* a, const float* b, int32_t n) {
  if (!aligned(a) || !aligned(b)) return plain::dist2(a, b, n);
  __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128 d0 = _mm_sub_ps(_mm_load_ps(a + i), _mm_load_ps(b + i));
    const __m128 d1 = _mm_sub_ps(_mm_load_ps(a + i + 4), _mm_load_ps(b + i + 4));
    lo = _mm_add_ps(lo, _mm_mul_ps(d0, d0));
    hi = _mm_add_ps(hi, _mm_mul_ps(d1, d1));
  }
  if (i + 4 <= n) {
    const __m128 d0 = _mm_sub_ps(_mm_load_ps(a + i), _mm_load_ps(b + i));
    lo = _mm_add_ps(lo, _mm_mul_ps(d0, d0));
    i += 4;
  }
  alignas(16) float p[4];
  _mm_store_ps(p, _mm_add_ps(lo, hi));
  const float s = (p[1] + p[3]) + (p[0] + p[2]);
  double sum = s;
  for (; i < n; ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  return sum;
}

// A reciprocal estimate refined by one Newton step; part of the set but never installed, since
// the exact divide is needed.
void div_estimate(const float* a, const float* b, float* c, int32_t n) {
  int32_t i = 0;
  if (aligned(a) && aligned(b) && aligned(c)) {
    const __m128 two = _mm_set1_ps(2.0f);
    for (; i + 4 <= n; i += 4) {
      const __m128 d = _mm_load_ps(b + i);
      __m128 r = _mm_rcp_ps(d);
      r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(d, r)));
      _mm_store_ps(c + i, _mm_mul_ps(_mm_load_ps(a + i), r));
    }
  }
  for (; i < n; ++i) c[i] = a[i] / b[i];
}

}  // namespace sse

void kernel_table_install_more(KernelTable& t, const ProcessorFeatures& features) {
  if (features.sse) {
    t.slot[kSlotSub] = reinterpret_cast<KernelFn>(static_cast<KernelBinary>(sse::sub));
    t.slot[kSlotMin] = reinterpret_cast<KernelFn>(static_cast<KernelBinary>(sse::min));
    t.slot[kSlotAbs] = reinterpret_cast<KernelFn>(static_cast<KernelUnary>(sse::abs));
    t.slot[kSlotDist2] = reinterpret_cast<KernelFn>(static_cast<KernelDot>(sse::dist2));
  }
  if (features.fpu) {
    t.slot[kSlotFloatToInt] = reinterpret_cast<KernelFn>(static_cast<KernelFloatToInt>(plain::float_to_int_truncating));
  }
}

}  // namespace mp3
