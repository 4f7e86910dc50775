// The six-channel context: configuration, derived sizes, band layouts, window, transform and the
// per-channel state of the analysis, the parameter delay line and the side-information coder.
// One per encoder, zero-filled at creation; every buffer is fixed in size or allocated at
// initialisation, so encoding allocates nothing.
#pragma once

#include <cstdint>

#include "mp3/surround/band_layout.h"
#include "mp3/surround/bit_writer.h"
#include "mp3/surround/real_fft.h"

namespace mp3 {

inline constexpr int32_t kSurroundChannels = 6;
inline constexpr int32_t kSurroundOutputChannels = 2;
inline constexpr int32_t kSurroundLevelBoxes = 5;  // channels 1..5 against channel 0
inline constexpr int32_t kSurroundLfeBox = 2;      // channel 3
inline constexpr int32_t kSurroundPairs = 2;       // coherence of L/Ls and R/Rs
inline constexpr int32_t kSurroundMaxDelayBlocks = 3;
inline constexpr int32_t kSurroundMaxBlocksPerPacket = 4;
inline constexpr int32_t kSurroundSlots = kSurroundMaxDelayBlocks + kSurroundMaxBlocksPerPacket;
inline constexpr int32_t kSurroundMaxHop = 588;
inline constexpr int32_t kSurroundTimeLength = 2 * kSurroundMaxTransform;  // history plus one block
inline constexpr int32_t kSurroundPayloadBytes = kBitWriterBytes;

// Parameter flags.
inline constexpr int32_t kSurroundLevelDifferences = 1;
inline constexpr int32_t kSurroundTimeDelay = 2;
inline constexpr int32_t kSurroundCoherence = 4;
inline constexpr int32_t kSurroundNoCoherence = 8;

struct SurroundConfig {
  int32_t parameter_flags;
  int32_t input_channels;
  int32_t analysed_channels;
  int32_t reference_channel;
  int32_t lfe_channel;
  int32_t rate;
  int32_t blocks_per_packet;
  int32_t hop;             // block length
  int32_t transform_size;  // N
  int32_t window_length;
  int32_t sub_blocks;
  float level_range;       // dB
  int32_t delay_range;
  int32_t level_steps;
  int32_t coherence_steps;
  float parameter_resolution, parameter_start_hz;
  int32_t parameter_min_width;
  float correction_resolution, correction_start_hz;
  int32_t correction_min_width;
  int32_t energy_correction;
  int32_t downmix_mode;
  int32_t low_band_start;
  int32_t level_bit_budget;  // bits per packet
  int32_t independent;
  int32_t core_delay;
};

// One block of quantised parameters in the delay line.
struct SurroundSlot {
  uint8_t active[kSurroundChannels];
  int32_t fine[kSurroundLevelBoxes][kSurroundMaxBands];    // 17 levels
  int32_t coarse[kSurroundLevelBoxes][kSurroundMaxBands];  // 9 levels
  int32_t delay[kSurroundMaxBands];                        // time-delay parameter (never on)
  int32_t coherence[kSurroundMaxBands];                    // 8 levels
};

struct SurroundHistogram {
  int32_t symbols;
  int32_t counts[33];
  int32_t code_lengths[33];  // -1 longer than 32 bits, -2 for a zero count
  double average_length, alphabet_bits, entropy;
};

struct SurroundCoder {
  BitWriter writer;
  int32_t statistics;
  int32_t boxes;
  int32_t bands;
  int32_t level_count;
  int32_t coherence_count;
  SurroundHistogram level_histogram;      // 33 level-difference values
  SurroundHistogram coherence_histogram;  // 15 coherence differences
};

// What the parameter coder keeps between packets.
struct SurroundParamState {
  SurroundSlot slots[kSurroundSlots];
  int32_t level_memory[kSurroundLevelBoxes][kSurroundMaxBands];  // last slot of the previous packet
  int32_t coherence_memory[kSurroundMaxBands];
  uint8_t active_memory[kSurroundChannels];
};

struct SurroundContext {
  // Source words set by the encoder library before initialisation.
  int32_t source_rate, source_channels, source_output_channels, source_variant;

  int32_t initialised;
  int32_t enabled;
  SurroundConfig config;
  float alpha_coherence;  // 50 ms smoothing
  float alpha_gain;       // 80 ms smoothing
  int32_t delay_blocks;   // Bd
  int32_t pad;            // P
  int32_t history;        // H
  int32_t reported_delay;
  int64_t block_counter;
  int64_t clip_count;

  SurroundBandLayout parameter_bands;
  SurroundBandLayout correction_bands;
  SurroundFft fft;
  float window[kSurroundMaxTransform];
  float frame[kSurroundMaxTransform];  // scratch for the transforms

  float time[kSurroundChannels][kSurroundTimeLength];
  float output[kSurroundOutputChannels][kSurroundMaxTransform];
  float re[kSurroundChannels][kSurroundMaxBins];
  float im[kSurroundChannels][kSurroundMaxBins];
  float parameter_energy[2][kSurroundChannels][kSurroundMaxBands];  // previous, current
  float correction_energy[2][kSurroundChannels][kSurroundMaxBands];
  float level_difference[2][kSurroundLevelBoxes][kSurroundMaxBands];  // previous, current (dB)
  float pair_coherence[2][kSurroundPairs][kSurroundMaxBands];
  float coherence[2][kSurroundMaxBands];                               // merged value that is coded
  float cross[kSurroundPairs][4][kSurroundMaxBins];  // smoothed |a|^2, |b|^2, Re and Im of a conj b
  float gain[kSurroundOutputChannels][kSurroundMaxBands];
  uint8_t active[2][kSurroundChannels];  // previous, current

  SurroundParamState params;
  SurroundCoder coder;
  uint8_t payload[kSurroundPayloadBytes];
};

}  // namespace mp3
