// Numeric kernels of the quantiser: power 3/4 of spectral values, quantisation at a step s (in
// quarter powers of two, spectral values on the 16-bit scale), band noise, the i^(4/3) table, a
// table logarithm and the fourth root of allowed distortions. The core exists in two builds that
// differ only in floating-point rounding; each build's kernels are one QuantKernels set.
#pragma once

#include <cstdint>

#include "mp3/core/granule_records.h"

namespace mp3 {

inline constexpr int32_t kStepMin = -128;  // steps below read the table's lowest high part
inline constexpr int32_t kStepServed = 144;  // from here on every value quantises to 0
inline constexpr int32_t kDequantEntries = 8192;
inline constexpr float kLargestFloat = 3.4028235e38f;
inline constexpr float kRoundingOffset = 0.4054f;

// Step multiplier m(s) = 2^(-3s/16) and dequantisation multiplier d(s) = 2^(s/4), by tables; the
// step is clamped to the range the tables serve.
float step_multiplier(int32_t s);
float dequant_multiplier(int32_t s);

// log2(y) for positive y from a 33-entry table with quarter interpolation.
float fast_log2(float y);

struct QuantKernels {
  void (*quant_band_magnitudes)(float* out, const float* x, int32_t n);
  void (*quant_band_direct)(int32_t s, int32_t n, const float* x, int32_t* q);
  void (*quant_band_scaled)(int32_t s, int32_t n, const float* p, int32_t* q);
  float (*quant_band_noise)(const float* x, const float* p, int32_t* q, int32_t n, int32_t s);
  void (*quant_band_fourth_root)(float* roots, const PsyResult* result, int32_t first, int32_t end);
  const float* (*dequant_table)();  // the build's i^(4/3) table, filled on first use
};

extern const QuantKernels quant_kernels_x87;
extern const QuantKernels quant_kernels_sse2;

// The x87 build reaches the fourth root through this slot of the kernel table.
inline constexpr int32_t kSlotFourthRoot = 90;
using KernelFourthRoot = void (*)(float* roots, const PsyResult* result, int32_t first, int32_t end);

namespace x87 {
void quant_band_magnitudes(float* out, const float* x, int32_t n);
void quant_band_direct(int32_t s, int32_t n, const float* x, int32_t* q);
void quant_band_scaled(int32_t s, int32_t n, const float* p, int32_t* q);
float quant_band_noise(const float* x, const float* p, int32_t* q, int32_t n, int32_t s);
void quant_band_fourth_root(float* roots, const PsyResult* result, int32_t first, int32_t end);
const float* dequant_table();
}  // namespace x87

namespace sse2 {
void quant_band_magnitudes(float* out, const float* x, int32_t n);
void quant_band_direct(int32_t s, int32_t n, const float* x, int32_t* q);
void quant_band_scaled(int32_t s, int32_t n, const float* p, int32_t* q);
float quant_band_noise(const float* x, const float* p, int32_t* q, int32_t n, int32_t s);
void quant_band_fourth_root(float* roots, const PsyResult* result, int32_t first, int32_t end);
const float* dequant_table();
}  // namespace sse2

}  // namespace mp3
