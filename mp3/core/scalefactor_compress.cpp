/*
 * Finds the cheapest scalefactor field lengths that still hold every value of a granule. The bands
 * fall into four groups at most, and the largest value of a group sets the bits it needs. MPEG-1
 * searches 16 fixed pairs of lengths, while MPEG-2 tries several groupings and packs the chosen
 * lengths into one number. The band counts and lengths handed back are in the form part2_bits
 * takes.
 */
#include "mp3/core/scalefactor_compress.h"

#include "mp3/core/granule_records.h"
#include "mp3/core/tables/layer3_tables.h"

namespace mp3 {

namespace {

// Bits needed for a value 0..32.
constexpr int32_t kBits[33] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5,
                               5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

int32_t bits_of(int32_t v) {
  if (v <= 0) return 0;
  if (v <= 32) return kBits[v];
  int32_t n = 0;
  while (v > 0) {
    ++n;
    v >>= 1;
  }
  return n;  // beyond every class: makes the choice infeasible rather than wrong
}

// One row per class, one column per group. These limits match the radices in sfc_mpeg2_value, so a
// longer length would spill into the neighbouring digit.
constexpr int32_t kClassMaxLength[6][4] = {{4, 4, 3, 3}, {4, 4, 3, 0}, {3, 2, 0, 0},
                                           {4, 5, 5, 0}, {3, 3, 3, 0}, {3, 2, 0, 0}};

}  // namespace

int32_t scalefac_max(const int32_t* scalefactors, int32_t count) {
  int32_t best = 0;
  for (int32_t i = 0; i < count; ++i) {
    // A sentinel is passed over so that it cannot widen the length of its whole group.
    if (scalefactors[i] != kScalefactorZero && scalefactors[i] > best) best = scalefactors[i];
  }
  return best;
}

int32_t part2_bits(const int32_t* band_counts, const int32_t* lengths) {
  int32_t bits = 0;
  for (int32_t g = 0; g < 4 && band_counts[g] != 0; ++g) bits += band_counts[g] * lengths[g];
  return bits;
}

int32_t scalefac_compress_mpeg1(int32_t block_type, const int32_t* scalefactors, int32_t* band_counts,
                                int32_t* lengths) {
  const bool is_short = block_type == kBlockShort;
  const int32_t counts[4] = {is_short ? 9 : 6, is_short ? 9 : 5, is_short ? 9 : 5, is_short ? 9 : 5};
  int32_t need[4];
  int32_t first = 0;
  for (int32_t g = 0; g < 4; ++g) {
    band_counts[g] = counts[g];
    need[g] = bits_of(scalefac_max(scalefactors + first, counts[g]));
    first += counts[g];
  }
  int32_t best = 15;
  int32_t best_cost = -1;
  for (int32_t k = 0; k < 16; ++k) {
    const int32_t s1 = tables::mpeg1_slen1[k];
    const int32_t s2 = tables::mpeg1_slen2[k];
    // Groups 0 and 1 share the first length and groups 2 and 3 the second, so each length must
    // satisfy the needier of its two groups. For a long block the pair (3, 2) costs 3 x 11 + 2 x
    // 10 = 53 bits.
    if (need[0] > s1 || need[1] > s1 || need[2] > s2 || need[3] > s2) continue;
    const int32_t cost = s1 * (counts[0] + counts[1]) + s2 * (counts[2] + counts[3]);
    if (best_cost < 0 || cost < best_cost) {
      best_cost = cost;
      best = k;
    }
  }
  lengths[0] = lengths[1] = tables::mpeg1_slen1[best];
  lengths[2] = lengths[3] = tables::mpeg1_slen2[best];
  return best;
}

int32_t sfc_mpeg2_value(int32_t cls, const int32_t* s) {
  switch (cls) {
    case 0: return ((s[0] * 5 + s[1]) * 4 + s[2]) * 4 + s[3];
    case 1: return (s[0] * 5 + s[1]) * 4 + s[2] + 400;
    case 2: return s[0] * 3 + s[1] + 500;
    case 3: return ((s[0] * 6 + s[1]) * 6 + s[2]) * 2;
    case 4: return ((s[0] * 4 + s[1]) * 4 + s[2]) * 2 + 360;
    case 5: return (s[0] * 3 + s[1]) * 2 + 488;
    default: return 0;
  }
}

int32_t scalefac_compress_mpeg2(int32_t intensity, int32_t block_type, const int32_t* scalefactors,
                                int32_t preflag, int32_t* band_counts, int32_t* lengths,
                                const int32_t* band_limits, int32_t coded_bands) {
  int32_t sf[kBandSlots];
  // The adjustment below works on a copy, so the caller's scalefactors keep their values. A
  // position of 3 is then measured as 4 and gets three bits instead of two.
  for (int32_t i = 0; i < kBandSlots; ++i) sf[i] = scalefactors[i];
  const bool is_short = block_type == kBlockShort;
  if (intensity != 0) {
    // Positions above the bound must stay below the largest value of their length, which
    // marks an illegal position.
    if (is_short) {
      for (int32_t w = 0; w < 3; ++w) {
        for (int32_t b = band_limits[w] * 3 + w; b >= 0 && b < kBandSlots; b += 3) {
          if (sf[b] != kScalefactorZero) ++sf[b];
        }
      }
    } else {
      const int32_t end = coded_bands < kBandSlots ? coded_bands : kBandSlots;
      for (int32_t b = band_limits[0] < 0 ? 0 : band_limits[0]; b < end; ++b) {
        if (sf[b] != kScalefactorZero) ++sf[b];
      }
    }
  }
  const int32_t block = is_short ? 1 : 0;
  int32_t best = -1;
  int32_t best_cost = 0;
  int32_t best_need[4] = {0, 0, 0, 0};
  for (int32_t cls = intensity != 0 ? 3 : 0; cls < (intensity != 0 ? 6 : 3); ++cls) {
    // Class 2 is tried only with preflag and the others only without it. Intensity uses classes 3
    // to 5, so together with preflag it finds none and returns -1.
    if ((cls == 2 ? 1 : 0) != (preflag != 0 ? 1 : 0)) continue;
    const int32_t* row = tables::mpeg2_nr_of_sfb[cls][block];
    int32_t need[4] = {0, 0, 0, 0};
    int32_t cost = 0;
    bool feasible = true;
    int32_t first = 0;
    for (int32_t g = 0; g < 4 && row[g] != 0; ++g) {
      const int32_t n = first + row[g] <= kBandSlots ? row[g] : kBandSlots - first;
      need[g] = bits_of(scalefac_max(sf + first, n));
      // A length of zero would make 0 its largest value, and position 0 would then read as
      // illegal.
      if (intensity != 0 && need[g] < 1) need[g] = 1;
      if (need[g] > kClassMaxLength[cls][g]) feasible = false;
      cost += need[g] * row[g];
      first += row[g];
    }
    if (feasible && (best < 0 || cost < best_cost)) {
      best = cls;
      best_cost = cost;
      for (int32_t g = 0; g < 4; ++g) best_need[g] = need[g];
    }
  }
  if (best < 0) return -1;
  for (int32_t g = 0; g < 4; ++g) {
    lengths[g] = best_need[g];
    band_counts[g] = tables::mpeg2_nr_of_sfb[best][block][g];
  }
  return sfc_mpeg2_value(best, best_need);
}

}  // namespace mp3
