// Encoding records made from cmap subtables, named CMaps and encoding instances, and the glyph
// names and CMap names they carry.
#include <gtest/gtest.h>

#include "fonts/classic/cache_maps.h"
#include "fonts/classic/tl_classic_calls.h"
#include "tests/fonts/support/font_fixture.h"

using namespace tl_classic;

namespace {

using ClassicEncodingRecords = FontClientTest;

// The tests apply the encoding setters to records in different orders and check which parts each
// call replaces and which it keeps: the encoding handle, the sfnt words, the CMap name and the
// glyph name buffer. Sfnt and SfntOf read the four words back for comparison. Output variables
// mostly start at values no call should return, so an unchanged value can be told from a written
// one. Records from TLNewEncoding are disposed by the test, while predefined ones belong to the
// client.
struct Sfnt {
  int32_t w[4] = {-7, -7, -7, -7};
};
// A null record leaves all four words at -7, which the last test relies on.
Sfnt SfntOf(const TLEncodingRecord* record) {
  Sfnt s;
  TLGetEncodingSFNTIDs(record, &s.w[0], &s.w[1], &s.w[2], &s.w[3]);
  return s;
}

TEST_F(ClassicEncodingRecords, PredefinedRecordsStayAsTheyAre) {
  TLEncodingRecord* kind3 = TLGetPreDefEncoding(3);
  // The handle is taken before the three setters, so an equal handle afterwards shows that none of
  // them replaced it.
  MIVContainerHandle before = kind3->encoding;
  TLSetEncodingFromcmap(kind3, 3, 1, 0, 0);
  TLSetEncodingFromCMap(kind3, "Identity-H", 0);
  TLSetEncodingInstanceV2(kind3, 0, 0, 1, 1);
  EXPECT_EQ(kind3->encoding, before);
  EXPECT_EQ(kind3->buffer, nullptr);
  TLSetEncodingFromcmap(nullptr, 3, 1, 0, 0);
  TLSetEncodingFromCMap(nullptr, "Identity-H", 0);
}

TEST_F(ClassicEncodingRecords, AcmapKeepsTheGlyphNamesOfTheCodePageItReplaces) {
  TLEncodingRecord* record = TLNewEncoding();
  // The code page has to come first: the cmap call then replaces the encoding, and the names for
  // 1252 survive only in the record's buffer.
  TLSetEncodingCodePage(record, 1252);
  TLSetEncodingFromcmap(record, 3, 1, 4, 0);
  ASSERT_NE(record->buffer, nullptr);
  const Sfnt s = SfntOf(record);
  EXPECT_EQ(std::vector<int32_t>(s.w, s.w + 4), (std::vector<int32_t>{3, 1, 4, 0}));
  int32_t codePage = 0;
  TLGetEncodingCodePage(record, &codePage);
  // The cmap encoding has no code page, and -1 is written over the initial 0 to say so.
  EXPECT_EQ(codePage, -1);
  const char* const* table = nullptr;
  int32_t word = 9, flag = 9;
  TLGetEncodingGlyphNameInfo(record, &table, &word, &flag);
  // The instance itself names no codes: the table is the one kept from code page 1252.
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(flag, 0);
  // The kept table is indexed by character code; 0x80 is the euro in 1252, hence uni20AC.
  const auto* kept = static_cast<const char* const*>(record->buffer);
  EXPECT_STREQ(kept[0], ".notdef");
  EXPECT_STREQ(kept[0x41], "uni0041");
  EXPECT_STREQ(kept[0x80], "uni20AC");
  EXPECT_EQ(kept[0x81], nullptr);  // undefined in 1252
  // Names are interned, so equal names are the same pointer and not just equal text.
  EXPECT_EQ(kept[0x41], InternCString("uni0041"));
  TLDisposeEncoding(record);
}

TEST_F(ClassicEncodingRecords, GlyphNameTablesAreFilledOnceIntoTheSameBuffer) {
  TLEncodingRecord* record = TLNewEncoding();
  TLSetEncodingCodePage(record, 1251);
  const char* const* first = nullptr;
  const char* const* second = nullptr;
  TLGetEncodingGlyphNameInfo(record, &first, nullptr, nullptr);
  TLGetEncodingGlyphNameInfo(record, &second, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  // The addresses are compared, not the contents: a pointer obtained earlier stays the current
  // table after a second query.
  EXPECT_EQ(first, second);
  // Code 0xC6 in 1251 is the Cyrillic letter U+0416.
  EXPECT_STREQ(first[0xC6], "uni0416");
  TLDisposeEncoding(record);
  TLEncodingRecord* empty = TLNewEncoding();
  TLSetEncodingFromcmap(empty, 1, 0, 0, 0);
  // A non-null start that is never dereferenced; the null afterwards shows the call wrote it.
  const char* const* none = reinterpret_cast<const char* const*>(1);
  TLGetEncodingGlyphNameInfo(empty, &none, nullptr, nullptr);
  EXPECT_EQ(none, nullptr);
  TLDisposeEncoding(empty);
}

TEST_F(ClassicEncodingRecords, NamedCMapsAndInstancesKeepWhatTheRecordCarries) {
  TLEncodingRecord* record = TLNewEncoding();
  TLSetEncodingFromCMap(record, "Identity-V", 1);
  const char* name = nullptr;
  int32_t flag = 0;
  TLGetEncodingCMapInfo(record, &name, &flag);
  EXPECT_EQ(name, InternCString("Identity-V"));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(SfntOf(record).w[0], 1);  // the constant words the engine receives
  TLSetEncodingFromcmap(record, 3, 10, 0, 0);  // keeps the CMap
  TLSetEncodingInstanceV2(record, 0, 0, 1, 1);  // keeps the CMap and the sfnt words
  // Reset so that the name checked next can come only from this second query.
  name = nullptr;
  TLGetEncodingCMapInfo(record, &name, &flag);
  EXPECT_STREQ(name, "Identity-V");
  EXPECT_EQ(SfntOf(record).w[1], 10);
  // No code page was ever set on this record, so there were no glyph names to keep.
  EXPECT_EQ(record->buffer, nullptr);
  // An unknown CMap does not leave the old one in place: the name becomes null and the flag 0.
  TLSetEncodingFromCMap(record, "No-Such-CMap", 0);
  name = "x";
  TLGetEncodingCMapInfo(record, &name, &flag);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(flag, 0);
  TLDisposeEncoding(record);
  TLEncodingRecord* fresh = TLNewEncoding();
  TLSetEncodingInstance(fresh, 0, 0, 1);
  EXPECT_NE(fresh->encoding, nullptr);
  // The instance call fills in the sfnt words by itself, with no cmap or CMap set before it.
  EXPECT_EQ(SfntOf(fresh).w[0], 1);
  TLDisposeEncoding(fresh);
}

TEST_F(ClassicEncodingRecords, TranslatorsFromNamedCMaps) {
  MIVContainerHandle translator = TLNewTranslatorFromCMap("Identity-H");
  EXPECT_NE(translator, nullptr);
  TLDisposeTranslator(translator);
  EXPECT_EQ(TLNewTranslatorFromCMap("No-Such-CMap"), nullptr);
  EXPECT_EQ(TLNewTranslatorFromCMap(nullptr), nullptr);
  EXPECT_EQ(SfntOf(nullptr).w[0], -7);
}

}  // namespace
