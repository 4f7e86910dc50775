/*
 * Turns parameter indices into bits: fine values split into coarse ones plus refinement bits,
 * values become differences, and pairs of differences are coded with a code book picked by their
 * largest absolute value. Costing and writing are parallel paths that must agree bit for bit,
 * because the cost decides what is later written. Pairs without a code of their own send the
 * escape code, and their values follow the set as grouped PCM. State lives only in the caller's
 * arrays and the bit writer.
 */
#include "mp3/surround/param_coding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "mp3/surround/code_books.h"

namespace mp3 {

int32_t cld_split_refinement(int32_t* values, int32_t centre, int32_t n, uint32_t* bits) {
  int32_t count = 0;
  *bits = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = values[i];
    // With centre 8, only 8 itself becomes 4, since 7 gives 3 and 9 gives 5. A reader seeing 4
    // therefore knows that no refinement bit was sent.
    if (v == centre) {
      values[i] = centre / 2;
      continue;
    }
    *bits = (*bits << 1) | uint32_t(v & 1);
    ++count;
    // Rounding goes away from the centre on both sides. With centre 8, 11 and 12 both become 6
    // with bits 1 and 0, while 5 and 4 both become 2 with bits 1 and 0.
    values[i] = v > centre ? (v + (v & 1)) >> 1 : v >> 1;
  }
  return count;
}

void diff_frequency(int32_t* d, const int32_t* x, int32_t n, int32_t reference) {
  for (int32_t i = 0; i < n; ++i) d[i] = x[i] - (i == 0 ? reference : x[i - 1]);
}

void diff_time(int32_t* d, const int32_t* x, const int32_t* y, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = x[i] - y[i];
}

// Folds the four sign variants of a pair onto one table entry plus up to two sign bits. It needs
// |a| and |b| at most lav, or the results leave [0, lav]. With lav 4, (2, 1) has sum 3 and
// difference 1, giving s = 3, d = 4 and signs 00; (-1, -2) gives the same entry with signs 11.
SymmetricPair pair_symmetric_map(int32_t a, int32_t b, int32_t lav) {
  SymmetricPair p{0, 0, 0, 0};
  int32_t s = a + b, d = a - b;
  if (s != 0) {
    const bool negative = s < 0;
    p.sign_bits = (p.sign_bits << 1) | uint32_t(negative);
    ++p.sign_count;
    // Negating the pair flips the difference too, so the second sign bit describes the pair after
    // this flip.
    if (negative) s = -s, d = -d;
  }
  if (d != 0) {
    const bool negative = d < 0;
    p.sign_bits = (p.sign_bits << 1) | uint32_t(negative);
    ++p.sign_count;
    if (negative) d = -d;
  }
  // Sum and difference share their parity, so the halves are exact. Even sums land where s + d is
  // at most lav and odd sums where it is larger, so one square table holds both without
  // collisions.
  if (s % 2 == 0) {
    p.s = s / 2;
    p.d = d / 2;
  } else {
    p.s = lav - (s - 1) / 2;
    p.d = lav - (d - 1) / 2;
  }
  return p;
}

namespace {

// Grouped PCM: alphabet, values per group, bits for 1..5 values.
struct PcmGroup {
  // Entries of bits beyond the group size are 0 and are not used. Five values of alphabet 3 have
  // 243 combinations and fit in 8 bits, where separate coding would take 10.
  int32_t alphabet, group, bits[5];
};
constexpr PcmGroup kPcmGroups[] = {
    {3, 5, {2, 4, 5, 7, 8}},     {5, 3, {3, 5, 7, 0, 0}},   {9, 5, {4, 7, 10, 13, 16}},
    {11, 2, {4, 7, 0, 0, 0}},    {13, 4, {4, 8, 12, 15, 0}}, {17, 5, {5, 9, 13, 17, 21}},
};

const PcmGroup* find_group(int32_t alphabet) {
  for (const PcmGroup& g : kPcmGroups)
    if (g.alphabet == alphabet) return &g;
  return nullptr;
}

// Smallest width that holds the alphabet, for example 3 bits for 8 values.
int32_t plain_bits(int32_t alphabet) {
  int32_t bits = 0;
  while ((int64_t{1} << bits) < alphabet) ++bits;
  return bits;
}

}  // namespace

int32_t pcm_group_size(int32_t alphabet) {
  const PcmGroup* g = find_group(alphabet);
  return g != nullptr ? g->group : 1;
}

int32_t pcm_group_bits_for(int32_t alphabet, int32_t k) {
  const PcmGroup* g = find_group(alphabet);
  if (g == nullptr) return k * plain_bits(alphabet);
  return k >= 1 && k <= g->group ? g->bits[k - 1] : 0;
}

// Must match pcm_group_write. For 12 values of alphabet 9, two full groups of 5 take 32 bits and
// the remaining 2 values take 7, together 39.
int32_t pcm_group_bits(int32_t m, int32_t alphabet) {
  const int32_t g = pcm_group_size(alphabet);
  const int32_t full = m / g, rest = m % g;
  return full * pcm_group_bits_for(alphabet, g) + (rest != 0 ? pcm_group_bits_for(alphabet, rest) : 0);
}

void pcm_group_write(BitWriter* writer, const int32_t* values, int32_t m, int32_t alphabet) {
  const int32_t g = pcm_group_size(alphabet);
  for (int32_t start = 0; start < m; start += g) {
    const int32_t k = std::min(g, m - start);
    uint32_t word = 0;
    // The group is one number in base alphabet with its first value most significant, so each
    // value must lie in [0, alphabet).
    for (int32_t i = 0; i < k; ++i) word = word * uint32_t(alphabet) + uint32_t(values[start + i]);
    bitwriter_put(writer, word, pcm_group_bits_for(alphabet, k));
  }
}

int32_t lav_choose(const int32_t* a, const int32_t* b, int32_t kind, int32_t n) {
  // Starting at 2 makes the smallest result 2 for levels and 3 for coherence, even when all
  // differences are 0.
  int32_t m = 2;
  for (int32_t i = 0; i < n; ++i) {
    m = std::max(m, std::abs(a[i]));
    if (b != nullptr) m = std::max(m, std::abs(b[i]));
  }
  if (kind == kParamCoherence) return m % 2 == 1 ? m : m + 1;
  return m % 2 == 0 ? m : m + 1;
}

namespace {

// Counts what pairs_write would send, without writing. An escaped pair costs the escape length and
// no sign bits, because its PCM values already carry the signs.
int32_t pairs_cost(bool levels, const PairSet& set, int32_t table, int32_t lav) {
  const PairCodeBlock block = pair_code_block(levels, table, lav);
  int32_t bits = 0, escaped = 0;
  for (int32_t i = 0; i < set.count; ++i) {
    const SymmetricPair p = pair_symmetric_map(set.first[i * set.stride], set.second[i * set.stride], lav);
    if (block.codes == nullptr) {
      bits += p.sign_count;
      continue;
    }
    const int32_t entry = p.s * (lav + 1) + p.d;
    if (block.is_escape(entry)) {
      bits += int32_t(block.escape_length);
      escaped += 2;
    } else {
      bits += int32_t(block.lengths[entry]) + p.sign_count;
    }
  }
  return bits + pcm_group_bits(escaped, 2 * lav + 1);
}

void pairs_write(bool levels, BitWriter* writer, const PairSet& set, int32_t table, int32_t lav) {
  const PairCodeBlock block = pair_code_block(levels, table, lav);
  if (block.codes == nullptr && !levels) std::fputs("Wrong LAV!\n", stderr);
  // At most 99 pairs per set; escaped pairs keep their order.
  int32_t escapes[2 * 99];
  int32_t escaped = 0;
  for (int32_t i = 0; i < set.count; ++i) {
    const int32_t a = set.first[i * set.stride], b = set.second[i * set.stride];
    const SymmetricPair p = pair_symmetric_map(a, b, lav);
    if (block.codes == nullptr) {
      bitwriter_put(writer, p.sign_bits, p.sign_count);
      continue;
    }
    const int32_t entry = p.s * (lav + 1) + p.d;
    // Escaped entries hold the escape code and length in the table, so the same write serves both
    // cases.
    bitwriter_put(writer, block.codes[entry], int32_t(block.lengths[entry]));
    if (block.is_escape(entry)) {
      if (escaped + 2 <= int32_t(std::size(escapes))) {
        // Adding lav moves a difference from [-lav, lav] to [0, 2 lav], the alphabet of the PCM
        // groups.
        escapes[escaped++] = a + lav;
        escapes[escaped++] = b + lav;
      }
    } else {
      bitwriter_put(writer, p.sign_bits, p.sign_count);
    }
  }
  pcm_group_write(writer, escapes, escaped, 2 * lav + 1);
}

// Maps levels 2, 4, 6, 8 to 0 to 3, and coherence 3, 5, 7 to 1 to 3, so the code fits in 2 bits.
int32_t lav_code(int32_t kind, int32_t lav) { return kind == kParamCoherence ? (lav - 1) / 2 : lav / 2 - 1; }

// Stride 2 pairs neighbours without overlap: (x0, x1), (x2, x3) and so on.
PairSet frequency_pairs(const int32_t* x, int32_t n) { return PairSet{x, x + 1, 2, n / 2}; }
PairSet time_pairs(const int32_t* a, const int32_t* b, int32_t n) { return PairSet{a, b, 1, n}; }

int32_t frequency_table(int32_t direction) { return direction != 0 ? kFrequencyPairsDirection1 : kFrequencyPairsDirection0; }
int32_t time_table(int32_t direction_a, int32_t direction_b) {
  return (direction_a | direction_b) != 0 ? kTimePairsDirection1 : kTimePairsDirection0;
}

}  // namespace

int32_t pairs_cost_even(const PairSet& set, int32_t table, int32_t lav) { return pairs_cost(true, set, table, lav); }
int32_t pairs_cost_odd(const PairSet& set, int32_t table, int32_t lav) { return pairs_cost(false, set, table, lav); }
void pairs_write_even(BitWriter* writer, const PairSet& set, int32_t table, int32_t lav) {
  pairs_write(true, writer, set, table, lav);
}
void pairs_write_odd(BitWriter* writer, const PairSet& set, int32_t table, int32_t lav) {
  pairs_write(false, writer, set, table, lav);
}

PairModeCost pair_mode_cost(int32_t kind, const int32_t* a, const int32_t* b, int32_t direction_a,
                            int32_t direction_b, int32_t n, int32_t lav) {
  const bool levels = kind != kParamCoherence;
  const int32_t time =
      pairs_cost(levels, time_pairs(a, b, n), time_table(direction_a, direction_b), lav);
  // An odd count cannot be split into neighbours, so no pairing flag is sent and only the 2 LAV
  // bits are added. An even count adds 3 bits, and a tie goes to time pairing.
  if (n % 2 != 0) return PairModeCost{time + 2, 1};
  const int32_t frequency = pairs_cost(levels, frequency_pairs(a, n), frequency_table(direction_a), lav) +
                            pairs_cost(levels, frequency_pairs(b, n), frequency_table(direction_b), lav);
  if (time <= frequency) return PairModeCost{time + 3, 1};
  return PairModeCost{frequency + 3, 0};
}

void pair_set_write(BitWriter* writer, int32_t kind, const int32_t* a, const int32_t* b, int32_t direction_a,
                    int32_t direction_b, int32_t n, int32_t lav, int32_t pairing) {
  const bool levels = kind != kParamCoherence;
  // The flag is sent only for an even band count; a reader infers time pairing from an odd one.
  // The caller must pass the lav and pairing that were costed.
  if (n % 2 == 0) bitwriter_put(writer, uint32_t(pairing != 0), 1);
  else pairing = 1;
  bitwriter_put(writer, uint32_t(lav_code(kind, lav)), 2);
  if (pairing != 0) {
    pairs_write(levels, writer, time_pairs(a, b, n), time_table(direction_a, direction_b), lav);
  } else {
    pairs_write(levels, writer, frequency_pairs(a, n), frequency_table(direction_a), lav);
    pairs_write(levels, writer, frequency_pairs(b, n), frequency_table(direction_b), lav);
  }
}

}  // namespace mp3
