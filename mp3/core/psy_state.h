#pragma once
// State of the psychoacoustic model: per-channel analysis arrays, the input ring of interleaved
// sample pairs, and the stereo fields. psy_granule (psy_driver.cpp) runs one granule through it.
#include <cstdint>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/core/block_switching.h"
#include "mp3/core/psy_config.h"

namespace mp3 {

struct InputRing {
  float* buffer;  // (length + span) pairs: the ring, then a mirror of its first span pairs
  int32_t read;
  int32_t write;
  int32_t span;
  int32_t length;
};

int32_t input_ring_init(InputRing* ring, int32_t lookahead);
void input_ring_free(InputRing* ring);
void input_ring_reset(InputRing* ring);
void input_ring_write(InputRing* ring, const float* pairs, int32_t count);
float* input_ring_at(InputRing* ring, int32_t offset, int32_t channel);
void input_ring_advance(InputRing* ring, int32_t n);

struct PsyChannel {
  AttackState* attack;
  int32_t block_type;
  int32_t previous_block_type;
  PolyphaseState* filterbank;
  alignas(16) float mdct_input[kSubbands * kSubbandRowLength];
  alignas(16) float spectrum[576];
  float* fft[3];    // current, previous, the one before (1024 floats each)
  float* power[3];  // 512 floats each
  alignas(16) float short_work[3 * 384];
  // Per partition, three windows of 52 (long blocks use up to 88 from the start).
  alignas(16) float fft_energy[3 * 52];
  alignas(16) float tonal_energy[3 * 52];
  alignas(16) float spread_energy[3 * 52];
  alignas(16) float spread_tonal[3 * 52];
  alignas(16) float tonality[3 * 52];
  alignas(16) float mdct_energy[3 * 52];
  alignas(16) float threshold[3 * 52];
  alignas(16) float previous_threshold[kPsyMaxPartitions];
  float segment_energy[12];
  float segment_x;
  float segment_y;
  alignas(16) float allowed[40];
  alignas(16) float energy[40];
  alignas(16) float ms_energy[40];
};

struct PsyState {
  int32_t channels;
  int32_t fft_model;
  int32_t attack_offset;
  int32_t filterbank_offset;
  PsyConfig long_config;
  PsyConfig short_config;
  PsyChannel channel[2];
  InputRing ring;
  int32_t previous_kind[2];
  alignas(16) float line_scratch[576];
  alignas(16) float bin_scratch[512];
  float* spreading;
  float* hann;
  // Stereo fields, channel 1 only.
  int32_t intensity_bound[3];
  int32_t intensity_positions[39];
  float k_right[40];
  float k_left[40];
  float cross[40];
  int32_t sticky_ms;
  int32_t frame_intensity;  // decided at granule 0 of a frame, kept for granule 1
  float width_factor[2];
  // The intensity_scale the bitstream will carry for this stream's MPEG-2/2.5 positions.
  int32_t intensity_scale;
};

}  // namespace mp3
