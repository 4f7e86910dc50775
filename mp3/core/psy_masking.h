#pragma once
// Masking thresholds of one channel and granule: the MDCT spectrum, band energies and the allowed
// distortion per scalefactor band (lite model: a fixed fraction of each band's energy, smoothed with
// fixed slopes, never below the absolute threshold, with pre-echo control).
#include <cstdint>

#include "mp3/core/psy_state.h"

namespace mp3 {

void band_energies(const float* lines, const int32_t* band_starts, int32_t bands, float* energy);
void ms_band_energies(const float* left, const float* right, const int32_t* band_starts, int32_t bands, float* mid,
                      float* side);
void threshold_smooth(int32_t n, const float* slope_down, const float* slope_up, float* a);
void pre_echo_control(float* previous, int32_t n, float factor, float floor, float* thr);
void psy_thresholds_to_sfb(const float* thr, const int32_t* partition_starts, int32_t partitions,
                           const int32_t* band_starts, int32_t bands, float* allowed);

// c: the channel index; state gives the other channel (for mid/side energies) and the stereo fields.
int32_t psy_lite_long(PsyState* state, int32_t c, const PsyConfig& config);
int32_t psy_lite_short(PsyState* state, int32_t c, const PsyConfig& config);

}  // namespace mp3

namespace mp3 {

// The FFT model: tonality from a windowed 1024-point FFT (long blocks) or the MDCT lines (short),
// partition energies spread over the bark scale, tone- and noise-masking SNRs mixed by tonality.
void segment_energies(PsyChannel* channel, const float* samples);
float nmt_offset_long(const float* segments, int32_t block_type);
float nmt_offset_short(const float* segments, int32_t window);
void unpredictability_local(const float* power, int32_t n, float* c);
void unpredictability_predict(const float* x0, const float* x1, const float* x2, const float* p0, const float* p1,
                              const float* p2, int32_t n, float fallback, float* c);
void partition_energy_fft(const float* power, const float* tonality, const int32_t* partition_starts,
                          int32_t partitions, float* energy, float* tonal_energy);
void partition_energy(const float* lines, const int32_t* partition_starts, int32_t partitions, float* energy);
void partition_threshold(const float* ecb, const float* tb, int32_t n, float tmn, float nmt, const PsyConfig& config,
                         float* thr);
void tonality_short(const float* spread_energy, const float* spread_tonal, int32_t n, float* tb);

// samples: the channel's sample at ring offset 0 (pairs, two floats apart).
int32_t psy_long(PsyState* state, int32_t c, const float* samples);
int32_t psy_short(PsyState* state, int32_t c);

}  // namespace mp3
