#pragma once
// Stereo pre-processing: when bits are scarce for a stereo signal's demand, the side signal of each
// granule is attenuated in 0.5 dB steps before analysis. Exists only with two coded channels and
// the switch on (the encoder front end leaves it off).
#include <cstdint>

#include "mp3/core/granule_records.h"

namespace mp3 {

struct StereoPreproc {
  float bits_per_granule;
  float attenuation;
  float rise_limit;
  float fall_limit;
  float mid_energy;
  float side_energy;
  float step;
  float range;
  float gain_a[31];  // (1 + g) / 2
  float gain_b[31];  // (1 - g) / 2
  float level;
  float level_low;
  float level_high;
  float demand_low;
  float demand_high;
  float demand_cap;
  float demand;
  float width_constant;
};

// Stores none (and returns 0) unless the switch is on and there are two coded channels; 1 when
// memory runs out.
int32_t stereo_preprocess_create(StereoPreproc** out, int32_t channels, int32_t bit_rate, int32_t sample_rate,
                                 int32_t enabled);
void stereo_preprocess_destroy(StereoPreproc* state);
// pairs: interleaved (left, right), rewritten in place.
void stereo_preprocess(StereoPreproc* state, int32_t channels, float* pairs, int32_t count);
void stereo_level_update(const PsyResult* result, StereoPreproc* state);

}  // namespace mp3
