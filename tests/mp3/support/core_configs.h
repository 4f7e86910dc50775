// Every sample rate with its lowest, a mixed and its highest bit rate, mono and stereo.
#pragma once

#include <cstdint>
#include <vector>

namespace mp3::test {

struct CoreConfig {
  int32_t rate, bit_rate, channels;
};

std::vector<CoreConfig> core_all_configs();

}  // namespace mp3::test

#include "mp3/front/core_settings.h"

namespace mp3::test {
// The variable-rate settings: quality mode with the table strategy, and with the analysis switch,
// a maximum bit rate and the curve strategy.
CoreSettings core_quality_settings(int32_t rate, int32_t channels, bool curve);
}  // namespace mp3::test
