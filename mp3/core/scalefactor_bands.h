// Scalefactor-band layout by sample rate and block type: the band layout of the psychoacoustic
// model, of quantisation and of the bitstream.
#pragma once

#include <cstdint>

namespace mp3 {

// Band starts cumulative from 0 into `band_starts` (room for 23 entries), the last one 576 for
// block types 0, 1, 3 (22 bands) or 192 for block type 2 (13 bands, one window).
// Returns 0, or 1 when the rate is not one of the nine or the block type is outside 0..3; on
// failure nothing is written.
int32_t sfb_table_lookup(int32_t sample_rate, int32_t block_type, int32_t* band_starts,
                         int32_t* band_count);

}  // namespace mp3
