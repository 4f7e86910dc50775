#pragma once
// One or two rational converters in a row, keeping unconsumed input in place so that every call
// hands the converter a full input block.
#include <cstdint>

#include "mp3/resample/rational_resampler.h"

namespace mp3 {

struct StageOptions {
  float attenuation;
  float cutoff;
  float transition;
  float spare;               // 1.0 for the converter kinds, 0.0 for the interpolator; not read
  float intermediate_rate;   // 0 means 50000 Hz
};

struct ConverterChain {
  Resampler* stage_a;
  Resampler* stage_b;
  float attenuation, cutoff, transition, spare;
  int32_t arrangement;       // 2, 3, 12 or 13
  int32_t mode_mask;
  int32_t input_block, intermediate_block, output_block;
  int32_t pending, pending_intermediate;
  int32_t channels;
  float* input;
  float* output;
  float* intermediate;
};

// Returns 0, or 1 when a converter cannot be set up.
int32_t converter_chain_create(ConverterChain** out, int32_t input_rate, int32_t output_rate, int32_t channels,
                               int32_t input_block, int32_t output_block, int32_t kind, int32_t quality,
                               const StageOptions* options);
int32_t converter_chain_run(ConverterChain* chain, int32_t new_input, int32_t& output_count);
void converter_chain_input_slot(ConverterChain* chain, float*& slot, int32_t& count);
int32_t converter_chain_delay(const ConverterChain* chain);
void converter_chain_free(ConverterChain* chain);

// The converter's parameters from the chain's values; 0, or 1 on a bad request or failed creation.
int32_t resampler_open(Resampler** out, int32_t input_rate, int32_t output_rate, int32_t channels, float attenuation,
                       float cutoff, float transition, int32_t length, int32_t& input_block, int32_t& output_block,
                       int32_t mask);

}  // namespace mp3
