#pragma once
// MDCT and alias reduction of Layer III: each subband row (the previous granule's 18 samples, then
// this granule's) becomes 18 long-block lines or 3 x 6 short-block lines.
#include <cstdint>

#include "mp3/core/granule_records.h"

namespace mp3 {


// The window of a block type over 36 samples (short: the first 12 entries), as the standard gives it.
const float* mdct_window(int32_t block_type);

// rows: 32 x 36; lines: 576. Block types 0, 1, 3; any other type writes nothing. Returns 0.
int32_t mdct_long(const float* rows, float* lines, int32_t block_type);
// Short window w (0 to 2) of every subband: 32 x 6 lines at lines[6 sb + i].
int32_t mdct_short(const float* rows, float* lines, int32_t w);
// The same, with the matching MDST values 192 places after the lines (the FFT model's short form).
int32_t mdct_short_with_mdst(const float* rows, float* lines, int32_t w);
// The standard's alias-reduction butterflies over the 31 subband borders, in place. Returns 0.
int32_t alias_reduce(float* lines);
// Entries 18 to 35 of every row move to 0 to 17. Returns 0.
int32_t mdct_overlap_shift(float* rows);
int32_t mdct_overlap_clear(float* rows);

}  // namespace mp3
