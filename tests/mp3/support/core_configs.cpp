/*
 * Builds the grid of rates, channel counts and bit rates that core tests run over, and the
 * quality-mode settings derived from the plain front-end ones.
 */
#include "tests/mp3/support/core_configs.h"

namespace mp3::test {

std::vector<CoreConfig> core_all_configs() {
  std::vector<CoreConfig> out;
  for (int32_t rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
    for (int32_t channels : {1, 2}) {
      const bool mpeg1 = rate >= 32000;
      const int32_t top = mpeg1 ? 320000 : (rate >= 16000 ? 160000 : 64000);
      const int32_t low = mpeg1 ? 32000 : 8000 * channels;
      // The middle rate ends in 500 so that it is no whole kilobit: 44100 Hz gives 32000, 176500
      // and 320000.
      for (int32_t b : {low, (low + top) / 2 / 1000 * 1000 + 500, top}) out.push_back({rate, b, channels});
    }
  return out;
}

}  // namespace mp3::test

#include "tests/mp3/support/core_encode.h"

namespace mp3::test {
CoreSettings core_quality_settings(int32_t rate, int32_t channels, bool curve) {
  CoreSettings s = core_front_settings(rate, 0, channels);
  s.quality_mode = 1;
  s.quality = 60;
  if (curve) {
    s.analysis = 1;
    s.max_bit_rate = 320000;
    s.statistics_setting = -1;
  }
  return s;
}
}  // namespace mp3::test
