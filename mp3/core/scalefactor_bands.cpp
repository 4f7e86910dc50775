/*
 * Copies one sample rate's band edges from the static tables into the caller's array, once rate
 * and block type have been checked.
 */
#include "mp3/core/scalefactor_bands.h"

#include "mp3/core/tables/layer3_lookup.h"

namespace mp3 {

int32_t sfb_table_lookup(int32_t sample_rate, int32_t block_type, int32_t* band_starts,
                         int32_t* band_count) {
  const tables::ScalefactorBands* bands = tables::bands_for_rate(sample_rate);
  if (bands == nullptr || block_type < 0 || block_type > 3) {
    return 1;
  }
  const bool is_short = block_type == 2;
  const int32_t count = is_short ? 13 : 22;
  const int32_t* starts = is_short ? bands->short_start : bands->long_start;
  // Inclusive bound: 22 bands need 23 edges, the last closing the final band.
  for (int32_t i = 0; i <= count; ++i) {
    band_starts[i] = starts[i];
  }
  *band_count = count;
  return 0;
}

}  // namespace mp3
