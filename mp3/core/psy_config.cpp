/*
 * Prepares the constants and tables that a psychoacoustic model needs for one sample rate and
 * block type. psy_configure derives bands, partitions, low-pass limits and masking constants;
 * psy_partitions_init turns partition edges into Bark positions, slopes and a normalisation;
 * psy_ath_init then derives thresholds from those positions. The order matters, because
 * psy_ath_init reads the bark values and partition starts already in the config. The fft_model
 * flag is read throughout and must be set before psy_configure.
 */
#include "mp3/core/psy_config.h"

#include <cmath>
#include <cstring>

#include "mp3/core/scalefactor_bands.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Both tables hold decibels and are indexed by whole Bark, 0 to 24.
const float kAthDb[25] = {15, 10, 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 10, 20, 30};
const float kMinSnrDb[25] = {20, 20, 15, 15, 10, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

int32_t clamp_bark_index(int32_t i) { return i < 0 ? 0 : (i > 24 ? 24 : i); }

}  // namespace

SegmentWeights segment_weights;

int32_t version_index_of_rate(int32_t rate) { return rate >= 32000 ? 0 : (rate >= 16000 ? 1 : 2); }

// With split set, a band is cut into 4, 3 or 2 parts depending on its width: 12 gives four of 3, 6
// gives three of 2, 10 gives two of 5. A remainder falls to the band's last part, since the next
// band starts at its own edge. The output needs room for four starts per band plus the end.
void partitions_from_sfb(int32_t band_count, const int32_t* band_starts, int32_t* partition_count,
                         int32_t* partition_starts, int32_t split) {
  if (!split) {
    *partition_count = band_count;
    std::memcpy(partition_starts, band_starts, sizeof(int32_t) * (band_count + 1));
    return;
  }
  int32_t p = 0;
  for (int32_t b = 0; b < band_count; ++b) {
    const int32_t w = band_starts[b + 1] - band_starts[b];
    const int32_t k = w % 4 == 0 ? 4 : (w % 3 == 0 ? 3 : 2);
    for (int32_t j = 0; j < k; ++j) partition_starts[p++] = band_starts[b] + j * (w / k);
  }
  partition_starts[p] = band_starts[band_count];
  *partition_count = p;
}

float bark_of_line(int32_t lines, int32_t line, int32_t rate, int32_t formula) {
  const float f = (float(rate) * 0.5f * float(line)) / float(lines);
  if (formula) {
    const double r = f / 7500.0f;
    return float(13.0 * std::atan(0.00076 * f) + 3.5 * std::atan(r * r));
  }
  const float a = std::atan(f / 7500.0f);
  return float(13.3 * std::atan(0.00076 * f) + 3.5 * double(a) * double(a));
}

// Convolves partition energies with the spreading table; bv is in hundredths of a Bark and table
// entry 150 is distance zero. Both inner loops stop at the first partition out of range, so bv
// must not decrease. The outputs must not overlap the inputs, as later partitions still read them.
void psy_spread(const float* e, const float* e2, int32_t n, const float* table, const int32_t* bv, float* out,
                float* out2) {
  for (int32_t i = 0; i < n; ++i) {
    // The tiny start value keeps the sum above zero, which the reciprocal in psy_partitions_init
    // relies on.
    double s = 1e-20, s2 = 0.0;
    for (int32_t j = i; j >= 0 && bv[i] - bv[j] <= 499; --j) {
      const float w = table[150 + bv[i] - bv[j]];
      s += double(e[j]) * w;
      if (e2 != nullptr) s2 += double(e2[j]) * w;
    }
    for (int32_t j = i + 1; j < n && bv[i] - bv[j] >= -149; ++j) {
      const float w = table[150 + bv[i] - bv[j]];
      s += double(e[j]) * w;
      if (e2 != nullptr) s2 += double(e2[j]) * w;
    }
    out[i] = float(s);
    if (e2 != nullptr && out2 != nullptr) out2[i] = float(s2);
  }
}

void psy_partitions_init(int32_t lines, int32_t rate, int32_t n, const int32_t* starts, int32_t formula,
                         int32_t* bark_values, int32_t* resolution, float* norm, float* scratch,
                         const float* spreading, float* slope_down, float* slope_up) {
  float previous = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    float b = (bark_of_line(lines, starts[i], rate, formula) + bark_of_line(lines, starts[i + 1], rate, formula)) / 2;
    if (b >= 24.0f) b = 24.0f;
    // The factor is 100, so 3.257 Bark is stored as 325, the unit psy_spread expects.
    bark_values[i] = int32_t(b * 650.0f / 6.5f);
    if (i >= 1) {
      const double d = double(b) - previous;
      // Energy falls by 15 dB per Bark towards higher partitions and 30 dB per Bark towards lower
      // ones. Half a Bark gives about 0.178 and 0.032.
      slope_up[i] = float(std::pow(10.0, -1.5 * d));
      slope_down[i - 1] = float(std::pow(10.0, -3.0 * d));
    }
    previous = b;
  }
  if (n > 0) {
    // The outermost partitions have no neighbour on that side, so nothing is carried in.
    slope_up[0] = 0.0f;
    slope_down[n - 1] = 0.0f;
  }
  *resolution = 100;
  for (int32_t i = 0; i < n; ++i) scratch[i] = 1.0f;
  // Spreading an all-ones spectrum measures each partition's total weight; its reciprocal makes a
  // flat spectrum come out flat again.
  psy_spread(scratch, nullptr, n, spreading, bark_values, norm, nullptr);
  for (int32_t i = 0; i < n; ++i) norm[i] = 1.0f / norm[i];
}

// Entry j is the spreading gain at -1.5 + 0.01 j Bark, so entry 150 is about 1. The caller owns
// the returned memory and gets null when allocation fails.
float* psy_spreading_table() {
  auto* t = static_cast<float*>(mem_alloc(sizeof(float) * kSpreadingTableSize, "", 0));
  if (t == nullptr) return nullptr;
  float x = -1.5f;
  for (int32_t j = 0; j < kSpreadingTableSize; ++j, x += 0.01f) {
    const float t2 = x < 0 ? 2 * x : 1.5f * x;
    const float tm = t2 - 0.5f;
    const float z = (t2 >= 0.5f && t2 <= 2.5f) ? 8 * (tm * tm - 2 * tm) : 0.0f;
    const float u = t2 + 0.474f;
    const float y = float(15.811 + 7.5 * u - 17.5 * std::sqrt(1.0 + double(u) * u));
    t[j] = y > -100.0f ? float(std::pow(10.0, (double(z) + y) / 10.0)) : 0.0f;
  }
  return t;
}

void psy_ath_init(int32_t n, PsyConfig* c) {
  const int32_t* bv = c->bark_value;
  for (int32_t i = 0; i < n; ++i) {
    float a;
    if (c->fft_model) {
      a = kAthDb[clamp_bark_index(bv[i] / 100)];
    } else {
      // Without the FFT model, the threshold is the lower of those at the partition's two borders,
      // taken midway to its neighbours. Bark values 80, 130 and 290 put the middle one's borders
      // at 1.05 and 2.1, so it takes min(10, 7) = 7 dB.
      const int32_t lower = int32_t(0.5f * float(i == 0 ? bv[0] : bv[i - 1] + bv[i]) / 100.0f);
      const int32_t upper = i + 1 < n ? int32_t(0.5f * float(bv[i] + bv[i + 1]) / 100.0f) : bv[i] / 100;
      a = std::fmin(kAthDb[clamp_bark_index(lower)], kAthDb[clamp_bark_index(upper)]);
    }
    const int32_t width = c->partition_starts[i + 1] - c->partition_starts[i];
    // Converts decibels to energy and scales by the number of lines, while min_snr below stays in
    // decibels.
    c->ath[i] = float(width * 16887.8 * std::pow(10.0, (a - 70.0) / 10.0));
    c->min_snr[i] = kMinSnrDb[clamp_bark_index(bv[i] / 100)];
  }
}

// Returns 1 with the config untouched when no band table matches the rate and block type.
int32_t psy_configure(int32_t br, int32_t rate, float bw, int32_t block_type, PsyConfig* c) {
  int32_t starts[40], count = 0;
  if (sfb_table_lookup(rate, block_type, starts, &count) != 0) return 1;
  const bool is_short = block_type == 2;
  c->band_count = count;
  std::memcpy(c->band_starts, starts, sizeof(int32_t) * (count + 1));
  partitions_from_sfb(count, starts, &c->partition_count, c->partition_starts, c->fft_model);
  const int32_t lines = is_short ? 192 : 576;
  double lowpass = double(lines) * (2.0 * bw / rate);
  int32_t L = lowpass >= lines ? lines : (lowpass <= 0 ? 0 : int32_t(lowpass));
  if (is_short && c->fft_model && starts[12] < L) L = starts[12];
  c->lowpass_line = L;
  c->version_index = version_index_of_rate(rate);
  c->loudness_reference = (c->fft_model ? 1e7f : 1000.0f) / (is_short ? 9.0f : 1.0f);
  // Counts partitions that start below the limit, so one straddling it is included; the full count
  // stands when none starts at or above it.
  c->partitions_below_lowpass = c->partition_count;
  for (int32_t p = 0; p < c->partition_count; ++p)
    if (c->partition_starts[p] >= L) {
      c->partitions_below_lowpass = p;
      break;
    }
  c->bands_below_lowpass = count;
  for (int32_t b = 0; b < count; ++b)
    if (starts[b] >= L) {
      c->bands_below_lowpass = b;
      break;
    }
  c->intensity_enabled = br < 96000 ? 1 : 0;
  c->intensity_error_scale = c->fft_model ? 1.0f : float(std::pow(10.0, -2.7));
  c->unpredictability_default = 1.0f;
  c->first_intensity_band = 7;
  // This can only switch mid/side off. A config reused at a lower bitrate needs the flag set again
  // first.
  c->mid_side_enabled = (c->mid_side_enabled != 0 && (br < 192001 || c->fft_model)) ? 1 : 0;
  c->width_enabled = 0;
  c->width_reference = float(std::pow(10.0, 0.9));
  c->width_exponent = 0.1f;
  c->windows = is_short ? 3 : 1;
  c->tonality_limit = is_short ? L : (L * 512) / 576;
  if (!c->fft_model) {
    c->nmt = 8.0f;
    c->tmn = 29.0f;
  } else if (br < 144000) {
    c->nmt = 7.0f;
    c->tmn = 23.0f;
  } else {
    // Both lines join the constants above at 144000 (7 and 23) and meet at 30 for 320000.
    c->nmt = 0.00013068182f * float(br) - 11.818182f;
    c->tmn = 3.9772727e-5f * float(br) + 17.272728f;
  }
  if (!c->fft_model) c->lite_threshold_fraction = float(std::pow(10.0, -2.9));
  if (c->fft_model && br >= 144000) {
    c->pre_echo_factor = 2.0f;
    c->pre_echo_floor = 0.0f;
  } else {
    c->pre_echo_factor = 3.0f;
    c->pre_echo_floor = 0.001f;
  }
  return 0;
}

// Fills the shared weights with squared sines, so weights half a window apart sum to 1. Must run
// before segment_weights is read.
void segment_weights_init() {
  for (int i = 0; i < 12; ++i) {
    const double s = std::sin(kPi * (i + 0.5) / 12);
    segment_weights.long_weight[i] = float(s * s);
  }
  for (int i = 0; i < 4; ++i) {
    const double s = std::sin(kPi * (i + 0.5) / 4);
    segment_weights.short_weight[i] = float(s * s);
  }
}

// Each step writes one mirrored pair, so n has to be even. On failure the caller's pointer is set
// to null and 1 is returned.
int32_t hann_window(float** window, int32_t n) {
  auto* w = static_cast<float*>(mem_alloc(sizeof(float) * std::size_t(n), "", 0));
  *window = w;
  if (w == nullptr) return 1;
  for (int32_t i = 0; i < n / 2; ++i) {
    const double s = std::sin((i + 0.5) * kPi / n);
    w[i] = float(s * s);
    w[n - 1 - i] = w[i];
  }
  return 0;
}

}  // namespace mp3
