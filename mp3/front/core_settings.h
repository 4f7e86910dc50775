// The two records that the encoder library and the Layer III core exchange: the settings handed
// to the core before it opens, and what the core reports back after open.
#pragma once

#include <cstdint>

namespace mp3 {

// Statistics record a caller may hand to the core; the core's own type, only named here.
struct CoreStatistics;

// Cleared by core_settings_clear, filled by the encoder library, copied by the core's open.
// Every field but the last is a 32-bit value; the last holds an address and is pointer-sized.
struct CoreSettings {
  int32_t sample_rate;           // Hz, one of the nine output rates
  int32_t bit_rate;              // bit/s
  int32_t input_channels;        // 1 or 2
  int32_t coded_channels;        // 1 or 2, at most input_channels
  float bandwidth;               // Hz; 0 asks the core for its default
  int32_t intensity_off;         // 1 switches intensity stereo off
  int32_t quality_mode;          // variable-rate switch
  int32_t quality;               // 0..100
  int32_t exhaustive_split;      // quantisation setting: exhaustive region-split search
  int32_t mid_side;              // mid/side switch
  int32_t padding_mode;          // 0 free, 1 never, 2 always, 3 by remainder
  int32_t crc;                   // CRC-16 protection switch
  int32_t private_bit;
  int32_t copyright_bit;
  int32_t original_bit;
  int32_t stereo_preprocessing;  // switch
  int32_t dual_channel;          // switch
  int32_t ancillary_mode;        // 0 raw bytes, 1 packets
  int32_t ancillary_bit_rate;    // bit/s reserved for ancillary data
  int32_t analysis;              // FFT psychoacoustic model and band refinement
  int32_t max_bit_rate;          // bit/s, variable rate
  int32_t lookahead_length;      // 0 means 3
  int32_t statistics_setting;    // also selects the variable-rate strategy
  CoreStatistics* statistics;    // supplied by the caller, or null: the core makes its own
};

// Written by the core's info call after open.
struct CoreInfo {
  float bandwidth;                 // effective bandwidth, Hz
  int32_t delay;                   // samples per channel
  int32_t min_output_bytes;        // capacity every encode call must be given
  int32_t period_frames;           // frames per bit-rate scheduler period
  int32_t period_bytes;            // bytes per scheduler period
  int32_t granules_per_frame;      // 2 from 32000 Hz on, else 1
  int32_t ancillary_bits_per_frame;
};

void core_settings_clear(CoreSettings& settings);

}  // namespace mp3
