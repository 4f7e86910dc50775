#include "mp3/resample/real_fft.h"

#include <cmath>
#include <complex>

namespace mp3 {
namespace {

using Complex = std::complex<float>;
constexpr int32_t kN = kRealFftSize;

int32_t reverse_bits(int32_t v, int32_t bits) {
  int32_t r = 0;
  for (int32_t b = 0; b < bits; ++b) r |= ((v >> b) & 1) << (bits - 1 - b);
  return r;
}

struct Tables {
  Complex twiddle[kN / 2];           // e^(-2 pi i k / N)
  int32_t re_pos[kN / 2];            // per bin 1..511
  int32_t im_pos[kN / 2];
  Tables() {
    for (int32_t k = 0; k < kN / 2; ++k) {
      const double a = -2.0 * 3.14159265358979323846 * k / kN;
      twiddle[k] = Complex(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
    }
    for (int32_t m = 1; m <= 9; ++m) {
      for (int32_t t = 0; t < (1 << (m - 1)); ++t) {
        const int32_t p = (1 << m) + 2 * t;
        const int32_t k = reverse_bits(p / 2, 9);
        re_pos[k] = p;
        im_pos[k] = (1 << (m + 1)) - 1 - 2 * t;
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// In-place radix-2 transform; sign -1 forward, +1 inverse (both unnormalised).
void complex_fft(Complex* x, int32_t sign) {
  const Tables& t = tables();
  for (int32_t i = 0; i < kN; ++i) {
    const int32_t j = reverse_bits(i, 10);
    if (j > i) std::swap(x[i], x[j]);
  }
  for (int32_t span = 2; span <= kN; span *= 2) {
    const int32_t step = kN / span;
    for (int32_t start = 0; start < kN; start += span) {
      for (int32_t k = 0; k < span / 2; ++k) {
        Complex w = t.twiddle[k * step];
        if (sign > 0) w = std::conj(w);
        const Complex u = x[start + k];
        const Complex v = x[start + k + span / 2] * w;
        x[start + k] = u + v;
        x[start + k + span / 2] = u - v;
      }
    }
  }
}

}  // namespace

void real_fft_bin_positions(int32_t k, int32_t& re, int32_t& im) {
  re = tables().re_pos[k];
  im = tables().im_pos[k];
}

void real_fft_forward(float* data) {
  Complex x[kN];
  for (int32_t i = 0; i < kN; ++i) x[i] = Complex(data[i], 0.0f);
  complex_fft(x, -1);
  const Tables& t = tables();
  data[0] = x[0].real();
  data[1] = x[kN / 2].real();
  for (int32_t k = 1; k < kN / 2; ++k) {
    data[t.re_pos[k]] = x[k].real();
    data[t.im_pos[k]] = -x[k].imag();
  }
}

void real_fft_inverse(float* data) {
  Complex x[kN];
  const Tables& t = tables();
  x[0] = Complex(data[0], 0.0f);
  x[kN / 2] = Complex(data[1], 0.0f);
  for (int32_t k = 1; k < kN / 2; ++k) {
    const Complex v(data[t.re_pos[k]], -data[t.im_pos[k]]);
    x[k] = v;
    x[kN - k] = std::conj(v);
  }
  complex_fft(x, +1);
  for (int32_t i = 0; i < kN; ++i) data[i] = x[i].real();
}

}  // namespace mp3
