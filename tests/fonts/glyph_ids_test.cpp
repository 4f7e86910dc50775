// Predefined encodings and glyph ids, checked against FreeType's own cmap lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "fonts/client/tl_classic.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

// Checks how character codes become glyph ids, in two stages: a kind number yields a shared
// encoding record, and that record tells TLGetGlyphIDs how to read the bytes of a run. Expected
// ids come from FreeType's character lookup on its own face. The count argument runs both ways,
// giving the number of records available and returning the number of glyphs in the run.
class GlyphIDs : public FontClientTest {};

TEST_F(GlyphIDs, PredefinedKindsHaveSlotsAndTwoAndThreeShareOne) {
  for (uint32_t kind : {0u, 1u, 8u, 9u, 12u, 13u}) EXPECT_NE(TLGetPreDefEncoding(kind), nullptr);
  for (uint32_t kind : {4u, 5u, 7u, 10u, 11u, 14u, 0xFFFFFFFFu})
    EXPECT_EQ(TLGetPreDefEncoding(kind), nullptr) << kind;
  TLEncodingRecord* two = TLGetPreDefEncoding(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(TLGetPreDefEncoding(3), two);
  EXPECT_NE(TLGetPreDefEncoding(1), two);
}

TEST_F(GlyphIDs, ThreeThenTwoShareToo) {
  TLEncodingRecord* three = TLGetPreDefEncoding(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(TLGetPreDefEncoding(2), three);
}

TEST_F(GlyphIDs, ARepeatAsksTheEngineNothing) {
  TLEncodingRecord* first = TLGetPreDefEncoding(1);
  ASSERT_NE(first, nullptr);
  const int32_t objects = TLStandInTestLiveObjects();
  // The failure is armed only after kind 1 has been fetched once. Had the repeat gone back to the
  // engine it would have come back null, so equality with first shows the slot was used.
  MIVBrokerTestFailProc("TLEncodingNewFromPreDefEncodingProc", "injected", "TL", 0);
  EXPECT_EQ(TLGetPreDefEncoding(1), first);
  EXPECT_EQ(TLStandInTestLiveObjects(), objects);
  // A refused kind fills no slot, and the next request asks again.
  EXPECT_EQ(TLGetPreDefEncoding(8), nullptr);
  // Cleared before asking for kind 8 again, so that a null now could only mean the earlier refusal
  // had been remembered.
  MIVBrokerTestClearFailures();
  EXPECT_NE(TLGetPreDefEncoding(8), nullptr);
}

TEST_F(GlyphIDs, IdsEqualFreeTypesAndOnlyTheIdWordIsWritten) {
  FreeTypeFace ft;
  ASSERT_NE(ft.face, nullptr);
  const char text[] = "AlT";
  TLGlyphRecord records[3];
  // The fill turns every 32-bit word into 0xABABABAB, which makes a stray write to x, y or spare
  // visible.
  std::memset(records, 0xAB, sizeof records);
  uint32_t count = 3;
  ASSERT_EQ(TLGetGlyphIDs(font_, text, 3, TLGetPreDefEncoding(3), 0, records, &count), 0);
  EXPECT_EQ(count, 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].glyphID, FT_Get_Char_Index(ft.face, text[i])) << text[i];
    EXPECT_NE(records[i].glyphID, 0u);
    EXPECT_EQ(static_cast<uint32_t>(records[i].x), 0xABABABABu);
    EXPECT_EQ(static_cast<uint32_t>(records[i].y), 0xABABABABu);
    EXPECT_EQ(static_cast<uint32_t>(records[i].spare), 0xABABABABu);
  }
}

TEST_F(GlyphIDs, TooSmallGivesSixAndTheNeededCountLeavingRecordsUntouched) {
  const char text[] = "Tessary";
  TLGlyphRecord records[7];
  std::memset(records, 0x5C, sizeof records);
  uint32_t count = 2;
  EXPECT_EQ(TLGetGlyphIDs(font_, text, 7, TLGetPreDefEncoding(3), 0, records, &count), 6);
  // The refused call raises count from 2 to 7, and the second call relies on that by passing count
  // back as its capacity.
  EXPECT_EQ(count, 7u);
  for (const TLGlyphRecord& r : records) EXPECT_EQ(r.glyphID, 0x5C5C5C5Cu);
  // With exactly as many records as needed it succeeds.
  EXPECT_EQ(TLGetGlyphIDs(font_, text, 7, TLGetPreDefEncoding(3), 0, records, &count), 0);
  EXPECT_EQ(count, 7u);
  EXPECT_NE(records[6].glyphID, 0x5C5C5C5Cu);
}

TEST_F(GlyphIDs, EncodingsDecodeTheirOwnCodes) {
  FreeTypeFace ft;
  ASSERT_NE(ft.face, nullptr);
  const uint32_t euro = FT_Get_Char_Index(ft.face, 0x20AC);
  const uint32_t a = FT_Get_Char_Index(ft.face, 'a');
  ASSERT_NE(euro, 0u);
  const char16_t utf16[] = {u'a', 0x20AC};
  const uint8_t utf16lowFirst[] = {'a', 0, 0xAC, 0x20};  // kind 9: each unit low byte first
  const char32_t utf32[] = {U'a', 0x20AC};
  const uint8_t cp1252[] = {'a', 0x80};
  // Kind 12 takes the codes as glyph ids already, so these two must come out exactly as they went
  // in.
  const uint16_t ids[] = {static_cast<uint16_t>(a), static_cast<uint16_t>(euro)};
  struct Case {
    uint32_t kind;
    const void* codes;
    // Length in bytes, not characters: the same two characters take 4 as UTF-16, 8 as UTF-32 and 2
    // as single bytes.
    uint32_t bytes;
  } cases[] = {{1, utf16, 4}, {9, utf16lowFirst, 4}, {8, utf32, 8}, {3, cp1252, 2}, {12, ids, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TLGlyphRecord records[2] = {};
    uint32_t count = 2;
    ASSERT_EQ(TLGetGlyphIDs(font_, c.codes, c.bytes, TLGetPreDefEncoding(c.kind), 0, records,
                            &count),
              0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].glyphID, a);
    EXPECT_EQ(records[1].glyphID, euro);
  }
  // ISO 8859-1 has no euro at 0x80: the font's missing glyph.
  TLGlyphRecord records[2] = {};
  uint32_t count = 2;
  ASSERT_EQ(TLGetGlyphIDs(font_, cp1252, 2, TLGetPreDefEncoding(0), 0, records, &count), 0);
  EXPECT_EQ(records[1].glyphID, 0u);
}

TEST_F(GlyphIDs, AnEmptyRunSucceedsWithNoGlyphs) {
  // The third field is glyphID, so finding 3 there afterwards shows the empty run wrote nothing to
  // it.
  TLGlyphRecord record{1, 2, 3, 4};
  uint32_t count = 1;
  EXPECT_EQ(TLGetGlyphIDs(font_, "", 0, nullptr, 0, &record, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(record.glyphID, 3u);
  // No encoding at all reads the font's own codes, as kind 3.
  count = 1;
  EXPECT_EQ(TLGetGlyphIDs(font_, "A", 1, nullptr, 0, &record, &count), 0);
  FreeTypeFace ft;
  EXPECT_EQ(record.glyphID, FT_Get_Char_Index(ft.face, 'A'));
}

}  // namespace
