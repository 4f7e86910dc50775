#include "mp3/core/analysis_filterbank.h"

#include <algorithm>

#include "mp3/core/tables/layer3_tables.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {

void window_reorder(float* window) {
  for (int32_t block = 0; block < kPolyphaseTaps; block += 64) {
    std::reverse(window + block + 17, window + block + 32);
    std::reverse(window + block + 49, window + block + 64);
  }
}

int32_t polyphase_reset(PolyphaseState* state) {
  vec_fill(0.0f, state->history, kPolyphaseTaps);
  vec_fill(0.0f, state->mirror, kPolyphaseTaps);
  for (int32_t i = 0; i < kPolyphaseTaps; ++i) state->window[i] = float(tables::analysis_window_c[i]);
  window_reorder(state->window);
  state->position = 0;
  return 0;
}

// With X[i] the sample i places before the newest and c the window in the standard's order, the
// matrixing input is a[0] = Y[16], a[n] = Y[16 - n] + Y[16 + n] (n = 1 to 15), a[16] = Y[0] + Y[32],
// a[n] = Y[16 + n] - Y[80 - n] (n = 17 to 31), Y[k] = sum over j of c[k + 64j] X[k + 64j]. Within a
// block of 32 taps, tap m (1 to 15) pairs with tap 32 - m, which the mirror holds at m and the window
// in the filter's order at 16 + m, so both run over 16 contiguous lanes. Lane 0 is not used: tap 0
// pairs with tap 0 of the next block (a[16]) and tap 16 with nothing (a[0]), so those two have
// accumulators of their own. Even blocks feed a[16 - m], odd blocks a[16 + m]; Y[48 + 64j] has
// weight 0.
int32_t polyphase_analysis(PolyphaseState* state, const float* samples, float* rows) {
  for (int32_t t = 0; t < 18; ++t) {
    const int32_t newest = state->position;
    const float* x = samples + 2 * 32 * t;
    float* h = state->history + newest;
    float* r = state->mirror + newest;
    for (int32_t i = 0; i < 32; ++i) h[i] = x[2 * (31 - i)];
    r[0] = h[0];
    for (int32_t i = 1; i < 32; ++i) r[i] = x[2 * (i - 1)];  // h[32 - i]
    float sums[16] = {}, differences[16] = {};
    float a0 = 0.0f, a16 = 0.0f;
    for (int32_t block = 0; block < 16; block += 2) {
      const float* c = state->window + 32 * block;
      const int32_t at = (newest + 32 * block) & (kPolyphaseTaps - 1);
      const float* hb = state->history + at;
      const float* rb = state->mirror + at;
      a0 += c[16] * hb[16];
      a16 += c[0] * hb[0];
      for (int32_t m = 0; m < 16; ++m) sums[m] += c[m] * hb[m] + c[16 + m] * rb[m];
      c += 32;
      const int32_t next = (at + 32) & (kPolyphaseTaps - 1);
      hb = state->history + next;
      rb = state->mirror + next;
      a16 += c[0] * hb[0];
      for (int32_t m = 0; m < 16; ++m) differences[m] += c[m] * hb[m] - c[16 + m] * rb[m];
    }
    float a[32];
    a[0] = a0;
    a[16] = a16;
    for (int32_t m = 1; m < 16; ++m) {
      a[16 - m] = sums[m];
      a[16 + m] = differences[m];
    }
    dct32(32, a);
    for (int32_t m = 0; m < kSubbands; ++m) {
      const bool invert = (m & 1) && (t & 1);
      rows[m * kSubbandRowLength + 18 + t] = invert ? -a[m] : a[m];
    }
    state->position = (newest + kPolyphaseTaps - 32) & (kPolyphaseTaps - 1);
  }
  return 1;
}

}  // namespace mp3
