#pragma once
// The filterbank's matrixing as a fast 32-point transform.
#include <cstdint>

namespace mp3 {

// In place: y[k] = sum over n of x[n] cos(n (2k + 1) pi / 64), k = 0 to 31 (an unnormalised DCT-III,
// x[0] with weight 1). Any n other than 32 leaves the values as they are.
void dct32(int32_t n, float* values);

}  // namespace mp3
