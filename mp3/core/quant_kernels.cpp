#include "mp3/core/quant_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3/front/kernel_table.h"

namespace mp3 {
namespace {

// High parts for k = s >> 4 from -8 to 15 (index k + 8): exact powers up to k = 8, then 0, so
// steps from 144 on quantise everything to 0.
struct StepTables {
  float step_high[24];
  float step_low[16];
  float dequant_high[24];
  float dequant_low[16];
  StepTables() {
    for (int32_t k = -8; k <= 15; ++k) {
      step_high[k + 8] = k <= 8 ? float(std::ldexp(1.0, -3 * k)) : 0.0f;
      dequant_high[k + 8] = k <= 8 ? float(std::ldexp(1.0, 4 * k)) : 0.0f;
    }
    for (int32_t j = 0; j < 16; ++j) {
      step_low[j] = float(std::pow(2.0, -3.0 * j / 16.0));
      dequant_low[j] = float(std::pow(2.0, j / 4.0));
    }
  }
};

const StepTables& tables() {
  static const StepTables t;
  return t;
}

const float kLog2Table[33] = {0.0f,      0.044394f, 0.087463f, 0.129283f, 0.169925f, 0.209453f, 0.247928f,
                              0.285402f, 0.321928f, 0.357552f, 0.392317f, 0.426265f, 0.459432f, 0.491853f,
                              0.523562f, 0.554589f, 0.584963f, 0.614710f, 0.643856f, 0.672425f, 0.700440f,
                              0.727920f, 0.754888f, 0.781360f, 0.807355f, 0.832890f, 0.857981f, 0.882643f,
                              0.906891f, 0.930737f, 0.954196f, 0.977280f, 1.0f};
const float kLog2Weight[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

}  // namespace

float step_multiplier(int32_t s) {
  // Beyond the served range the multiplier is 0 (every value quantises to 0); below it the
  // tables would wrap, so the step is held at the lowest served step.
  if (s >= kStepServed) return 0.0f;
  s = std::max(s, kStepMin);
  const StepTables& t = tables();
  return t.step_high[(s >> 4) + 8] * t.step_low[s & 15];
}

float dequant_multiplier(int32_t s) {
  if (s >= kStepServed) return 0.0f;
  s = std::max(s, kStepMin);
  const StepTables& t = tables();
  return t.dequant_high[(s >> 4) + 8] * t.dequant_low[s & 15];
}

float fast_log2(float y) {
  uint32_t bits;
  std::memcpy(&bits, &y, sizeof bits);
  const int32_t e = int32_t((bits >> 23) & 0xffu) - 127;
  const uint32_t i = (bits >> 18) & 31u;
  const uint32_t j = (bits >> 16) & 3u;
  return float(e) + kLog2Table[i] * (1.0f - kLog2Weight[j]) + kLog2Table[i + 1] * kLog2Weight[j];
}

namespace x87 {
namespace {

struct PowerTables {
  float exponent[256];  // 2^(0.75 (e - 127))
  float mantissa[512];  // (1 + k/512)^(3/4)
  PowerTables() {
    for (int32_t e = 0; e < 256; ++e) exponent[e] = float(std::pow(2.0, 0.75 * (e - 127)));
    for (int32_t k = 0; k < 512; ++k) mantissa[k] = float(std::pow(1.0 + k / 512.0, 0.75));
  }
};

const PowerTables& power_tables() {
  static const PowerTables t;
  return t;
}

float dequant_storage[kDequantEntries];
bool dequant_built = false;

// |y|^(3/4) from the exponent and the top nine mantissa bits; up to 0.15 % low.
inline float power_three_quarters_table(float y) {
  uint32_t bits;
  std::memcpy(&bits, &y, sizeof bits);
  const uint32_t e = (bits >> 23) & 0xffu;
  if (e == 0) return 0.0f;
  const PowerTables& t = power_tables();
  return t.exponent[e] * t.mantissa[(bits >> 14) & 511u];
}

inline int32_t truncate_to_int(float v) {
  // Values past the int range are far beyond the 8191 limit the caller checks; hold them there.
  return v >= 2147483520.0f ? 2147483520 : int32_t(v);
}

}  // namespace

void quant_band_magnitudes(float* out, const float* x, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const double a = std::fabs(double(x[i]));
    const float p = float(std::sqrt(a) * std::sqrt(std::sqrt(a)));
    out[i] = x[i] < 0 ? -p : p;
  }
}

void quant_band_direct(int32_t s, int32_t n, const float* x, int32_t* q) {
  if (s >= kStepServed) {
    std::fill(q, q + n, 0);
    return;
  }
  s = std::max(s, kStepMin);
  // Scaling by 2^(-s/4) first keeps the table's exponent in range.
  const int32_t ns = -s;
  const float scale = float(std::ldexp(std::pow(2.0, (ns & 3) / 4.0), ns >> 2));
  for (int32_t i = 0; i < n; ++i) {
    const float y = std::fabs(x[i]) * scale;
    const int32_t v = truncate_to_int(power_three_quarters_table(y) + kRoundingOffset);
    q[i] = x[i] < 0 ? -v : v;
  }
}

void quant_band_scaled(int32_t s, int32_t n, const float* p, int32_t* q) {
  const float m = step_multiplier(s);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = truncate_to_int(std::fabs(p[i]) * m + kRoundingOffset);
    q[i] = p[i] < 0 ? -v : v;
  }
}

float quant_band_noise(const float* x, const float* p, int32_t* q, int32_t n, int32_t s) {
  const float m = step_multiplier(s), d = dequant_multiplier(s);
  const float* table = dequant_table();
  double noise = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = truncate_to_int(std::fabs(p[i]) * m + kRoundingOffset);
    q[i] = x[i] < 0 ? -v : v;
    if (v >= kDequantEntries) return kLargestFloat;
    const double e = double(table[v]) * d - std::fabs(double(x[i]));
    noise += e * e;
  }
  return float(std::min(noise, double(kLargestFloat)));
}

void quant_band_fourth_root(float* roots, const PsyResult* result, int32_t first, int32_t end) {
  for (int32_t c = first; c < end; ++c) {
    const PsyChannelResult& ch = result->channel[c];
    for (int32_t b = 0; b < ch.coded_bands; ++b)
      roots[c * kBandSlots + b] = float(std::sqrt(std::sqrt(double(std::max(ch.allowed_distortion[b], 0.0f)))));
  }
}

const float* dequant_table() {
  if (!dequant_built) {
    for (int32_t i = 0; i < kDequantEntries; ++i) dequant_storage[i] = float(std::pow(double(i), 4.0 / 3.0));
    dequant_built = true;
  }
  return dequant_storage;
}

}  // namespace x87

namespace {
// The x87 build reaches its fourth root through the kernel table, as the table's slot 90 offers.
void fourth_root_through_table(float* roots, const PsyResult* result, int32_t first, int32_t end) {
  kernel_at<KernelFourthRoot>(kSlotFourthRoot)(roots, result, first, end);
}
}  // namespace

const QuantKernels quant_kernels_x87 = {x87::quant_band_magnitudes, x87::quant_band_direct,          x87::quant_band_scaled,
                                        x87::quant_band_noise,      fourth_root_through_table, x87::dequant_table};

}  // namespace mp3
