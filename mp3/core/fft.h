#pragma once
// Complex FFT of mixed radix (Singleton's factorisation: square factors taken from both ends, at
// most 11 factors, primes up to 23, a middle product up to 209) and the real FFT the FFT model of
// the psychoacoustic analysis uses.
#include <cstdint>

namespace mp3 {

constexpr int32_t kFftMaxFactors = 11;

// Factors in the order the transform uses them; returns the count, or 0 when n is below 2 or
// breaks a limit.
int32_t fft_factorise(int32_t n, int32_t factors[kFftMaxFactors]);

// re and im are read with the index step |sign_step|; the transform of length n runs over each
// span of span elements within total (total a multiple of span, span a multiple of n). A negative
// sign step uses exp(-2 pi i jk / n). No scaling. Returns 1, or 0 when nothing was done because the
// length breaks a limit (the data is then unchanged).
int32_t complex_fft(float* re, float* im, int32_t total, int32_t n, int32_t span, int32_t sign_step);
int32_t complex_fft_interleaved(float* data, int32_t n, int32_t sign);
int32_t complex_fft_split(float* re, float* im, int32_t n, int32_t sign_step);

// A new table of n/2 + 1 values sin(2 pi k / n), released with delete[]; none when n < 2.
float* sine_table(int32_t n);

// The spectrum of n real samples in place: element 0 holds X[0], element 1 holds 0, pairs 1 to
// n/2 - 1 hold X[k] (pair n/4 as its complex conjugate). n/2 must be a valid length.
int32_t real_fft(float* data, int32_t n);

}  // namespace mp3
