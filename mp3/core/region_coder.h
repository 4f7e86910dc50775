// How the 576 quantised values of a channel divide into big-values, count1 and zero regions, how
// the big-values region splits into two or three regions, and which Huffman table each takes.
#pragma once

#include <cstdint>

#include "mp3/core/granule_records.h"

namespace mp3 {

struct CountWork {
  int32_t exhaustive;                // try every region split, not just the standard one
  int32_t* magnitudes;               // kGranuleLines entries
};

// 0, or 1 when memory runs out.
int32_t count_work_create(CountWork** work);
int32_t count_set_exhaustive(CountWork* work, int32_t value);
void work_buffer_free(CountWork* work);

struct RegionCandidate {
  int32_t c0, c1, c2;
};
inline constexpr int32_t kMaxRegionCandidates = 16 * 8 + 1;

// Fills `info` and returns big-values bits + count1 bits. `band_starts` is the granule's band
// layout (long: 23 entries; short: interleaved, 40 entries); `coded_bands` bands are below the
// low-pass.
int32_t count_granule_bits(CountWork* work, const int32_t* values, const int32_t* band_max,
                           int32_t block_type, int32_t coded_bands, const int32_t* band_starts,
                           RegionInfo* info);

// Lines of the zero region at the top, stepping down by pairs from `end_line`.
int32_t count_zero_region(const int32_t* magnitudes, int32_t end_line);
// Quadruples of the count1 region below the zero region; the cheaper table and its bits out.
int32_t count_count1(const int32_t* magnitudes, int32_t zero_lines, int32_t* table, int32_t* bits);
// The region splits to try; returns how many were written.
int32_t region_candidates(int32_t big_values, int32_t block_type, const int32_t* band_starts,
                          int32_t exhaustive, RegionCandidate* out);
void choose_tables(int32_t block_type, const int32_t* band_starts, int32_t exhaustive,
                   const int32_t* magnitudes, const int32_t* band_max, RegionInfo* info);

}  // namespace mp3
