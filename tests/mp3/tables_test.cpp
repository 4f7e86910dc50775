// Properties of the generated Layer III tables that hold whatever the transcription.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mp3/core/tables/layer3_lookup.h"
#include "mp3/core/tables/layer3_tables.h"

namespace {

using mp3::tables::huffman_big_values;
using mp3::tables::huffman_count1;

// Checks the Layer III tables through properties a wrong entry would tend to break, plus a few
// known values. Huffman codes are spelled out as bit strings, most significant bit first, so that
// prefixes can be compared as text; band tables are checked for starts and widths that agree and
// reach the last line. The lookup functions are tested on supported rates and on ones they must
// refuse. Leading zeros are kept because they are part of a code word.
std::string code_string(uint32_t code, int len) {
  std::string s;
  for (int i = len - 1; i >= 0; --i) s += ((code >> i) & 1) ? '1' : '0';
  return s;
}

// Kraft sum exactly 1 (complete) and no code word a prefix of another.
void expect_complete_prefix_code(const uint32_t* code, const uint8_t* len, int n, int table) {
  // A word of L bits takes 2^-L of the code space. For lengths 1, 2, 3 and 3 the sum is 1/2 + 1/4
  // + 1/8 + 1/8 = 1, so no bit pattern is left unused.
  double kraft = 0;
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) {
    ASSERT_GT(len[i], 0) << "table " << table << " entry " << i;
    kraft += 1.0 / double(1u << len[i]);
    words.push_back(code_string(code[i], len[i]));
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << table;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) {
        // rfind with position 0 matches only at the start of the string, so a result of 0 means a
        // prefix. Two identical words fail as well.
        EXPECT_NE(words[j].rfind(words[i], 0), 0u) << "table " << table << ": " << i << " prefixes " << j;
      }
}

TEST(LayerTables, EveryHuffmanTableIsACompletePrefixCode) {
  for (int t = 0; t < 32; ++t) {
    const auto& h = huffman_big_values[t];
    // These three numbers have no code table and must hold a null pointer, which the prefix check
    // would otherwise read.
    if (t == 0 || t == 4 || t == 14) {
      EXPECT_EQ(h.code, nullptr) << t;
      continue;
    }
    expect_complete_prefix_code(h.code, h.len, h.xlen * h.ylen, t);
  }
  // 100 and 101 are only labels for failure messages, outside the range 0 to 31 of the other
  // tables.
  expect_complete_prefix_code(huffman_count1[0].code, huffman_count1[0].len, 16, 100);
  expect_complete_prefix_code(huffman_count1[1].code, huffman_count1[1].len, 16, 101);
}

TEST(LayerTables, KnownCodeWords) {
  // Table 1: (0,0) = 1, (1,0) = 01, (0,1) = 001, (1,1) = 000.
  const auto& t1 = huffman_big_values[1];
  EXPECT_EQ(code_string(t1.code[0], t1.len[0]), "1");
  // Entries are stored by x first: the index is x * ylen + y, so (1,0) is entry 2 and (0,1) is
  // entry 1. In the 16 by 16 tables below, entry 255 is (15,15).
  EXPECT_EQ(code_string(t1.code[2], t1.len[2]), "01");
  EXPECT_EQ(code_string(t1.code[1], t1.len[1]), "001");
  EXPECT_EQ(code_string(t1.code[3], t1.len[3]), "000");
  EXPECT_EQ(code_string(huffman_big_values[16].code[255], huffman_big_values[16].len[255]), "00000011");
  EXPECT_EQ(code_string(huffman_big_values[24].code[255], huffman_big_values[24].len[255]), "0011");
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(huffman_count1[1].code[i], 15u - i);
    EXPECT_EQ(huffman_count1[1].len[i], 4);
  }
}

TEST(LayerTables, EscapeTablesShareCodesAndCarryTheirRange) {
  const int linbits[16] = {1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
  for (int t = 16; t < 32; ++t) {
    const auto& h = huffman_big_values[t];
    EXPECT_EQ(h.linbits, linbits[t - 16]) << t;
    EXPECT_EQ(h.codes_from, t < 24 ? 16 : 24) << t;
    // The value 15 is the escape, and linbits extra bits add up to 2^linbits - 1 to it: 1 bit
    // reaches 16, 13 bits reach 8206.
    EXPECT_EQ(h.max_abs_value, 15 + (1 << h.linbits) - 1) << t;
  }
}

TEST(LayerTables, BandTablesRiseToTheEndAtEveryRate) {
  // -1 leaves band 12 of that rate unchecked.
  const int32_t band12_start[9] = {-1, -1, -1, 116, 114, 116, 116, 116, 232};
  for (int r = 0; r < mp3::tables::kRateCount; ++r) {
    const auto& b = mp3::tables::scalefactor_bands[r];
    EXPECT_EQ(b.version_index, r / 3);
    EXPECT_EQ(b.long_start[0], 0);
    // Long bands cover all 576 lines of a granule; short bands cover the 192 lines of one of its
    // three windows.
    EXPECT_EQ(b.long_start[22], 576);
    EXPECT_EQ(b.short_start[13], 192);
    for (int i = 0; i < 22; ++i) {
      EXPECT_GT(b.long_width[i], 0);
      EXPECT_EQ(b.long_start[i] + b.long_width[i], b.long_start[i + 1]);
    }
    for (int i = 0; i < 13; ++i) EXPECT_EQ(b.short_start[i] + b.short_width[i], b.short_start[i + 1]);
    if (band12_start[r] >= 0) {
      EXPECT_EQ(b.long_start[12], band12_start[r]) << b.sample_rate;
    }
    // Looking up each table's own rate must lead back to its index, which also ties the order of
    // the tables to groups of three rates per version.
    EXPECT_EQ(mp3::tables::rate_index(b.sample_rate), r);
    EXPECT_EQ(mp3::tables::sampling_frequency[r / 3][r % 3], b.sample_rate);
  }
  EXPECT_EQ(mp3::tables::rate_index(44000), -1);
  EXPECT_EQ(mp3::tables::bands_for_rate(96000), nullptr);
  EXPECT_EQ(mp3::tables::version_index(16000), 1);
  EXPECT_EQ(mp3::tables::version_index(12000), 2);
}

TEST(LayerTables, SmallTables) {
  EXPECT_EQ(mp3::tables::bitrate_bps(0, 9), 128000);
  EXPECT_EQ(mp3::tables::bitrate_bps(1, 14), 160000);
  EXPECT_EQ(mp3::tables::bitrate_bps(2, 8), 64000);
  EXPECT_EQ(mp3::tables::bitrate_bps(0, 15), -1);
  int pretab_sum = 0;
  for (int v : mp3::tables::pretab) pretab_sum += v;
  // The sum catches a changed entry without repeating the table.
  EXPECT_EQ(pretab_sum, 19);
  EXPECT_EQ(mp3::tables::mpeg1_slen1[15], 4);
  EXPECT_EQ(mp3::tables::mpeg1_slen2[15], 3);
  // C = D / 32 exactly.
  for (int i = 0; i < 512; ++i)
    EXPECT_EQ(mp3::tables::analysis_window_c[i] * 32.0, mp3::tables::synthesis_window_d[i]);
}

}  // namespace

#include "mp3/core/scalefactor_bands.h"

namespace {

TEST(SfbTableLookup, LongAndShortLayoutsAndRefusals) {
  // 22 bands need 23 entries, the last being the end of the final band.
  int32_t starts[23] = {};
  int32_t count = -1;
  ASSERT_EQ(mp3::sfb_table_lookup(8000, 0, starts, &count), 0);
  EXPECT_EQ(count, 22);
  const int32_t long_8000[22] = {12, 12, 12, 12, 12, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 76, 90, 2, 2, 2, 2, 2};
  for (int i = 0; i < 22; ++i) EXPECT_EQ(starts[i + 1] - starts[i], long_8000[i]) << i;
  ASSERT_EQ(mp3::sfb_table_lookup(8000, 2, starts, &count), 0);
  EXPECT_EQ(count, 13);
  const int32_t short_8000[13] = {8, 8, 8, 12, 16, 20, 24, 28, 36, 2, 2, 2, 26};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(starts[i + 1] - starts[i], short_8000[i]) << i;
  // Types 1 and 3 use the long layout like type 0; only type 2 selects the 13 short bands.
  for (int32_t type : {1, 3}) {
    ASSERT_EQ(mp3::sfb_table_lookup(44100, type, starts, &count), 0);
    EXPECT_EQ(count, 22);
    EXPECT_EQ(starts[22], 576);
  }
  // The 7 is a marker: a refused type or rate returns 1 and must leave the count untouched.
  count = 7;
  EXPECT_EQ(mp3::sfb_table_lookup(44100, 4, starts, &count), 1);
  EXPECT_EQ(mp3::sfb_table_lookup(44100, -1, starts, &count), 1);
  EXPECT_EQ(mp3::sfb_table_lookup(96000, 0, starts, &count), 1);
  EXPECT_EQ(count, 7);
}

}  // namespace
