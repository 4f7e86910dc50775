#include "mp3/surround/real_fft.h"

#include <cmath>
#include <cstring>

#include "mp3/front/aligned_memory.h"

namespace mp3 {

namespace {

// In-place complex FFT of m = n/2 points, interleaved re/im; sign -1 forward, +1 inverse.
void complex_fft(SurroundFft* fft, float* z, int32_t sign) {
  const int32_t m = fft->n / 2;
  for (int32_t i = 0; i < m; ++i) {
    const int32_t j = fft->bit_reverse[i];
    if (j > i) {
      std::swap(z[2 * i], z[2 * j]);
      std::swap(z[2 * i + 1], z[2 * j + 1]);
    }
  }
  for (int32_t len = 2; len <= m; len <<= 1) {
    const int32_t step = fft->n / len;  // twiddle of exp(-2 pi i k / len) is table entry k * step
    for (int32_t start = 0; start < m; start += len) {
      for (int32_t k = 0; k < len / 2; ++k) {
        const float wr = fft->cosine[k * step];
        const float wi = sign < 0 ? fft->minus_sine[k * step] : -fft->minus_sine[k * step];
        float* a = z + 2 * (start + k);
        float* b = z + 2 * (start + k + len / 2);
        const float tr = b[0] * wr - b[1] * wi;
        const float ti = b[0] * wi + b[1] * wr;
        b[0] = a[0] - tr;
        b[1] = a[1] - ti;
        a[0] += tr;
        a[1] += ti;
      }
    }
  }
}

}  // namespace

int32_t surround_fft_init(SurroundFft* fft, int32_t n) {
  std::memset(fft, 0, sizeof(*fft));
  if (n < 4 || n > 2048 || (n & (n - 1)) != 0) return 0;
  fft->n = n;
  const int32_t m = n / 2;
  fft->bit_reverse = static_cast<int32_t*>(mem_alloc(sizeof(int32_t) * size_t(m), "", 0));
  fft->cosine = static_cast<float*>(mem_alloc(sizeof(float) * size_t(m), "", 0));
  fft->minus_sine = static_cast<float*>(mem_alloc(sizeof(float) * size_t(m), "", 0));
  fft->work = static_cast<float*>(mem_alloc(sizeof(float) * size_t(n), "", 0));
  if (!fft->bit_reverse || !fft->cosine || !fft->minus_sine || !fft->work) {
    surround_fft_free(fft);
    return 0;
  }
  int32_t bits = 0;
  while ((1 << bits) < m) ++bits;
  for (int32_t i = 0; i < m; ++i) {
    int32_t r = 0;
    for (int32_t b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    fft->bit_reverse[i] = r;
    const double angle = 2.0 * M_PI * double(i) / double(n);
    fft->cosine[i] = float(std::cos(angle));
    fft->minus_sine[i] = float(-std::sin(angle));
  }
  return 1;
}

void surround_fft_free(SurroundFft* fft) {
  mem_free(fft->bit_reverse, "", 0);
  mem_free(fft->cosine, "", 0);
  mem_free(fft->minus_sine, "", 0);
  mem_free(fft->work, "", 0);
  std::memset(fft, 0, sizeof(*fft));
}

void surround_fft_forward(SurroundFft* fft, const float* input, float* re, float* im) {
  const int32_t n = fft->n, m = n / 2;
  float* z = fft->work;
  std::memcpy(z, input, sizeof(float) * size_t(n));  // even samples real, odd imaginary
  complex_fft(fft, z, -1);
  // Split the packed spectrum: X[k] = E[k] + W^k O[k], W = exp(-2 pi i / n).
  re[0] = z[0] + z[1];
  im[0] = 0.0f;
  re[m] = z[0] - z[1];
  im[m] = 0.0f;
  for (int32_t k = 1; k < m; ++k) {
    const float ar = z[2 * k], ai = z[2 * k + 1];
    const float br = z[2 * (m - k)], bi = -z[2 * (m - k) + 1];  // conj Z[m-k]
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
    const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);  // (Z - conj) / 2i
    const float wr = fft->cosine[k], wi = fft->minus_sine[k];
    re[k] = er + wr * orr - wi * oi;
    im[k] = ei + wr * oi + wi * orr;
  }
}

void surround_fft_inverse(SurroundFft* fft, const float* re, const float* im, float* output) {
  const int32_t n = fft->n, m = n / 2;
  float* z = fft->work;
  // Rebuild Z[k] = E[k] + i O[k] from X[k] and conj X[m-k]; the 1/2 factors give the 1/n scale
  // together with the 1/m below.
  for (int32_t k = 0; k < m; ++k) {
    const float ar = re[k], ai = k == 0 ? 0.0f : im[k];
    const float br = re[m - k], bi = (m - k == m) ? 0.0f : -im[m - k];  // conj X[m-k]
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
    const float dr = 0.5f * (ar - br), di = 0.5f * (ai - bi);
    // O[k] = (X[k] - conj X[m-k]) / 2 * conj(W^k)
    const float wr = fft->cosine[k], wi = -fft->minus_sine[k];
    const float orr = dr * wr - di * wi, oi = dr * wi + di * wr;
    z[2 * k] = er - oi;
    z[2 * k + 1] = ei + orr;
  }
  complex_fft(fft, z, +1);
  const float scale = 1.0f / float(m);
  for (int32_t i = 0; i < n; ++i) output[i] = z[i] * scale;
}

}  // namespace mp3
