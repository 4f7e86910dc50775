#pragma once
// Fixed configuration of the psychoacoustic model: settings, partitions on the bark scale,
// spreading, absolute threshold and minimum SNR per partition, and the constants that depend on
// rate, bit rate, bandwidth and block kind. Built once per encoder open.
#include <cstdint>

namespace mp3 {

constexpr int32_t kPsyMaxPartitions = 88;
constexpr int32_t kSpreadingTableSize = 650;
constexpr int32_t kHannLength = 1024;

struct PsySettings {
  int32_t sample_rate;
  int32_t bit_rate;      // less the ancillary-data bit rate
  int32_t max_bit_rate;  // less the ancillary-data bit rate
  int32_t channels;
  float bandwidth;
  int32_t intensity_off;
  int32_t mid_side;
  int32_t analysis;  // non-zero: FFT model, zero: lite model
};

struct PsyConfig {
  int32_t partition_count;
  int32_t partitions_below_lowpass;
  int32_t partition_starts[kPsyMaxPartitions + 4];
  int32_t band_count;
  int32_t bands_below_lowpass;
  int32_t band_starts[40];
  int32_t windows;
  int32_t version_index;
  int32_t mid_side_enabled;
  int32_t width_enabled;
  float width_reference;
  float width_exponent;
  int32_t intensity_enabled;
  float intensity_error_scale;
  int32_t first_intensity_band;
  int32_t tonality_limit;
  float unpredictability_default;
  const float* spreading;  // shared, not owned
  float norm[kPsyMaxPartitions];
  int32_t bark_value[kPsyMaxPartitions];
  int32_t bark_resolution;
  float min_snr[kPsyMaxPartitions];
  float nmt;
  float tmn;
  float ath[kPsyMaxPartitions];
  float pre_echo_factor;
  float pre_echo_floor;
  int32_t lowpass_line;
  float loudness_reference;
  const float* hann;  // 1024 floats, held for the long configuration
  float lite_threshold_fraction;
  int32_t fft_model;
  float slope_down[kPsyMaxPartitions];
  float slope_up[kPsyMaxPartitions];
};

int32_t version_index_of_rate(int32_t rate);


void partitions_from_sfb(int32_t band_count, const int32_t* band_starts, int32_t* partition_count,
                         int32_t* partition_starts, int32_t split);
float bark_of_line(int32_t lines, int32_t line, int32_t rate, int32_t formula);
void psy_partitions_init(int32_t lines, int32_t rate, int32_t partition_count, const int32_t* partition_starts,
                         int32_t formula, int32_t* bark_values, int32_t* bark_resolution, float* norm,
                         float* scratch, const float* spreading, float* slope_down, float* slope_up);
// A new table (mem_free releases it), or none when memory runs out.
float* psy_spreading_table();
void psy_spread(const float* energies, const float* second, int32_t partition_count, const float* spreading,
                const int32_t* bark_values, float* spread, float* second_spread);
void psy_ath_init(int32_t partition_count, PsyConfig* config);
int32_t psy_configure(int32_t bit_rate, int32_t rate, float bandwidth, int32_t block_type, PsyConfig* config);

struct SegmentWeights {
  float long_weight[12];
  float short_weight[4];
};
extern SegmentWeights segment_weights;
void segment_weights_init();

// window: a place for the new mem_alloc table of n floats. Returns 0, or 1 when memory runs out.
int32_t hann_window(float** window, int32_t n);

}  // namespace mp3
