#pragma once
// The encoder's resampler stage: pass-through (kind 0), the table interpolator (kind 2, output
// blocks below 1024 frames) or the rational converter through a chain (kinds 1, 10 to 17). It
// delivers output blocks of exactly the size the core consumes and asks for exactly the input
// that makes the next block.
#include <cstdint>

#include "mp3/resample/converter_chain.h"
#include "mp3/resample/table_interpolator.h"

namespace mp3 {

// The encoder's resampling request: three floats in this order.
struct ResampleRequest {
  float cutoff;       // Hz
  float transition;   // Hz
  float attenuation;  // dB
};

struct ResampleStage {
  int32_t input_rate, output_rate;
  int32_t channels;
  int32_t input_capacity;
  int32_t output_block;
  int32_t channels_copy;
  int32_t input_count;
  int32_t output_count;
  int32_t pending_request;
  int32_t input_block;
  int32_t drain_state;
  int32_t kind;
  int32_t quality;
  float* input;
  float* output;
  ConverterChain* chain;
  StageOptions options;
  int32_t has_options;
  int32_t* stored_value;
  Interpolator* interpolator;
  // Streaming variant: given samples the interpolator has not taken yet, kept at the front of the
  // input buffer; the next input goes after them.
  int32_t retained;
};

// The interpolator's streaming variant (qualities 1 and 2): the caller gives what the last query
// asked for, or 0 at the end of the input, after which the stage drains and then ends.
bool resample_stage_streaming(const ResampleStage* s);

// Stage errors: 1 bad parameters, 2 no stage reference or no memory, 3 no memory for kind 2 buffers.
int32_t resample_stage_create(ResampleStage** stage, int32_t input_rate, int32_t output_rate, int32_t channels,
                              int32_t input_block, int32_t output_block, int32_t kind, int32_t quality,
                              const StageOptions* options);
int32_t resample_stage_process(ResampleStage* s, int32_t input_count, float*& output, int32_t& output_count);
int32_t resample_stage_query(ResampleStage* s, int32_t wanted_output, float*& slot, int32_t& count);
int32_t resample_stage_delay(const ResampleStage* s);
int32_t resample_stage_free(ResampleStage* s);

// The encoder library's calls. The output block is one coded frame (all channels).
int32_t encoder_resampler_setup(ResampleStage** stage, const ResampleRequest* request, int32_t input_rate,
                                int32_t output_rate, int32_t channels, int32_t output_block, float** input_slot,
                                int32_t* input_count);
int32_t encoder_resampler_process(ResampleStage* stage, float* input, int32_t input_count, float** output,
                                  int32_t* output_count, float** next_slot, int32_t* next_count);
void encoder_resampler_free(ResampleStage** stage);
int32_t encoder_resampler_delay(const ResampleStage* stage);

}  // namespace mp3
