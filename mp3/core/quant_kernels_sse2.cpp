// The SSE2 build's quantiser kernels: power 3/4 from reciprocal square-root estimates with one
// Newton step each, in groups of four lines; the tail of a band runs the same arithmetic on
// single lanes, so no result is written past the band.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "mp3/core/quant_kernels.h"

namespace mp3::sse2 {
namespace {

// sqrt(a) from r ~ 1/sqrt(a): y = a r, refined as -0.5 y (r y - 3); a zero input gives 0.
inline __m128 refined_sqrt(__m128 a) {
  // The mask clears the infinite estimate that _mm_rsqrt_ps returns for 0; otherwise 0 times
  // infinity would put NaN in that lane.
  const __m128 zero = _mm_setzero_ps();
  const __m128 nonzero = _mm_cmpgt_ps(a, zero);
  const __m128 r = _mm_and_ps(_mm_rsqrt_ps(a), nonzero);
  const __m128 y = _mm_mul_ps(a, r);
  const __m128 t = _mm_sub_ps(_mm_mul_ps(r, y), _mm_set1_ps(3.0f));
  return _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.5f), y), t);
}

// a^(3/4) is the product of the square root and the fourth root, so the second call takes the
// first one's result: 16 gives 4, then 2, and 8 in all.
inline __m128 power_three_quarters(__m128 a) {
  const __m128 s = refined_sqrt(a);
  return _mm_mul_ps(s, refined_sqrt(s));
}

inline __m128 abs_ps(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// Truncation with the sign of the input; lanes past the int range are held below it.
inline __m128i signed_trunc(__m128 magnitude, __m128 sign_source) {
  // The bound is the largest float below 2^31. Without it the conversion would turn bigger lanes
  // into the most negative integer, which a test against an upper limit would miss. A NaN
  // magnitude also becomes the bound, since _mm_min_ps returns its second operand then.
  const __m128 held = _mm_min_ps(magnitude, _mm_set1_ps(2147483520.0f));
  const __m128i v = _mm_cvttps_epi32(held);
  const __m128i negative = _mm_castps_si128(_mm_cmplt_ps(sign_source, _mm_setzero_ps()));
  // Two's complement negation under a mask: where the mask is -1, 5 becomes -6 and then -5; where
  // it is 0, the lane stays as it is.
  return _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
}

// Calls group(i, count) for each block of up to four lines. With n = 6 it stores four results
// directly, then calls group(4, 2) and copies just two lanes out of the local buffer.
template <typename Group>
void by_groups(int32_t n, Group group, int32_t* q) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(q + i), group(i, 4));
  if (i < n) {
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), group(i, n - i));
    std::copy(lanes, lanes + (n - i), q + i);
  }
}

// Reads no element beyond p + count. The lanes left at 0 are harmless because by_groups drops
// them.
inline __m128 load_partial(const float* p, int32_t count) {
  if (count == 4) return _mm_loadu_ps(p);
  alignas(16) float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::copy(p, p + count, lanes);
  return _mm_load_ps(lanes);
}

float dequant_storage[kDequantEntries];
bool dequant_built = false;

}  // namespace

// The output keeps the sign of x, which quant_band_scaled depends on. The last n % 4 lines use
// double-precision roots, so their rounding can differ from that of the grouped lines.
void quant_band_magnitudes(float* out, const float* x, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(x + i);
    const __m128 p = power_three_quarters(abs_ps(v));
    const __m128 sign = _mm_and_ps(v, _mm_set1_ps(-0.0f));
    _mm_storeu_ps(out + i, _mm_or_ps(p, sign));
  }
  for (; i < n; ++i) {
    const double a = std::fabs(double(x[i]));
    const float p = float(std::sqrt(a) * std::sqrt(std::sqrt(a)));
    out[i] = x[i] < 0 ? -p : p;
  }
}

// Works straight from spectral values. With s = 16 the multiplier is 0.125, so x = 256 gives 64 *
// 0.125 + 0.4054 = 8.4054 and is stored as 8.
void quant_band_direct(int32_t s, int32_t n, const float* x, int32_t* q) {
  const __m128 m = _mm_set1_ps(step_multiplier(s));
  const __m128 offset = _mm_set1_ps(kRoundingOffset);
  by_groups(
      n,
      [&](int32_t i, int32_t count) {
        const __m128 v = load_partial(x + i, count);
        const __m128 p = power_three_quarters(abs_ps(v));
        return signed_trunc(_mm_add_ps(_mm_mul_ps(p, m), offset), v);
      },
      q);
}

// Same result path as quant_band_direct, but p already holds the signed 3/4 powers, so trying
// several steps on one band repeats only the multiplication.
void quant_band_scaled(int32_t s, int32_t n, const float* p, int32_t* q) {
  const __m128 m = _mm_set1_ps(step_multiplier(s));
  const __m128 offset = _mm_set1_ps(kRoundingOffset);
  by_groups(
      n,
      [&](int32_t i, int32_t count) {
        const __m128 v = load_partial(p + i, count);
        return signed_trunc(_mm_add_ps(_mm_mul_ps(abs_ps(v), m), offset), v);
      },
      q);
}

// Quantises and sums the squared error against |x| in one pass. For x = 256, s = 16 the value 8
// dequantises to 16 * 16 = 256, an error of about 0. The sign comes from x, so p serves as
// magnitude only.
float quant_band_noise(const float* x, const float* p, int32_t* q, int32_t n, int32_t s) {
  const float m = step_multiplier(s), d = dequant_multiplier(s);
  const float* table = dequant_table();
  float noise = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float scaled = std::min(std::fabs(p[i]) * m + kRoundingOffset, 2147483520.0f);
    const int32_t v = int32_t(scaled);
    q[i] = x[i] < 0 ? -v : v;
    // The table ends at 8191. On this return the rest of q is left unwritten, so the caller must
    // not use the band's values.
    if (v >= kDequantEntries) return kLargestFloat;
    const float e = table[v] * d - std::fabs(x[i]);
    noise += e * e;
  }
  // Turns a sum that overflowed to infinity into the largest finite float.
  return std::min(noise, kLargestFloat);
}

void quant_band_fourth_root(float* roots, const PsyResult* result, int32_t first, int32_t end) {
  for (int32_t c = first; c < end; ++c) {
    const PsyChannelResult& ch = result->channel[c];
    const int32_t n = ch.coded_bands;
    float* out = roots + c * kBandSlots;
    // Groups of four by two unrefined estimates (about 12 bits); the last one to four bands exact.
    int32_t b = 0;
    // The strict comparison leaves a final full group to the exact loop: with n = 8, bands 0 to 3
    // are estimated and 4 to 7 are exact.
    for (; b + 4 < n; b += 4) {
      const __m128 a = _mm_max_ps(_mm_loadu_ps(ch.allowed_distortion + b), _mm_setzero_ps());
      const __m128 nonzero = _mm_cmpgt_ps(a, _mm_setzero_ps());
      const __m128 r1 = _mm_and_ps(_mm_rsqrt_ps(a), nonzero);
      const __m128 s = _mm_mul_ps(a, r1);  // ~sqrt(a)
      const __m128 r2 = _mm_and_ps(_mm_rsqrt_ps(s), nonzero);
      _mm_storeu_ps(out + b, _mm_mul_ps(s, r2));  // ~sqrt(sqrt(a))
    }
    for (; b < n; ++b) out[b] = std::sqrt(std::sqrt(std::max(ch.allowed_distortion[b], 0.0f)));
  }
}

const float* dequant_table() {
  if (!dequant_built) {
    // Single-precision power, unlike the x87 table, so entries may differ in their last bits
    // between the two builds.
    for (int32_t i = 0; i < kDequantEntries; ++i) dequant_storage[i] = std::pow(float(i), 1.3333334f);
    dequant_built = true;
  }
  return dequant_storage;
}

}  // namespace mp3::sse2

namespace mp3 {
// Entries are matched to the struct by position. The direct and scaled kernels have the same
// signature, so swapping them would still compile.
const QuantKernels quant_kernels_sse2 = {sse2::quant_band_magnitudes, sse2::quant_band_direct,       sse2::quant_band_scaled,
                                         sse2::quant_band_noise,      sse2::quant_band_fourth_root, sse2::dequant_table};
}  // namespace mp3
