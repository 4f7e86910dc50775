// The six-channel path's transform: an unnormalised real FFT of n points (a power of two up to
// 2048) through an n/2-point complex radix-2 FFT; the inverse scales by 1/n.
#pragma once

#include <cstdint>

namespace mp3 {

struct SurroundFft {
  int32_t n;
  int32_t* bit_reverse;  // n/2 entries
  float* cosine;         // cos(2 pi k / n), k < n/2
  float* minus_sine;     // -sin(2 pi k / n)
  float* work;           // n floats: n/2 complex values
};

// 1, or 0 for a size that is not a power of two from 4 to 2048, or when memory runs out.
int32_t surround_fft_init(SurroundFft* fft, int32_t n);
void surround_fft_free(SurroundFft* fft);

// n real samples in, n/2 + 1 bins out (re and im arrays of n/2 + 1).
void surround_fft_forward(SurroundFft* fft, const float* input, float* re, float* im);
// n/2 + 1 bins in (the imaginary parts of bin 0 and bin n/2 are ignored), n samples out.
void surround_fft_inverse(SurroundFft* fft, const float* re, const float* im, float* output);

}  // namespace mp3
