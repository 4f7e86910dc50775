// Every block of every six-channel code book is a prefix code within 15 bits (Kraft sum at most
// 1, exactly 1 where the block has more than one code word), laid out at the stated offsets;
// the blocks the stream format fixes carry their listed values.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "mp3/surround/code_books.h"

namespace mp3 {
namespace {

// A code word, held in the low bits of code, with its length in bits.
struct Word {
  uint32_t code, length;
};

// Distinct code words of a block (escape entries once), or a message for a broken block.
std::string check_block(const PairCodeBlock& b, double* kraft, int32_t* real_codes) {
  // Both indices run from 0 to LAV, so a block for LAV 2 has 9 entries.
  const int32_t n = (b.lav + 1) * (b.lav + 1);
  std::vector<Word> words;
  *real_codes = 0;
  for (int32_t e = 0; e < n; ++e) {
    // Escape entries share one code word. Counting each of them would inflate the Kraft sum and
    // report the word as a prefix of itself, so it is added once after the loop.
    if (b.is_escape(e)) continue;
    words.push_back({b.codes[e], b.lengths[e]});
    ++*real_codes;
  }
  if (b.escape_length != 0) words.push_back({b.escape_code, b.escape_length});
  *kraft = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    if (w.length < 1 || w.length > uint32_t(kCodeMaxLength)) return "length out of range";
    // The length check above comes first and keeps this shift within range. Code 6 with length 2
    // leaves 1 after the shift and is rejected.
    if (w.code >> w.length) return "code wider than its length";
    *kraft += std::ldexp(1.0, -int(w.length));
    for (size_t j = 0; j < words.size(); ++j) {
      if (i == j) continue;
      const Word& v = words[j];
      // Shorter words are skipped because the outer loop tests them from their own side. Equal
      // lengths stay in, with a shift of 0, so duplicate codes are caught too. For example, 2 in 2
      // bits prefixes 5 in 3 bits, as 5 >> 1 is 2.
      if (v.length < w.length) continue;
      if ((v.code >> (v.length - w.length)) == w.code) return "code " + std::to_string(i) + " prefixes " + std::to_string(j);
    }
  }
  return "";
}

TEST(SurroundCodeBooks, EveryBlockIsAPrefixCode) {
  for (bool levels : {true, false})
    for (int32_t table = 0; table < 4; ++table)
      for (int32_t lav : levels ? std::vector<int32_t>{2, 4, 6, 8} : std::vector<int32_t>{1, 3, 5, 7}) {
        SCOPED_TRACE(testing::Message() << (levels ? "level" : "coherence") << " table " << table << " LAV " << lav);
        const PairCodeBlock b = pair_code_block(levels, table, lav);
        // Has to stop the test here, since check_block reads through this pointer.
        ASSERT_NE(b.codes, nullptr);
        double kraft = 0;
        int32_t real = 0;
        EXPECT_EQ(check_block(b, &kraft, &real), "");
        EXPECT_LE(kraft, 1.0 + 1e-12);
        // With escapes only, the block is a single one-bit word and its Kraft sum is 0.5, so a
        // full sum of 1 can't be asked for.
        const bool single_word = real == 0;  // the all-escape time-pair blocks
        if (!single_word) {
          EXPECT_DOUBLE_EQ(kraft, 1.0);
        }
      }
}

// A block holds n codes, n lengths and two escape words, 2n + 2 in all. For levels, LAV 2 takes 2
// x 9 + 2 = 20 words and LAV 4 takes 52, ending at 72; the gap of 2 x 36 + 2 = 74 words then leads
// to 146.
TEST(SurroundCodeBooks, OffsetsAndSizes) {
  EXPECT_EQ(level_block_offset(2), 0);
  EXPECT_EQ(level_block_offset(4), 20);
  EXPECT_EQ(level_block_offset(6), 146);
  EXPECT_EQ(level_block_offset(8), 246);
  EXPECT_EQ(level_block_offset(3), -1);
  EXPECT_EQ(coherence_block_offset(1), 0);
  EXPECT_EQ(coherence_block_offset(3), 10);
  EXPECT_EQ(coherence_block_offset(5), 44);
  EXPECT_EQ(coherence_block_offset(7), 118);
  EXPECT_EQ(coherence_block_offset(2), -1);
  // An unsupported LAV gives a null block rather than a neighbouring one.
  EXPECT_EQ(pair_code_block(false, 0, 9).codes, nullptr);
  // Last block of each table ends at the table's end; the unused 6 x 6 gap stays empty.
  EXPECT_EQ(246 + 2 * 81 + 2, kLevelTableWords);
  EXPECT_EQ(118 + 2 * 64 + 2, kCoherenceTableWords);
  for (const auto& t : kLevelCodeTables)
    for (int32_t i = 72; i < 146; ++i) EXPECT_EQ(t[size_t(i)], 0u);
}

// Copies a whole block in one go, relying on the lengths and the escape pair following the codes
// without a gap.
std::vector<uint32_t> block_words(bool levels, int32_t table, int32_t lav) {
  const PairCodeBlock b = pair_code_block(levels, table, lav);
  const int32_t n = (lav + 1) * (lav + 1);
  return std::vector<uint32_t>(b.codes, b.codes + 2 * n + 2);
}

TEST(SurroundCodeBooks, BlocksFixedByTheFormat) {
  using V = std::vector<uint32_t>;
  // Read as 9 codes, 9 lengths, then the escape code and length: entry 0 is code 2 in 2 bits,
  // entry 8 is code 0 in 1 bit, and the closing 0, 0 means there is no escape.
  EXPECT_EQ(block_words(true, 0, 2), (V{2, 6, 58, 30, 28, 118, 119, 31, 0, 2, 3, 6, 5, 5, 7, 7, 5, 1, 0, 0}));
  EXPECT_EQ(block_words(true, 1, 2), (V{0, 126, 254, 6, 62, 14, 30, 255, 2, 1, 7, 8, 3, 6, 4, 5, 8, 2, 0, 0}));
  EXPECT_EQ(block_words(true, 2, 2), (V{0, 14, 254, 6, 30, 62, 255, 126, 2, 1, 4, 8, 3, 5, 6, 8, 7, 2, 0, 0}));
  EXPECT_EQ(block_words(true, 3, 2), (V{0, 6, 118, 30, 28, 58, 119, 31, 2, 1, 3, 7, 5, 5, 6, 7, 5, 2, 0, 0}));
  EXPECT_EQ(block_words(false, 0, 3), (V{0, 6, 62, 42, 4, 14, 14, 15, 43, 22, 63, 30, 20, 23, 6, 2, 2, 3, 6, 7,
                                         4, 4, 5, 5, 7, 6, 6, 5, 6, 6, 4, 2, 0, 0}));
  // The escape, 511 in 10 bits, stands at entries 3 and 13 as well as in the last two words.
  EXPECT_EQ(block_words(false, 1, 3), (V{0, 14, 254, 511, 6, 6, 510, 30, 31, 30, 126, 2, 14, 511, 62, 2, 2, 4, 9,
                                         10, 3, 4, 10, 5, 5, 6, 8, 3, 5, 10, 7, 2, 511, 10}));
  for (int32_t table : {1, 3}) {
    const PairCodeBlock b = pair_code_block(true, table, 8);
    EXPECT_EQ(b.escape_code, 0u);
    EXPECT_EQ(b.escape_length, 1u);
    for (int32_t e = 0; e < 81; ++e) EXPECT_TRUE(b.is_escape(e));
  }
  // Only 22 of the 81 entries have a code of their own; the other 59 share the escape, 15 in 7
  // bits.
  const PairCodeBlock f = pair_code_block(true, 0, 8);
  int32_t real = 0;
  uint32_t longest = 0;
  for (int32_t e = 0; e < 81; ++e) {
    if (!f.is_escape(e)) ++real, longest = std::max(longest, f.lengths[e]);
  }
  EXPECT_EQ(real, 22);
  EXPECT_LE(longest, 7u);
  EXPECT_EQ(f.escape_code, 15u);
  EXPECT_EQ(f.escape_length, 7u);
}

}  // namespace
}  // namespace mp3
