// Choice of the scalefactor lengths (scalefac_compress) for MPEG-1 and for MPEG-2 and 2.5.
// Scalefactors are never shared between granules: every granule carries all of its own.
#pragma once

#include <cstdint>

namespace mp3 {

// Scalefactors are in bitstream order (short blocks: band-major, window-minor).

// Largest value that is not the zero-band sentinel, 0 when there is none.
int32_t scalefac_max(const int32_t* scalefactors, int32_t count);

// MPEG-1: returns scalefac_compress 0..15 and the four groups' band counts and lengths.
int32_t scalefac_compress_mpeg1(int32_t block_type, const int32_t* scalefactors, int32_t* band_counts,
                                int32_t* lengths);

// MPEG-2 and 2.5: returns scalefac_compress 0..511 (for the intensity classes with the
// intensity_scale bit 0), or -1 when no class can carry the scalefactors; then band_counts and
// lengths are left untouched. `band_limits` are the intensity bounds per window and
// `coded_bands` the bands below the low-pass (both used with the intensity switch only).
int32_t scalefac_compress_mpeg2(int32_t intensity, int32_t block_type, const int32_t* scalefactors,
                                int32_t preflag, int32_t* band_counts, int32_t* lengths,
                                const int32_t* band_limits, int32_t coded_bands);

// The scalefac_compress value of a class 0..5 and four lengths.
int32_t sfc_mpeg2_value(int32_t cls, const int32_t* lengths);

// Scalefactor bits: sum of count x length over the groups before the first zero count.
int32_t part2_bits(const int32_t* band_counts, const int32_t* lengths);

}  // namespace mp3
