#pragma once
// Stereo decisions of a granule whose channels share a block type: mid/side from products of
// energy-to-threshold ratios with hysteresis, and intensity stereo above a bound per window.
#include <cstdint>

namespace mp3 {

// Left and right gains of each intensity position. Version 0 (MPEG-1): 7 positions of the standard.
// Versions 1 and 2: 31 positions whose ratios follow the intensity_scale that the bitstream carries
// (0: steps of 2^-1/4, 1: steps of 2^-1/2), so that a standard decoder restores the computed balance.
struct IntensityTable {
  int32_t count;
  float left[31];
  float right[31];
};
void intensity_table_init(IntensityTable* table, int32_t version_index, int32_t intensity_scale);

// The decoder's view of a position, for checks: the gains a standard decoder applies (unnormalised).
void intensity_decoder_gains(int32_t version_index, int32_t intensity_scale, int32_t position, float* left,
                             float* right);

int32_t ms_cost_compare(int32_t previous, double inv_lr, double inv_ms, double neg_exp_lr, double neg_exp_ms);

int32_t stereo_ms_decide(int32_t windows, float* energy_l, float* energy_r, const float* mid, const float* side,
                         float* spectrum_l, float* spectrum_r, float* allowed_l, float* allowed_r,
                         int32_t* sticky, int32_t granule, const int32_t* bounds, const int32_t* band_starts);

int32_t intensity_decide(const IntensityTable& table, int32_t version_index, const float* spectrum_l,
                         const float* spectrum_r, const float* energy_l, const float* energy_r,
                         const float* allowed_l, const float* allowed_r, const int32_t* band_starts,
                         int32_t first_band, int32_t end_band, int32_t is_short, float error_scale,
                         int32_t* positions, const int32_t* reference, float* k_right, float* k_left, float* cross);

void is_positions_convert(int32_t version_index, int32_t previous_short, int32_t now_short, const int32_t* source,
                          int32_t* destination);

void intensity_apply(int32_t version_index, float* energy_l, float* energy_r, float* spectrum_l, float* spectrum_r,
                     float* allowed_l, const float* allowed_r, const float* k_right, const float* k_left,
                     const float* cross, const int32_t* bounds, int32_t end_band, const int32_t* band_starts,
                     int32_t windows);

void stereo_width_mix(float* subbands_l, float* subbands_r, float width, int32_t count);
void stereo_width_adapt(int32_t bound, float width_reference, float width_exponent, const float* mid,
                        const float* side, float* width);

// Signed form of an MPEG-2 position and back.
inline int32_t is_signed(int32_t p) { return (p & 1) ? -(p + 1) / 2 : p / 2; }
inline int32_t is_unsigned(int32_t s) { return s >= 0 ? 2 * s : -2 * s - 1; }

}  // namespace mp3
