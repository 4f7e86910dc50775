/*
 * Finds a rate by exact match in scalefactor_bands; the version and band lookups build on that row
 * index, so an unlisted rate fails in them too.
 */
#include "mp3/core/tables/layer3_lookup.h"

namespace mp3::tables {

int32_t rate_index(int32_t sample_rate) {
  for (int32_t i = 0; i < kRateCount; ++i) {
    if (scalefactor_bands[i].sample_rate == sample_rate) {
      return i;
    }
  }
  return -1;
}

int32_t version_index(int32_t sample_rate) {
  const int32_t index = rate_index(sample_rate);
  // Each version owns three consecutive rows, so row 4 gives version 1.
  return index < 0 ? -1 : index / 3;
}

const ScalefactorBands* bands_for_rate(int32_t sample_rate) {
  const int32_t index = rate_index(sample_rate);
  return index < 0 ? nullptr : &scalefactor_bands[index];
}

int32_t bitrate_bps(int32_t version, int32_t bitrate_index) {
  if (version < 0 || version > 2 || bitrate_index < 0 || bitrate_index > 14) {
    return -1;
  }
  // Versions 1 and 2 share the second row.
  return bitrate_kbps[version == 0 ? 0 : 1][bitrate_index] * 1000;
}

}  // namespace mp3::tables
