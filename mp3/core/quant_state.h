// State and configuration of the quantisation stage: the record core_open hands over, the bit
// budget of each reservoir group, the allocation state of each group, and their tuning by bit rate
// and bits per sample.
#pragma once

#include <cstdint>

#include "mp3/core/granule_records.h"
#include "mp3/core/quant_kernels.h"
#include "mp3/core/region_coder.h"

namespace mp3 {

struct RateStats;

struct QuantConfig {
  int32_t coded_channels;
  int32_t rate_class;            // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
  int32_t max_frame_bits;        // main-data bits of one frame at most
  int32_t strategy;              // variable rate: negative curve, else table
  int32_t vbr_bit_rate;          // bit/s, 0 at constant rate
  int32_t queue_length;
  int32_t mean_frame_bits;       // 0 selects the variable-rate mode
  int32_t mean_granule_bits;
  int32_t initial_level;
  int32_t granules_per_frame;
  RateStats* statistics;
  float bandwidth_pe;            // bandwidth x 5760 / (sample rate / 2)
  int32_t quality;
  int32_t channel_bit_rate;      // (bit rate - ancillary bit rate) / coded channels
  int32_t exhaustive_split;
  int32_t band_refinement;
  int32_t dual_channel;
  int32_t sample_rate;
};

struct BitCurve {
  float low, high, a, b;  // save: value at high = a, at low = b; spend: value at low = a, at high = b
};

struct AllocState {
  float pe_min, pe_max;
  BitCurve save_long, spend_long, save_short, spend_short;
  float expected_before;
  int32_t demanded_before;
  float scale;
  float minsnr_long[kLongBands];
  float minsnr_short[kBandSlots];
  float minsnr_current[2][kBandSlots];
  int32_t hole_start_long;
  int32_t hole_start_short;
  float vbr_constant;
  int32_t target_bits;
  int32_t demanded_frame_bits;
  int32_t max_bit_rate;
  int32_t written_bits;
};

struct QuantBudget {
  int32_t channel_bit_rate;
  int32_t level;  // bits available to the current frame
  int32_t max_frame_bits;
  int32_t mean_frame_bits;
  int32_t mean_granule_bits;
  int32_t credit;
  int32_t channels;
  float ratio;
};

struct QuantState {
  int32_t rate_class;
  int32_t mean_frame_bits;
  int32_t max_frame_bits;
  int32_t coded_channels;
  int32_t initial_level;
  AllocState* alloc[2];
  CountWork* count_work;
  int32_t mean_granule_bits;
  int32_t initial_credit;
  float pe_constant;
  int32_t dual_channel;
  int32_t band_refinement;
  QuantBudget* budget[2];
  int32_t strategy;
  int32_t queue_length;
  int32_t granule_counter;
  RateStats* statistics;
  const QuantKernels* kernels;  // the build that quantises with this state
};

// 0, or 1 when memory runs out (nothing left allocated, *out null).
int32_t quant_state_create(QuantState** out);
void quant_state_destroy(QuantState* state);
int32_t quant_configure(QuantState* state, const QuantConfig& config);
void alloc_tune(AllocState* state, float bandwidth_pe, int32_t channel_bit_rate, float bits_per_sample);
void quant_budget_setup(QuantConfig config, QuantState* state);
float alloc_times_1_18(int32_t value);

}  // namespace mp3
