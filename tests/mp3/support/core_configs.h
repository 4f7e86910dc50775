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
