#include "mp3/core/analysis_filterbank.h"

#include <cmath>
#include <cstring>

#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Fast DCT-III by even/odd splitting (Lee): the even inputs form a half-length DCT-III, the odd
// ones (each added to its lower odd neighbour) another, scaled back by 1 / (2 cos); about 80
// multiplications for 32 points. Computed in double, so the result is the exact transform rounded
// to single precision once.
template <int N>
struct DctScales {
  double inv[N / 2];
  DctScales() {
    for (int k = 0; k < N / 2; ++k) inv[k] = 0.5 / std::cos(kPi * (2 * k + 1) / (2.0 * N));
  }
};

template <int N>
void dct3(const double* x, double* y) {
  if constexpr (N == 1) {
    y[0] = x[0];
  } else {
    static const DctScales<N> scales;
    double even[N / 2], odd[N / 2], e[N / 2], o[N / 2];
    for (int m = 0; m < N / 2; ++m) {
      even[m] = x[2 * m];
      odd[m] = x[2 * m + 1] + (m > 0 ? x[2 * m - 1] : 0.0);
    }
    dct3<N / 2>(even, e);
    dct3<N / 2>(odd, o);
    for (int k = 0; k < N / 2; ++k) {
      const double t = o[k] * scales.inv[k];
      y[k] = e[k] + t;
      y[N - 1 - k] = e[k] - t;
    }
  }
}

}  // namespace

void dct32(int32_t n, float* x) {
  if (n != 32) return;
  double in[32], out[32];
  for (int i = 0; i < 32; ++i) in[i] = x[i];
  dct3<32>(in, out);
  for (int i = 0; i < 32; ++i) x[i] = static_cast<float>(out[i]);
}

int32_t polyphase_reset(PolyphaseState* state, const float* window) {
  vec_fill(0.0f, state->history, kPolyphaseTaps);
  std::memcpy(state->window, window, sizeof state->window);
  state->position = 0;
  return 0;
}

int32_t polyphase_analysis(PolyphaseState* state, const float* samples, float* rows) {
  float* X = state->history;
  const float* c = state->window;
  for (int32_t t = 0; t < 18; ++t) {
    std::memmove(X + 32, X, sizeof(float) * (kPolyphaseTaps - 32));
    for (int32_t i = 0; i < 32; ++i) X[i] = samples[2 * (t * 32 + 31 - i)];
    double Y[64];
    for (int32_t k = 0; k < 64; ++k) {
      double s = 0.0;
      for (int32_t j = 0; j < 8; ++j) s += double(c[k + 64 * j]) * X[k + 64 * j];
      Y[k] = s;
    }
    float a[32];
    a[0] = static_cast<float>(Y[16]);
    for (int32_t n = 1; n <= 15; ++n) a[n] = static_cast<float>(Y[16 - n] + Y[16 + n]);
    a[16] = static_cast<float>(Y[0] + Y[32]);
    for (int32_t n = 17; n <= 31; ++n) a[n] = static_cast<float>(Y[16 + n] - Y[80 - n]);
    dct32(32, a);
    for (int32_t m = 0; m < 32; ++m) {
      const bool invert = (m & 1) && (t & 1);
      rows[m * kSubbandRowLength + 18 + t] = invert ? -a[m] : a[m];
    }
    state->position = (state->position + kPolyphaseTaps - 32) % kPolyphaseTaps;
  }
  return 1;
}

}  // namespace mp3
