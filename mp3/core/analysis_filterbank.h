#pragma once
// Polyphase analysis filterbank of Layer III: 576 samples of one channel become 32 subbands of 18
// samples, written into entries 18 to 35 of the channel's 32 rows of 36 (the MDCT reads them).
#include <cstdint>

#include "mp3/core/dct32.h"

namespace mp3 {

constexpr int32_t kSubbands = 32;
constexpr int32_t kSubbandRowLength = 36;
constexpr int32_t kPolyphaseTaps = 512;

struct PolyphaseState {
  // The last 512 samples twice, in blocks of 32 that start at multiples of 32: history holds each
  // block newest sample first, mirror holds it reflected (its entry r is the history's entry
  // (32 - r) mod 32). The filter pairs taps that run forward in time with taps that run backward,
  // and reads both forward, one from each copy.
  alignas(16) float history[kPolyphaseTaps];
  alignas(16) float mirror[kPolyphaseTaps];
  alignas(16) float window[kPolyphaseTaps];  // the analysis window in the filter's order
  int32_t position;  // start of the newest block; steps back by 32 (modulo 512) after each block
};

// Both histories zero, the standard's analysis window in the filter's order, position 0. Returns 0.
int32_t polyphase_reset(PolyphaseState* state);

// In place: the window as stored (the standard's order) into the filter's order, in which entries
// 17 to 31 and 49 to 63 of every block of 64 run backwards.
void window_reorder(float* window);

// samples: 576 values of one channel, every second float from the start (interleaved pairs).
// rows: 32 x 36 floats; entries 18 to 35 are written, odd slots of odd subbands negated. Returns 1.
int32_t polyphase_analysis(PolyphaseState* state, const float* samples, float* rows);

}  // namespace mp3
