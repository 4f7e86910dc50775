#pragma once
// The encoder library: picks the coded rate and bandwidth from the rate table, puts a resampler in
// front of the core when needed, fills the core's settings and turns float samples into frames,
// one input block of one frame at a time, with padding and drain at the end of the input.
#include <cstdint>

#include "mp3/front/core_link.h"
#include "mp3/front/core_settings.h"
#include "mp3/resample/resample_stage.h"
#include "mp3/surround/surround_context.h"

namespace mp3 {

struct RateRow {
  int32_t channels, min_bit_rate, max_bit_rate, lowest_rate, preferred_a, preferred_b, highest_rate, bandwidth;
};
inline constexpr int32_t kRateRows = 43;
extern const RateRow encoder_rate_table[kRateRows];
extern const int32_t encoder_output_rates[9];

// The six stream words handed to the encoder object.
struct StreamInfo {
  float bandwidth;
  int32_t output_rate;
  int32_t total_delay;      // samples per channel at the output rate
  int32_t core_channels;
  int32_t coded_channels;
  int32_t min_output_bytes;
};

// What the six-channel path is given for each block besides its samples.
struct SurroundBlock {
  float* block;
  int32_t count;
  int32_t rate;
  int32_t channels;         // 6
  int32_t output_channels;  // 2
  int32_t variant;          // 0
  int32_t core_delay;
};

struct EncoderState {
  CoreHandle core;
  CoreInfo info;
  CoreSettings settings;
  StreamInfo stream;
  int32_t input_rate;
  int32_t channels;
  ResampleRequest* request;
  ResampleStage* stage;
  float* slot;
  float* resampled;
  int32_t slot_size;
  int32_t fill;
  int64_t drain_counter;    // input samples (all channels) of zeros still to feed; negative: ended
  int32_t core_finished;    // the core has reported the end of its queue
  SurroundContext* surround;  // six-channel input only
  SurroundBlock surround_block;
  uint8_t ancillary[1024];
  alignas(16) float granules[2 * 576 * 2];
  EncoderState* self;
};

int32_t encoder_table_lookup(int32_t bit_rate, int32_t channels, int32_t* lowest, int32_t* highest,
                             int32_t* preferred_a, int32_t* preferred_b, int32_t* bandwidth);
int32_t encoder_gcd(int32_t a, int32_t b);

// 0; 1 out of memory; 2 bad channels, rates or no row; 3 a stage could not be set up.
int32_t encoder_open(EncoderState** place, int32_t input_rate, int32_t bit_rate, int32_t channels,
                     int32_t rate_mode);
// 0; 2 the core did not open; 3 the six-channel stage failed. On failure the state is closed.
int32_t encoder_start(EncoderState* state, uint32_t* requested);
void encoder_info(StreamInfo* words, const EncoderState* state);
// 0, or 4 when a stage fails.
int32_t encoder_encode(EncoderState* state, float* samples, uint32_t* pending, uint32_t* requested,
                       int32_t capacity, uint8_t* output, int32_t* produced);
// True once the core has drained its last frame.
bool encoder_finished(const EncoderState* state);
int32_t encoder_close(EncoderState* state);

}  // namespace mp3
