// Encoding records, translators, character boundaries, Unicode conversion and the client's
// decomposition table, against the stand-in engine on DejaVu Sans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/classic/decomposition.h"
#include "fonts/classic/tl_classic_calls.h"
#include "platform/broker/miv_broker_test.h"
#include "tests/fonts/support/font_fixture.h"

using namespace tl_classic;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  return std::vector<uint8_t>(b.begin(), b.end());
}

TEST(ClassicDecomposition, EveryRowRoundTripsInBothByteOrders) {
  // Starting at 0 also rules out a row for code 0.
  uint16_t previous = 0;
  for (const auto& row : DecompositionTable) {
    // A row holds the code in two bytes, high byte first, then the number of 16-bit units, then
    // the units themselves, also high byte first.
    const uint16_t code = static_cast<uint16_t>(row[0] << 8 | row[1]);
    EXPECT_GT(code, previous);  // sorted, no duplicates: bisection finds every row
    previous = code;
    ASSERT_GE(row[2], 1);
    // Six units take 12 bytes, the size of the buffer below.
    ASSERT_LE(row[2], 6);
    // The result is a pointer into the table, so this compares addresses: the search must find
    // this very row.
    EXPECT_EQ(FindDecomposition(code), row);
    for (int32_t kind : {8, 9, 12, 13}) {
      // Kinds 9 and 13 store the low byte first, 8 and 12 the high byte.
      const bool lowFirst = kind == 9 || kind == 13;
      uint8_t buffer[12] = {};
      buffer[0] = lowFirst ? row[1] : row[0];
      buffer[1] = lowFirst ? row[0] : row[1];
      // The length goes in as the buffer's capacity and comes back as the bytes written. The code
      // to decompose sits in the first two bytes and is overwritten in place.
      uint32_t length = sizeof buffer;
      ASSERT_TRUE(DecomposeCode(kind, &length, buffer));
      ASSERT_EQ(length, 2u * row[2]);
      for (int u = 0; u < row[2]; ++u) {
        // Unit u has its high byte at row[3 + 2u] and its low byte at row[4 + 2u]; the low-first
        // kinds swap the pair.
        EXPECT_EQ(buffer[2 * u], lowFirst ? row[4 + 2 * u] : row[3 + 2 * u]);
        EXPECT_EQ(buffer[2 * u + 1], lowFirst ? row[3 + 2 * u] : row[4 + 2 * u]);
      }
    }
  }
  // Rows worked out by hand: one half, the fi ligature, the squared "kg".
  const uint8_t* half = FindDecomposition(0x00BD);
  ASSERT_NE(half, nullptr);
  // Seven bytes: the count 3, then "1", the fraction slash U+2044 and "2".
  EXPECT_EQ(std::vector<uint8_t>(half + 2, half + 9), Bytes({3, 0x00, 0x31, 0x20, 0x44, 0x00, 0x32}));
  const uint8_t* kg = FindDecomposition(0x338F);
  ASSERT_NE(kg, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(kg + 2, kg + 7), Bytes({2, 0x00, 0x6B, 0x00, 0x67}));
}

TEST(ClassicDecomposition, SmallBuffersAndCodesWithoutARow) {
  uint8_t buffer[4] = {0x01, 0xFB, 0xAA, 0xAA};  // FB01, low byte first
  // The ligature becomes two units, so 2 bytes are too few: the call fails, reports 4 and leaves
  // the code in the buffer as it was.
  uint32_t length = 2;
  EXPECT_FALSE(DecomposeCode(9, &length, buffer));
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(buffer[0], 0x01);
  length = 4;
  EXPECT_TRUE(DecomposeCode(9, &length, buffer));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), Bytes({0x66, 0x00, 0x69, 0x00}));
  uint8_t plain[2] = {0x00, 0x41};
  length = 2;
  // A code without a row is a success with length 0 and an unchanged buffer, so callers must not
  // take 0 for an empty result that replaces the character.
  EXPECT_TRUE(DecomposeCode(12, &length, plain));
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(plain[1], 0x41);
}

class ClassicEncodings : public FontClientTest {
 protected:
  // Takes the id from FreeType on the same font, so the cases can name characters and do not
  // depend on the font's glyph order.
  uint32_t GlyphOf(uint32_t code) { return FT_Get_Char_Index(ft_.face, code); }
  FreeTypeFace ft_;
};

TEST_F(ClassicEncodings, RecordsFromHandlesCodePagesAndDisposal) {
  TLEncodingRecord* kind0 = TLGetPreDefEncoding(0);
  ASSERT_NE(kind0, nullptr);
  EXPECT_TRUE(IsPreDefinedEncodingRecord(kind0));
  MIVContainerHandle before = kind0->encoding;
  TLSetEncodingCodePage(kind0, 1251);
  EXPECT_EQ(kind0->encoding, before);
  TLDisposeEncoding(kind0);  // the client's own: ignored
  // The same pointer comes back, so the disposal above neither freed nor replaced the shared
  // record.
  EXPECT_EQ(TLGetPreDefEncoding(0), kind0);
  EXPECT_EQ(EncodingRecordFromHandle(kind0->encoding), kind0);
  EXPECT_EQ(EncodingRecordFromHandle(nullptr), nullptr);
  int32_t codePage = 7;
  TLGetEncodingCodePage(kind0, &codePage);
  // An encoding without a code page writes -1, unlike the record without any encoding below, which
  // leaves the variable alone.
  EXPECT_EQ(codePage, -1);

  TLEncodingRecord* record = TLNewEncoding();
  ASSERT_NE(record, nullptr);
  codePage = 7;
  TLGetEncodingCodePage(record, &codePage);
  EXPECT_EQ(codePage, 7);  // no encoding: untouched
  TLSetEncodingCodePage(record, 1251);
  TLSetEncodingCodePage(record, 99999);  // refused: the record keeps 1251
  TLGetEncodingCodePage(record, &codePage);
  EXPECT_EQ(codePage, 1251);
  EXPECT_FALSE(IsPreDefinedEncodingRecord(record));
  // A handle from a caller's record gets a new record around the same encoding, whereas a
  // predefined handle leads back to the existing one. Both records here need their own disposal.
  TLEncodingRecord* copy = EncodingRecordFromHandle(record->encoding);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, record);
  EXPECT_EQ(copy->encoding, record->encoding);
  TLDisposeEncoding(copy);
  TLDisposeEncoding(record);
  TLDisposeEncoding(nullptr);
  // A null record stands for predefined kind 3; a null target encoding in TLTranslateEncoding
  // relies on the same rule below.
  EXPECT_EQ(EncodingHandleOfRecord(nullptr), TLGetPreDefEncoding(3)->encoding);
}

TEST_F(ClassicEncodings, GlyphIdsTranslateToCharacterBytes) {
  struct Case {
    uint32_t kind;
    uint32_t code;
    uint32_t flags;
    uint32_t capacity;
    uint8_t result;
    std::vector<uint8_t> bytes;  // written bytes, or for 6 only the needed count matters
    // What the call leaves in the length: bytes written for 0, bytes needed for 6, and the
    // untouched capacity for 8.
    uint32_t length;
  };
  // Kind 8 writes 4 bytes per character, so a capacity of 3 gives 6. With kTLDecompose the
  // capacity has to hold the decomposed text: U+FB01 fits in 2 bytes as a code but needs 4 as
  // "fi". A character that does not decompose, such as A, keeps its own 2 bytes.
  const Case cases[] = {
      {0, 'A', 0, 4, 0, Bytes({0x41}), 1},
      {8, 0xE9, 0, 4, 0, Bytes({0xE9, 0, 0, 0}), 4},
      {8, 0xE9, 0, 3, 6, {}, 4},
      {13, 0xFB01, 0, 4, 0, Bytes({0x01, 0xFB}), 2},
      {13, 0xFB01, kTLDecompose, 4, 0, Bytes({0x66, 0x00, 0x69, 0x00}), 4},
      {13, 0xFB01, kTLDecompose, 2, 6, {}, 4},
      {12, 0xFB01, kTLDecompose, 4, 0, Bytes({0x00, 0x66, 0x00, 0x69}), 4},
      {13, 'A', kTLDecompose, 4, 0, Bytes({0x41, 0x00}), 2},
      // Kind 9 keeps its 16-bit units low byte first too: the engine's bytes and the
      // decomposition agree, so the ligature comes back as "fi".
      {9, 0xFB01, 0, 4, 0, Bytes({0x01, 0xFB}), 2},
      {9, 0xFB01, kTLDecompose, 4, 0, Bytes({0x66, 0x00, 0x69, 0x00}), 4},
      {9, 0xFB01, kTLDecompose, 3, 6, {}, 4},
      {9, 0x00BD, kTLDecompose, 8, 0, Bytes({0x31, 0x00, 0x44, 0x20, 0x32, 0x00}), 6},
      {13, 0x00BD, kTLDecompose, 8, 0, Bytes({0x31, 0x00, 0x44, 0x20, 0x32, 0x00}), 6},
      {9, 'A', kTLDecompose, 4, 0, Bytes({0x41, 0x00}), 2},
      {0, 'A', kTLRequireUnicode, 4, 8, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.code);
    MIVContainerHandle translator = TLNewTranslator(font_, TLGetPreDefEncoding(c.kind));
    ASSERT_NE(translator, nullptr);
    uint8_t buffer[8] = {};
    uint32_t length = c.capacity;
    EXPECT_EQ(TLTranslateGlyphID(translator, GlyphOf(c.code), buffer, &length, c.flags),
              c.result);
    EXPECT_EQ(length, c.length);
    // After a failure only the result and the length are checked, not what the buffer holds.
    if (c.result == 0) {
      EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), c.bytes);
    }
    TLDisposeTranslator(translator);
  }
  // A glyph no character maps to is not translated; a code-page encoding is not Unicode.
  MIVContainerHandle translator = TLNewTranslator(font_, TLGetPreDefEncoding(8));
  uint8_t buffer[8];
  uint32_t length = 8;
  EXPECT_EQ(TLTranslateGlyphID(translator, 0, buffer, &length, 0), 9);
  EXPECT_EQ(length, 0u);
  TLDisposeTranslator(translator);
  TLEncodingRecord* record = TLNewEncoding();
  TLSetEncodingCodePage(record, 1252);
  translator = TLNewTranslator(font_, record);
  length = 8;
  // The same translator refuses the glyph when Unicode is required, leaving the length at 8, and
  // translates without the flag just below.
  EXPECT_EQ(TLTranslateGlyphID(translator, GlyphOf('A'), buffer, &length, kTLRequireUnicode), 8);
  EXPECT_EQ(length, 8u);
  length = 8;
  EXPECT_EQ(TLTranslateGlyphID(translator, GlyphOf(0x20AC), buffer, &length, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), Bytes({0x80}));  // the euro in 1252
  TLDisposeTranslator(translator);
  TLDisposeEncoding(record);
  TLDisposeTranslator(nullptr);
}

TEST_F(ClassicEncodings, TextTranslatesBetweenEncodings) {
  TLEncodingRecord* cyrillic = TLNewEncoding();
  TLSetEncodingCodePage(cyrillic, 1251);
  MIVContainerHandle translator = TLNewTranslator(font_, TLGetPreDefEncoding(1));
  const std::u16string text = u"\u0416\u0438";  // Жи
  uint8_t out[8] = {};
  // Source lengths count bytes, not characters: two 16-bit units make 4.
  uint32_t sourceLength = 4, capacity = 8, length = 0;
  EXPECT_EQ(TLTranslateEncoding(translator, text.data(), &sourceLength, cyrillic, out, &capacity,
                                &length, 0),
            0);
  EXPECT_EQ(sourceLength, 4u);
  EXPECT_EQ(length, 2u);
  // On success the capacity is overwritten with the size used, so a caller that reuses the buffer
  // must set it again.
  EXPECT_EQ(capacity, 2u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 2), Bytes({0xC6, 0xE8}));
  sourceLength = 4, capacity = 1;
  EXPECT_EQ(TLTranslateEncoding(translator, text.data(), &sourceLength, cyrillic, out, &capacity,
                                &length, 0),
            6);
  // Here the needed size comes back in the length, and the capacity keeps the caller's 1.
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(capacity, 1u);
  // Cyrillic has no place in the kind-3 encoding (code page 1252).
  sourceLength = 4, capacity = 8;
  EXPECT_EQ(TLTranslateEncoding(translator, text.data(), &sourceLength, nullptr, out, &capacity,
                                &length, 0),
            9);
  // The same call that just gave 9 now gives 7, so the engine's own error decides the code.
  MIVBrokerTestFailProc("TLTranslatorTranslateEncodingProc", "down", "TL", 1);
  EXPECT_EQ(TLTranslateEncoding(translator, text.data(), &sourceLength, nullptr, out, &capacity,
                                &length, 0),
            7);
  TLDisposeTranslator(translator);
  TLDisposeEncoding(cyrillic);
}

TEST_F(ClassicEncodings, CharacterBoundariesComeFromTheEngine) {
  // The middle character lies outside the 16-bit range and takes a surrogate pair, so the
  // characters start at bytes 0, 2 and 6 of 8.
  const std::u16string text = u"a\U0001F600b";
  uint32_t offsets[4] = {};
  uint32_t count = 4;
  const uintptr_t bytes = text.size() * 2;
  EXPECT_EQ(TLGetCharacterBoundaries(font_, TLGetPreDefEncoding(1), text.data(), bytes,
                                     reinterpret_cast<uintptr_t>(offsets), &count, 0),
            0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::vector<uint32_t>(offsets, offsets + 3), (std::vector<uint32_t>{0, 2, 6}));
  count = 2;
  EXPECT_EQ(TLGetCharacterBoundaries(font_, TLGetPreDefEncoding(1), text.data(), bytes,
                                     reinterpret_cast<uintptr_t>(offsets), &count, 0),
            6);
  // Two slots are too few for three characters; the count then holds the number needed.
  EXPECT_EQ(count, 3u);
  TLEncodingRecord* record = TLNewEncoding();
  TLSetEncodingCodePage(record, 1252);
  count = 4;
  EXPECT_EQ(TLGetCharacterBoundaries(font_, record, text.data(), bytes,
                                     reinterpret_cast<uintptr_t>(offsets), &count, 0),
            11);
  TLDisposeEncoding(record);
}

TEST_F(ClassicEncodings, UnicodeFormsConvertWithTheNeededSizesReported) {
  // One, two and four UTF-8 bytes make 7; in UTF-16 they take one, one and two units, so 4.
  const char* utf8 = "a\xC3\xA9\xF0\x9F\x98\x80";
  char16_t out[8] = {};
  uint32_t sourceLength = 7, capacity = 8, length = 0;
  EXPECT_EQ(TLConvertUTF(8, 16, &sourceLength, utf8, out, &capacity, &length, 0), 0);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(capacity, 4u);
  EXPECT_EQ(std::u16string(out, 4), u"a\u00e9\U0001F600");
  sourceLength = 7, capacity = 3;
  EXPECT_EQ(TLConvertUTF(8, 16, &sourceLength, utf8, out, &capacity, &length, 0), 6);
  // Unlike TLTranslateEncoding, the needed size is in the capacity here, not in the length, and
  // the source length comes back as 0.
  EXPECT_EQ(capacity, 4u);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(sourceLength, 0u);
  // The text ends in a lead byte whose continuation byte is absent.
  const char* broken = "ab\xC3";
  char32_t wide[4] = {};
  sourceLength = 3, capacity = 4;
  EXPECT_EQ(TLConvertUTF(8, 32, &sourceLength, broken, wide, &capacity, &length, 2), 14);
  // With flag 2 the conversion stops at the bad byte, and both lengths cover only the "ab" before
  // it. With flag 7 the bad byte becomes U+FFFD and the call succeeds.
  EXPECT_EQ(sourceLength, 2u);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(wide[1], U'b');
  sourceLength = 3, capacity = 4;
  EXPECT_EQ(TLConvertUTF(8, 32, &sourceLength, broken, wide, &capacity, &length, 7), 0);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(wide[2], U'\uFFFD');
  // Engine failures come back as codes, never as exceptions.
  sourceLength = 3, capacity = 4;
  EXPECT_EQ(TLConvertUTF(8, 12, &sourceLength, broken, wide, &capacity, &length, 0), 13);
  MIVBrokerTestFailProc("TLUniSupportConvertUTFProc", "down", "TL", 1);
  EXPECT_EQ(TLConvertUTF(8, 32, &sourceLength, broken, wide, &capacity, &length, 0), 7);
}

}  // namespace
