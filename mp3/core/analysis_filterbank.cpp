#include "mp3/core/analysis_filterbank.h"

#include <cmath>
#include <cstring>

#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Dct32Table {
  float c[32][32];
  Dct32Table() {
    for (int k = 0; k < 32; ++k)
      for (int n = 0; n < 32; ++n) c[k][n] = static_cast<float>(std::cos(n * (2 * k + 1) * kPi / 64.0));
  }
};

const Dct32Table& dct32_table() {
  static const Dct32Table table;
  return table;
}

}  // namespace

void dct32(int32_t n, float* x) {
  if (n != 32) return;
  const Dct32Table& t = dct32_table();
  float y[32];
  for (int k = 0; k < 32; ++k) {
    double s = 0.0;
    for (int i = 0; i < 32; ++i) s += double(t.c[k][i]) * x[i];
    y[k] = static_cast<float>(s);
  }
  std::memcpy(x, y, sizeof y);
}

int32_t polyphase_reset(PolyphaseState* state, const float* window) {
  vec_fill(0.0f, state->history, kPolyphaseTaps);
  std::memcpy(state->window, window, sizeof state->window);
  state->position = 0;
  dct32_table();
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
