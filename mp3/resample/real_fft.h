#pragma once
// The 1024-point real transform pair of the FFT convolution: five radix-4 passes in place, in
// single precision, their twiddles from two tables of 512 floats. The forward transform leaves
// the spectrum packed in place: position 0 holds X_0, position 1 X_512; in every block
// [2^m, 2^(m+1)), m = 1..9, the even position p = 2^m + 2t holds Re X_k and position
// 2^(m+1) - 1 - 2t holds -Im X_k, with k the 9-bit reversal of p / 2. The pair is unnormalised:
// inverse(forward(x)) = 1024 x.
#include <cstdint>

namespace mp3 {

inline constexpr int32_t kRealFftSize = 1024;

void real_fft_forward(float* data);
void real_fft_inverse(float* data);

// The position of Re X_k (k = 1..511) and of -Im X_k in the packed layout.
void real_fft_bin_positions(int32_t k, int32_t& re, int32_t& im);

}  // namespace mp3
