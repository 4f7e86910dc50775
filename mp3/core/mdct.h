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

// The kernels of the transforms above.
// One subband: lines[i] = (1/9) sum over k of z[k] w[k] cos(pi/72 (2k + 1 + 18)(2i + 1)), i = 0 to 17,
// for 36 samples z and a 36-entry window w.
void mdct36(const float* z, const float* w, float* lines);
// The 18-line core of mdct36 on the folded samples u: lines[i] = (1/9) sum over n of
// u[n] cos(pi/72 (2n + 1)(2i + 1)) (a DCT-IV scaled by 1/9).
void mdct36_core(const float* u, float* lines);
// In place on 9 (3) interleaved complex values: X[k] = sum over j of x[j] exp(-2 pi i jk / 9 (3)).
void dft9(float* z);
void dft3(float* z);

}  // namespace mp3
