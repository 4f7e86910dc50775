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
