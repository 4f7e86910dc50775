// Two-dimensional code books of the six-channel parameters. A pair of differences is mapped to a
// symmetric pair (s', d') in [0, L] (param_coding.h), whose code the block of the pair's
// largest-absolute-value L gives. An entry equal to its block's escape pair marks the pair as
// escaped: its values follow later as grouped PCM. Every block, with its escape, is a prefix code.
#pragma once

#include <array>
#include <cstdint>

namespace mp3 {

// Tables per parameter kind, in this order: frequency pairs of direction 0, time pairs when both
// arrays hold frequency differences, frequency pairs of direction 1, time pairs when either array
// holds time differences.
enum PairTable : int32_t {
  kFrequencyPairsDirection0 = 0,
  kTimePairsDirection0 = 1,
  kFrequencyPairsDirection1 = 2,
  kTimePairsDirection1 = 3,
};

inline constexpr int32_t kLevelTableWords = 410;
inline constexpr int32_t kCoherenceTableWords = 248;
inline constexpr int32_t kCodeMaxLength = 15;

// Each block: (L + 1)^2 codes (row s', column d'), as many lengths, then the escape code and
// length, as 32-bit words at the offsets below.
using LevelCodeTables = std::array<std::array<uint32_t, kLevelTableWords>, 4>;
using CoherenceCodeTables = std::array<std::array<uint32_t, kCoherenceTableWords>, 4>;
extern const LevelCodeTables kLevelCodeTables;
extern const CoherenceCodeTables kCoherenceCodeTables;

struct PairCodeBlock {
  int32_t lav;
  const uint32_t* codes;
  const uint32_t* lengths;
  uint32_t escape_code;
  uint32_t escape_length;  // 0: the block has no escape
  bool is_escape(int32_t entry) const {
    return escape_length != 0 && codes[entry] == escape_code && lengths[entry] == escape_length;
  }
};

// Word offset of the LAV block in its table, or -1 for a LAV the kind has no block for.
int32_t level_block_offset(int32_t lav);      // 2, 4, 6, 8
int32_t coherence_block_offset(int32_t lav);  // 1, 3, 5, 7

// The block of `table` for `lav`; `codes` is null when there is none. `levels` picks the
// level-difference tables, otherwise the coherence tables.
PairCodeBlock pair_code_block(bool levels, int32_t table, int32_t lav);

}  // namespace mp3
