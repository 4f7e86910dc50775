#pragma once
// Uniform pseudo-random numbers in [0, 1): the lagged-Fibonacci generator with lags 607 and 273,
// seeded by Marsaglia and Zaman's universal-generator procedure. One process-wide state.
#include <cstdint>

namespace mp3 {

inline constexpr int32_t kRandomLag = 607;
inline constexpr int32_t kRandomShortLag = 273;
inline constexpr int32_t kRandomStateSize = kRandomLag + 1;

void random_next(int32_t n, double* out);
void random_fill(float* out, int32_t n);
void random_fill_double(double* out, int32_t n);
void random_seed(int32_t seed);
void random_init(int32_t ij);
void random_save(double* state);           // kRandomStateSize doubles
void random_restore(const double* state);  // kRandomStateSize doubles
// Back to the state at program start (tests only).
void random_reset();

}  // namespace mp3
