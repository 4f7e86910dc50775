// The code books. The LAV-2 level blocks, the direction-0 coherence LAV-3 blocks and the all-escape
// LAV-8 time-pair level blocks are fixed by the stream format and written out literally.
//
// The other blocks are our own design, built at compile time by one rule so that each is a
// complete prefix code (Kraft sum exactly 1) of at most 15 bits:
// - An entry (s', d') of block L stands for a pair (a, b) of differences with |a| + |b| = m, where
//   m = 2 max(s', d') when s' + d' <= L (even sums) and m = 2L + 1 - 2 min(s', d') otherwise.
// - Entries with m up to the block's limit get a code of their own, the rest share the escape.
// - Code lengths come from a Huffman construction over weights 2^-m (the escape weighing as much
//   as the entries it stands for); codes are assigned canonically from the longest length down,
//   equal lengths in entry order, the escape last.
// - The frequency-pair level block of LAV 8, direction 0, keeps the shape the format's readers
//   know: 22 entries with codes of at most 7 bits (the 7 of smallest m: 2, 2, 2, 4, 5, 6, 6 bits;
//   the other 15: 7 bits) and the escape {15, 7}.
#include "mp3/surround/code_books.h"

#include <array>
#include <cstddef>

namespace mp3 {

namespace {

constexpr int32_t kMaxEntries = 81;
constexpr int32_t kMaxLeaves = kMaxEntries + 1;

constexpr int32_t entry_magnitude(int32_t lav, int32_t s, int32_t d) {
  return s + d <= lav ? 2 * (s > d ? s : d) : 2 * lav + 1 - 2 * (s < d ? s : d);
}

// Canonical codes for leaf lengths, longest first; leaves of equal length keep their order.
constexpr void canonical_codes(const int32_t* lengths, int32_t count, uint32_t* codes) {
  int32_t order[kMaxLeaves]{};
  for (int32_t i = 0; i < count; ++i) order[i] = i;
  for (int32_t i = 1; i < count; ++i)  // stable insertion sort by decreasing length
    for (int32_t j = i; j > 0 && lengths[order[j - 1]] < lengths[order[j]]; --j) {
      const int32_t t = order[j];
      order[j] = order[j - 1];
      order[j - 1] = t;
    }
  uint32_t code = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t leaf = order[i];
    if (i > 0) code = (code + 1) >> (lengths[order[i - 1]] - lengths[leaf]);
    codes[leaf] = code;
  }
}

// Fills one block of lav L at `out`: entries marked real take the leaf codes in entry order,
// the others the escape (the last leaf).
constexpr void fill_block(uint32_t* out, int32_t lav, const bool* real, const int32_t* leaf_lengths,
                          int32_t leaves, bool has_escape) {
  uint32_t leaf_codes[kMaxLeaves]{};
  canonical_codes(leaf_lengths, leaves, leaf_codes);
  const int32_t n = (lav + 1) * (lav + 1);
  const uint32_t escape_code = has_escape ? leaf_codes[leaves - 1] : 0;
  const uint32_t escape_length = has_escape ? uint32_t(leaf_lengths[leaves - 1]) : 0;
  int32_t leaf = 0;
  for (int32_t e = 0; e < n; ++e) {
    if (real[e]) {
      out[e] = leaf_codes[leaf];
      out[n + e] = uint32_t(leaf_lengths[leaf]);
      ++leaf;
    } else {
      out[e] = escape_code;
      out[n + e] = escape_length;
    }
  }
  out[2 * n] = escape_code;
  out[2 * n + 1] = escape_length;
}

constexpr void huffman_block(uint32_t* out, int32_t lav, int32_t limit) {
  const int32_t n = (lav + 1) * (lav + 1);
  bool real[kMaxEntries]{};
  uint64_t weight[2 * kMaxLeaves]{};
  int32_t parent[2 * kMaxLeaves]{};
  bool alive[2 * kMaxLeaves]{};
  int32_t leaves = 0;
  uint64_t escape_weight = 0;
  for (int32_t e = 0; e < n; ++e) {
    const int32_t m = entry_magnitude(lav, e / (lav + 1), e % (lav + 1));
    const uint64_t w = uint64_t{1} << (24 - m);
    real[e] = m <= limit;
    if (real[e]) {
      weight[leaves] = w;
      alive[leaves] = true;
      ++leaves;
    } else {
      escape_weight += w;
    }
  }
  const bool has_escape = escape_weight != 0;
  if (has_escape) {
    weight[leaves] = escape_weight;
    alive[leaves] = true;
    ++leaves;
  }
  int32_t nodes = leaves;
  for (int32_t i = 0; i < 2 * kMaxLeaves; ++i) parent[i] = -1;
  for (int32_t remaining = leaves; remaining > 1; --remaining) {
    int32_t a = -1, b = -1;
    for (int32_t i = 0; i < nodes; ++i) {
      if (!alive[i]) continue;
      if (a < 0 || weight[i] < weight[a]) {
        b = a;
        a = i;
      } else if (b < 0 || weight[i] < weight[b]) {
        b = i;
      }
    }
    weight[nodes] = weight[a] + weight[b];
    alive[nodes] = true;
    alive[a] = alive[b] = false;
    parent[a] = parent[b] = nodes;
    ++nodes;
  }
  int32_t lengths[kMaxLeaves]{};
  for (int32_t i = 0; i < leaves; ++i) {
    int32_t depth = 0;
    for (int32_t p = parent[i]; p >= 0; p = parent[p]) ++depth;
    lengths[i] = depth == 0 ? 1 : depth;
  }
  fill_block(out, lav, real, lengths, leaves, has_escape);
}

// The level block of LAV 8 for frequency pairs of direction 0 (see the note at the top).
constexpr void level_frequency_lav8_block(uint32_t* out) {
  constexpr int32_t lav = 8;
  constexpr int32_t n = (lav + 1) * (lav + 1);
  bool real[kMaxEntries]{};
  int32_t rank_key[kMaxEntries]{};
  int32_t leaves = 0;
  for (int32_t e = 0; e < n; ++e) {
    const int32_t s = e / (lav + 1), d = e % (lav + 1);
    const int32_t m = entry_magnitude(lav, s, d);
    real[e] = m <= 5 || (s + d <= lav && m == 6 && (s < d ? s : d) <= 1);
    if (real[e]) rank_key[leaves++] = m * 100 + e;
  }
  constexpr int32_t kShort[7] = {2, 2, 2, 4, 5, 6, 6};
  int32_t lengths[kMaxLeaves]{};
  for (int32_t i = 0; i < leaves; ++i) {
    int32_t rank = 0;
    for (int32_t j = 0; j < leaves; ++j) rank += rank_key[j] < rank_key[i];
    lengths[i] = rank < 7 ? kShort[rank] : 7;
  }
  lengths[leaves] = 7;
  fill_block(out, lav, real, lengths, leaves + 1, true);
}

template <std::size_t N>
constexpr void copy_block(uint32_t* out, const uint32_t (&words)[N]) {
  for (std::size_t i = 0; i < N; ++i) out[i] = words[i];
}

// Literal blocks: codes, lengths, escape.
constexpr uint32_t kLevelF0Lav2[20] = {2, 6, 58, 30, 28, 118, 119, 31, 0, 2, 3, 6, 5, 5, 7, 7, 5, 1, 0, 0};
constexpr uint32_t kLevelT0Lav2[20] = {0, 126, 254, 6, 62, 14, 30, 255, 2, 1, 7, 8, 3, 6, 4, 5, 8, 2, 0, 0};
constexpr uint32_t kLevelF1Lav2[20] = {0, 14, 254, 6, 30, 62, 255, 126, 2, 1, 4, 8, 3, 5, 6, 8, 7, 2, 0, 0};
constexpr uint32_t kLevelT1Lav2[20] = {0, 6, 118, 30, 28, 58, 119, 31, 2, 1, 3, 7, 5, 5, 6, 7, 5, 2, 0, 0};
constexpr uint32_t kCoherenceF0Lav3[34] = {0, 6, 62, 42, 4, 14, 14, 15, 43, 22, 63, 30, 20, 23, 6, 2, 2,
                                           3, 6, 7, 4, 4, 5, 5, 7, 6, 6, 5, 6, 6, 4, 2, 0, 0};
constexpr uint32_t kCoherenceT0Lav3[34] = {0, 14, 254, 511, 6, 6, 510, 30, 31, 30, 126, 2, 14, 511, 62, 2, 2,
                                           4, 9, 10, 3, 4, 10, 5, 5, 6, 8, 3, 5, 10, 7, 2, 511, 10};

constexpr LevelCodeTables make_level_tables() {
  LevelCodeTables t{};
  copy_block(t[0].data(), kLevelF0Lav2);
  copy_block(t[1].data(), kLevelT0Lav2);
  copy_block(t[2].data(), kLevelF1Lav2);
  copy_block(t[3].data(), kLevelT1Lav2);
  for (auto& table : t) {
    huffman_block(table.data() + 20, 4, 4);
    huffman_block(table.data() + 146, 6, 5);
  }
  level_frequency_lav8_block(t[0].data() + 246);
  huffman_block(t[2].data() + 246, 8, 5);
  for (int32_t k : {1, 3}) {
    for (int32_t e = 0; e < 81; ++e) {
      t[std::size_t(k)][std::size_t(246 + e)] = 0;
      t[std::size_t(k)][std::size_t(246 + 81 + e)] = 1;
    }
    t[std::size_t(k)][408] = 0;
    t[std::size_t(k)][409] = 1;
  }
  return t;
}

constexpr CoherenceCodeTables make_coherence_tables() {
  CoherenceCodeTables t{};
  for (auto& table : t) {
    huffman_block(table.data() + 0, 1, 3);
    huffman_block(table.data() + 10, 3, 7);
    huffman_block(table.data() + 44, 5, 5);
    huffman_block(table.data() + 118, 7, 6);
  }
  copy_block(t[0].data() + 10, kCoherenceF0Lav3);
  copy_block(t[1].data() + 10, kCoherenceT0Lav3);
  return t;
}

constexpr auto kLevels = make_level_tables();
constexpr auto kCoherence = make_coherence_tables();

}  // namespace

constinit const LevelCodeTables kLevelCodeTables = kLevels;
constinit const CoherenceCodeTables kCoherenceCodeTables = kCoherence;

int32_t level_block_offset(int32_t lav) {
  switch (lav) {
    case 2: return 0;
    case 4: return 20;
    case 6: return 146;
    case 8: return 246;
    default: return -1;
  }
}

int32_t coherence_block_offset(int32_t lav) {
  switch (lav) {
    case 1: return 0;
    case 3: return 10;
    case 5: return 44;
    case 7: return 118;
    default: return -1;
  }
}

PairCodeBlock pair_code_block(bool levels, int32_t table, int32_t lav) {
  PairCodeBlock block{lav, nullptr, nullptr, 0, 0};
  if (table < 0 || table > 3) return block;
  const int32_t offset = levels ? level_block_offset(lav) : coherence_block_offset(lav);
  if (offset < 0) return block;
  const uint32_t* base = (levels ? kLevelCodeTables[std::size_t(table)].data() : kCoherenceCodeTables[std::size_t(table)].data()) + offset;
  const int32_t n = (lav + 1) * (lav + 1);
  block.codes = base;
  block.lengths = base + n;
  block.escape_code = base[2 * n];
  block.escape_length = base[2 * n + 1];
  return block;
}

}  // namespace mp3
