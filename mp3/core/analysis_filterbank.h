#pragma once
// Polyphase analysis filterbank of Layer III: 576 samples of one channel become 32 subbands of 18
// samples, written into entries 18 to 35 of the channel's 32 rows of 36 (the MDCT reads them).
#include <cstdint>

namespace mp3 {

constexpr int32_t kSubbands = 32;
constexpr int32_t kSubbandRowLength = 36;
constexpr int32_t kPolyphaseTaps = 512;

struct PolyphaseState {
  // The last 512 samples, newest first, so each window product is one contiguous pass.
  float history[kPolyphaseTaps];
  float window[kPolyphaseTaps];
  int32_t position;
};

// window: the standard's analysis window C[0..511] in the standard's order.
int32_t polyphase_reset(PolyphaseState* state, const float* window);

// samples: 576 values of one channel, every second float from the start (interleaved pairs).
// rows: 32 x 36 floats. Returns 1.
int32_t polyphase_analysis(PolyphaseState* state, const float* samples, float* rows);

// In place: y[k] = sum over n of x[n] cos(n (2k + 1) pi / 64), k = 0 to 31 (unnormalised DCT-III).
void dct32(int32_t n, float* values);

}  // namespace mp3
