/*
 * Divides a channel's quantised lines from the top down and prices the result in Huffman bits.
 * count_granule_bits writes magnitudes into the work buffer, strips the zero region, then the
 * quadruples of small values, and leaves the lines beneath to choose_tables, which prices each
 * split from region_candidates and keeps the cheapest. The order matters, because each step starts
 * where the previous one stopped. The buffer is overwritten on every call, so calls that overlap
 * in time need a CountWork of their own.
 */
#include "mp3/core/region_coder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mp3/core/huffman_coder.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {

namespace {

// |x| of every value; the vector kernel of the same name will take its place.
void vec_abs_int(const int32_t* in, int32_t* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = in[i] < 0 ? -in[i] : in[i];
}

// Short blocks count 13 bands x 3 windows, matching the interleaved layout; the band_starts array
// holds one entry more than this.
int32_t band_count_for(int32_t block_type) { return block_type == kBlockShort ? 39 : 22; }

}  // namespace

int32_t count_work_create(CountWork** work) {
  *work = static_cast<CountWork*>(mem_alloc_zeroed(1, sizeof(CountWork), "", 0));
  if (*work == nullptr) return 1;
  (*work)->magnitudes = static_cast<int32_t*>(mem_alloc_zeroed(kGranuleLines, sizeof(int32_t), "", 0));
  if ((*work)->magnitudes == nullptr) {
    // Releasing the outer record here means the caller gets either a complete object or null, not
    // one without its buffer.
    mem_free(*work, "", 0);
    *work = nullptr;
    return 1;
  }
  return 0;
}

int32_t count_set_exhaustive(CountWork* work, int32_t value) {
  work->exhaustive = value != 0 ? 1 : 0;
  return 0;
}

void work_buffer_free(CountWork* work) {
  if (work != nullptr) {
    mem_free(work->magnitudes, "", 0);
    mem_free(work, "", 0);
  }
}

int32_t count_zero_region(const int32_t* magnitudes, int32_t end_line) {
  // Clearing the low bit keeps the boundary even, which the pairs of the big-values region rely
  // on. Lines at or above end_line are counted as zero without being looked at.
  int32_t line = end_line & ~1;
  while (line >= 2 && magnitudes[line - 1] == 0 && magnitudes[line - 2] == 0) line -= 2;
  return kGranuleLines - line;
}

int32_t count_count1(const int32_t* magnitudes, int32_t zero_lines, int32_t* table, int32_t* bits) {
  int32_t top = kGranuleLines - zero_lines;
  int32_t quadruples = 0;
  int32_t bits_a = 0;
  int32_t bits_b = 0;
  while (top >= 4) {
    const int32_t* q = magnitudes + top - 4;
    // One magnitude above 1 ends the region, even if smaller quadruples lie below it. Both tables
    // are summed over the same quadruples, so the choice is made once for the whole region; a tie
    // takes table 0.
    if (q[0] > 1 || q[1] > 1 || q[2] > 1 || q[3] > 1) break;
    const int32_t index = 8 * q[0] + 4 * q[1] + 2 * q[2] + q[3];
    bits_a += huff_count1_bits(0, index);
    bits_b += huff_count1_bits(1, index);
    ++quadruples;
    top -= 4;
  }
  *table = bits_b < bits_a ? 1 : 0;
  *bits = bits_b < bits_a ? bits_b : bits_a;
  return quadruples;
}

int32_t region_candidates(int32_t big_values, int32_t block_type, const int32_t* band_starts,
                          int32_t exhaustive, RegionCandidate* out) {
  if (block_type != kBlockNormal) {
    // The second size of 36 exceeds the bands left in either layout, so region 1 takes the rest
    // and region 2 stays empty.
    out[0] = RegionCandidate{block_type == kBlockShort ? 9 : 8, 36, 0};
    return 1;
  }
  int32_t n = 0;
  while (n < kLongBands && band_starts[n] < 2 * big_values) ++n;
  if (exhaustive == 0) {
    RegionCandidate c{};
    // Roughly a third of the n occupied bands go to each region: n = 12 gives 4.5, cut to 4, then
    // (8 + 1) >> 1 = 4, leaving 4.
    c.c0 = n < 2 ? 1 : std::min(static_cast<int32_t>(static_cast<float>(n) * 0.33333334f + 0.5f), 16);
    const int32_t rest = n - c.c0;
    if (rest < 1) {
      c.c1 = 1;
      c.c2 = 0;
    } else {
      c.c1 = rest < 2 ? 1 : std::min((rest + 1) >> 1, 8);
      c.c2 = rest - c.c1;
    }
    out[0] = c;
    return 1;
  }
  int32_t count = 0;
  for (int32_t c0 = 1; c0 <= 16; ++c0) {
    for (int32_t c1 = 1; c1 <= 8; ++c1) {
      if (n - c0 - c1 >= 1) out[count++] = RegionCandidate{c0, c1, n - c0 - c1};
    }
  }
  // With fewer than three occupied bands no split leaves region 2 a band, so this single fallback
  // keeps the candidate list from being empty.
  if (count == 0) out[count++] = RegionCandidate{1, 1, 0};
  return count;
}

void choose_tables(int32_t block_type, const int32_t* band_starts, int32_t exhaustive,
                   const int32_t* magnitudes, const int32_t* band_max, RegionInfo* info) {
  RegionCandidate candidates[kMaxRegionCandidates];
  const int32_t count = region_candidates(info->big_values, block_type, band_starts, exhaustive, candidates);
  const int32_t bands = band_count_for(block_type);
  int64_t best = 2147483647;
  info->region_count = block_type == kBlockNormal ? 3 : 2;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t sizes[3] = {candidates[k].c0, candidates[k].c1, candidates[k].c2};
    int32_t lines[3] = {0, 0, 0};
    int32_t largest[3] = {0, 0, 0};
    int32_t remaining = 2 * info->big_values;
    int32_t band = 0;
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t i = 0; i < sizes[r] && band < bands && remaining > 0; ++i, ++band) {
        const int32_t width = band_starts[band + 1] - band_starts[band];
        // The last occupied band may reach past the big values; only its part below their end is
        // counted.
        const int32_t take = width < remaining ? width : remaining;
        lines[r] += take;
        remaining -= take;
        if (band_max[band] > largest[r]) largest[r] = band_max[band];
        // A band maximum below the band's real values would index past the counting tables.
        const int32_t first_line = band_starts[band];
        for (int32_t line = first_line; line < first_line + take; ++line) {
          largest[r] = std::max(largest[r], magnitudes[line]);
        }
      }
    }
    // Lines past the last band of region 2 (only possible when the split leaves some) join it.
    lines[2] += remaining;
    int32_t tables[3] = {0, 0, 0};
    int32_t bits[3] = {0, 0, 0};
    int64_t total = 0;
    int32_t first = 0;
    for (int32_t r = 0; r < 3; ++r) {
      if (lines[r] > 0) {
        const HuffClass* cls = huff_class_for(largest[r]);
        if (cls == nullptr) cls = &huff_class_table[kHuffClassCount - 1];
        int32_t counts[3] = {0, 0, 0};
        cls->count(*cls, magnitudes + first, lines[r] / 2, counts);
        int32_t pick = 0;
        for (int32_t c = 1; c < cls->candidate_count; ++c) {
          if (counts[c] < counts[pick]) pick = c;
        }
        tables[r] = cls->candidate_count > 0 ? cls->candidates[pick] : 0;
        bits[r] = counts[pick];
      }
      total += bits[r];
      first += lines[r];
    }
    // The strict comparison keeps the earliest of equally cheap splits. Counts are stored less
    // one, as the bitstream carries them.
    if (total < best) {
      best = total;
      info->region0_count = sizes[0] - 1;
      info->region1_count = sizes[1] - 1;
      for (int32_t r = 0; r < 3; ++r) {
        info->table_select[r] = tables[r];
        info->region_bits[r] = bits[r];
        info->region_pairs[r] = lines[r] / 2;
      }
      info->big_value_bits = bits[0] + bits[1] + bits[2];
    }
  }
}

int32_t count_granule_bits(CountWork* work, const int32_t* values, const int32_t* band_max,
                           int32_t block_type, int32_t coded_bands, const int32_t* band_starts,
                           RegionInfo* info) {
  std::memset(info, 0, sizeof(*info));
  int32_t* mag = work->magnitudes;
  vec_abs_int(values, mag, kGranuleLines);
  const int32_t bands = band_count_for(block_type);
  const int32_t coded = coded_bands < 0 ? 0 : (coded_bands > bands ? bands : coded_bands);
  info->zero_lines = count_zero_region(mag, band_starts[coded]);
  info->count1 = count_count1(mag, info->zero_lines, &info->count1_table, &info->count1_bits);
  // What remains is even, so it divides into pairs: 100 zero lines and 10 quadruples leave 576 -
  // 40 - 100 = 436 lines, or 218 pairs.
  info->big_values = (kGranuleLines - 4 * info->count1 - info->zero_lines) / 2;
  choose_tables(block_type, band_starts, work->exhaustive, mag, band_max, info);
  info->total_bits = info->big_value_bits + info->count1_bits;
  return info->total_bits;
}

}  // namespace mp3
