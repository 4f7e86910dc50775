#pragma once
// Rational sample-rate converter: one Kaiser prototype at L times the input rate, split into
// polyphase sub-filters; mode 0 passes through, mode 1 decomposes small ratios exactly with FFT
// convolution, mode 2 filters directly with `up` phases, mode 3 with 256 interpolated phases.
#include <cstdint>

#include "mp3/resample/error_record.h"
#include "mp3/resample/filter_bank.h"

namespace mp3 {

struct ResamplerParams {
  int32_t rate_a;              // input rate, Hz
  int32_t rate_b;              // output rate, Hz
  int32_t max_interpolation;   // 256; the reduced L after a length retry
  int32_t up;                  // out: B / gcd
  int32_t down;                // out: A / gcd
  int32_t mode_mask;           // 1 mode 1, 2 mode 2, 4 interpolating mode 3; 7 no restriction
  int32_t pass_through;
  int32_t odd_length;
  int32_t allow_mode1;         // in/out
  int32_t no_interpolation;    // out
  int32_t input_block_given;
  float stop_edge;             // Hz
  float attenuation;           // dB
  float transition;            // Hz
  float gain;                  // in/out
  int32_t length;              // in/out
};

struct Poly1 {
  int32_t k1, k2, k1_skip, k2_skip;
  int32_t tail_count;
  SubFilter* tails;
};

struct Poly2 {
  int32_t step, fraction_step, phase, carry, input_block_given;
};

struct Poly3 {
  int32_t up, d, phase_step, fraction_step, input_step, phase, fraction, phases, carry, no_interpolation,
      input_block_given;
};

struct Resampler {
  int32_t channels;
  int32_t input_frames;
  int32_t output_frames;
  int32_t history;
  int32_t overlap;
  int32_t consumed;        // samples, all channels, of the last call
  int32_t delay;           // output frames
  int32_t rate_a, rate_b;
  float** inputs;          // per channel: input_frames + history
  float** outputs;         // per channel: output_frames + overlap
  FilterBank* bank;
  Poly1* poly1;            // one per channel
  Poly2* poly2;
  Poly3* poly3;
  int32_t mode;
  int32_t up, down;
};

int32_t resampler_gcd(int32_t a, int32_t b);
int32_t resampler_choose_mode(int32_t up, int32_t down, int32_t& mode, int32_t& allow_mode1);
void polyphase_steps(int32_t up, int32_t down, int32_t& k1, int32_t& k2);

// Blocks are in samples of all channels; the one not given is computed and written back.
ErrorRecord* resampler_create(Resampler** out, ResamplerParams& params, int32_t channels, int32_t& input_block,
                              int32_t& output_block);
int32_t resampler_process(Resampler* r, const float* input, float* output, int32_t input_count);
void resampler_destroy(Resampler* r);
int32_t resampler_get_mode(const Resampler* r);

}  // namespace mp3
