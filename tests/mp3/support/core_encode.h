// Runs the Layer III core over a whole signal as the front end does (granules of 576 samples per
// channel, the core's delay of zeros, then the drain) and watches its records after every call.
#pragma once

#include <cstdint>
#include <vector>

#include "mp3/front/core_settings.h"
#include "mp3/front/kernel_table.h"

namespace mp3::test {

// The settings the front end gives the core.
CoreSettings core_front_settings(int32_t sample_rate, int32_t bit_rate, int32_t channels, float bandwidth = 0.0f);

struct CoreRun {
  bool opened = false;
  std::vector<uint8_t> mp3;
  std::vector<int32_t> results;      // of every call, in order
  std::vector<int32_t> bytes;        // of every call
  int32_t granules = 0;              // quantised
  int32_t max_part2_3_length = 0;
  int32_t max_magnitude = 0;         // largest quantised value before escape coding
  int32_t min_reservoir_level = 0;   // lowest level seen after a frame
  int32_t over_target = 0;           // granules above the bits their frame could give them
  int32_t short_blocks = 0, start_blocks = 0, stop_blocks = 0;
  std::vector<int32_t> block_types;  // channel 0, per quantised granule
  int32_t delay = 0;
  int32_t granules_per_frame = 0;
};

// samples: interleaved by channel, in the range of 16-bit samples. `pad_delay` feeds the core's
// delay of zeros before the drain.
CoreRun core_run(const std::vector<float>& samples, const CoreSettings& settings, bool pad_delay = true,
                 bool sse2 = true);

}  // namespace mp3::test
