// Text runs: conversion from floats, glyphs placed along the pen (advances from FreeType), and
// the text objects and lists made of them (read back through the engine stand-in).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "engines/core/vtab_cache.h"
#include "engines/tl/tl_method_lists.h"
#include "fonts/classic/text_runs.h"
#include "fonts/classic/tl_classic_calls.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in.h"
#include "platform/broker/tl_text_procs.h"
#include "tests/fonts/support/font_fixture.h"

using namespace tl_classic;
using MIV_T_NMT::MIVContainerBaseGeneric;

namespace {

// Expected glyph ids and advances come from a FreeType face held beside the engine's font, so
// placement is checked against a second source and not against itself.
class ClassicTextRuns : public FontClientTest {
 protected:
  // Builds a one-run chain with a unit matrix and the start point (1, 2), all in 16.16. The run
  // only borrows text, so the characters must outlive it; fields not set here stay zero, which
  // leaves next and designVector null.
  TextRun Run(const char* text, uint32_t flags) {
    TextRun r{};
    r.font = font_;
    r.encoding = TLGetPreDefEncoding(0);
    r.text = text;
    r.textLength = static_cast<uint32_t>(std::strlen(text));
    r.matrix[0] = r.matrix[3] = 65536;
    r.matrix[4] = 5 << 16;  // a translation the placed glyphs must not keep
    r.flags = flags;
    r.startX = 65536;
    r.startY = 2 << 16;
    return r;
  }
  // The message of the engine-client error placing run throws.
  std::string PlacementError(const TextRun& run, const float* point, float* matrix) {
    // The placed records and the count are dropped, since only the error matters here. An empty
    // string means that placement succeeded. The matrix is still written to on success, as its
    // translation is cleared.
    GlyphRecordArray records;
    uint32_t count = 0;
    try {
      PlaceTextRunGlyphs(run, records, point, &count, matrix);
    } catch (const MIV_T_NMT::CMIVError& e) {
      return e.what();
    }
    return "";
  }
  // Loading without scaling gives the advance in font units, and dividing by the units per em
  // turns it into a fraction of the em: 1024 units in a 2048-unit em give 0.5.
  float Advance(char c) {
    FT_Load_Glyph(ft_.face, FT_Get_Char_Index(ft_.face, c), FT_LOAD_NO_SCALE);
    return static_cast<float>(double(ft_.face->glyph->advance.x) / ft_.face->units_per_EM);
  }
  FreeTypeFace ft_;
  float identity_[6] = {1, 0, 0, 1, 7, 9};
};

TEST_F(ClassicTextRuns, FloatRunsBecomeSixteenSixteenRoundedHalfAwayFromZero) {
  const float design[2] = {0.25f, -0.5f};
  FloatTextRun f{};
  f.matrix[0] = 1.5f;
  f.matrix[3] = -1.0f;
  // A translation that has to disappear: the converted matrix is expected to hold 0 in this place.
  f.matrix[4] = 99;
  // Both start values are about 0.655 of a 16.16 unit in size. Truncation would turn them into 0,
  // so the expected -1 and 1 show that the conversion rounds.
  f.startX = -0.00001f;
  f.startY = 0.00001f;
  f.axisCount = 2;
  f.designVector = design;
  f.flags = 33;
  TextRun out{};
  int32_t vector[4] = {};
  TextRunFromFloat(f, &out, vector);
  EXPECT_EQ(out.matrix[0], 98304);
  EXPECT_EQ(out.matrix[3], -65536);
  EXPECT_EQ(out.matrix[4], 0);
  EXPECT_EQ(out.startX, -1);  // -0.65536 away from zero
  EXPECT_EQ(out.startY, 1);
  // The converted run points into the caller's array, so that array must live as long as the run
  // is used.
  EXPECT_EQ(out.designVector, vector);
  EXPECT_EQ(vector[0], 16384);
  EXPECT_EQ(vector[1], -32768);
  EXPECT_EQ(out.flags, 33u);
  // The same output run is used again, so a pointer left from the first conversion would show up
  // here. Without axes it has to be reset to null even though an array is passed.
  f.axisCount = 0;
  TextRunFromFloat(f, &out, vector);
  EXPECT_EQ(out.designVector, nullptr);
}

TEST_F(ClassicTextRuns, GlyphsArePlacedAlongThePenFromTheStartPoint) {
  TextRun run = Run("AV", kGRVExplicitPlacement);
  GlyphRecordArray records;
  uint32_t count = 0;
  float matrix[6] = {1, 0, 0, 1, 7, 9};
  PlaceTextRunGlyphs(run, records, nullptr, &count, matrix);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(matrix[4], 0);
  EXPECT_EQ(matrix[5], 0);
  EXPECT_EQ(records.Records()[0].glyphID, FT_Get_Char_Index(ft_.face, 'A'));
  EXPECT_EQ(RecordFloat(records.Records()[0].x), 1.0f);
  EXPECT_EQ(RecordFloat(records.Records()[0].y), 2.0f);
  // The pen moves in whole 16.16 units, and the cast drops the fraction of the advance. The
  // expected value repeats that arithmetic because the comparison below is exact.
  const int32_t pen = 65536 + static_cast<int32_t>(double(Advance('A')) * 65536.0);
  EXPECT_EQ(RecordFloat(records.Records()[1].x), static_cast<float>(pen / 65536.0));
  EXPECT_EQ(RecordFloat(records.Records()[1].y), 2.0f);
  // Without explicit placement the current point is the start.
  run.flags = 0;
  // The run still carries its start point (1, 2), which must now be ignored. The record array is
  // reused, and the new placement has to replace the old one from index 0.
  const float point[2] = {-3.0f, 4.0f};
  PlaceTextRunGlyphs(run, records, point, &count, matrix);
  EXPECT_EQ(RecordFloat(records.Records()[0].x), -3.0f);
  EXPECT_EQ(RecordFloat(records.Records()[0].y), 4.0f);
}

TEST_F(ClassicTextRuns, RunsThePlacementRefusesWithTheirMessages) {
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  TLGlyphRecord own[1] = {{1, 2, 3, 0}};
  TextRun records = Run("", kGRVDontComputePoints);
  records.text = own;
  // For runs that carry their own glyph records, textLength counts bytes, not records.
  records.textLength = sizeof own;
  EXPECT_EQ(PlacementError(records, nullptr, matrix),
            "kGRVDontComputePoints & !kGRVExplicitPlacement not supported");
  EXPECT_EQ(PlacementError(Run("A", 0), nullptr, matrix), "currentPoint cannot be null");
  // 40000 does not fit a signed 16.16 number, whose whole part ends at 32767: 40000 * 65536 is
  // 2621440000, above the 32-bit maximum of 2147483647.
  float huge[6] = {40000, 0, 0, 1, 0, 0};
  EXPECT_EQ(PlacementError(Run("AB", kGRVExplicitPlacement), nullptr, huge), "matrix too big");
  // A glyph the engine cannot place is reported, not skipped.
  MIVBrokerTestFailProc("TLFontInstanceGetWidthProc", "no width", "TL", 1);
  EXPECT_EQ(PlacementError(Run("AB", kGRVExplicitPlacement), nullptr, matrix),
            "Can't get glyph locations");
  // The same failure seen through the outer call, which reports it as a null text and lets no
  // exception out.
  TextRun failing = Run("AB", kGRVExplicitPlacement);
  EXPECT_EQ(TLTextRunToText(&failing, nullptr), nullptr);
  // One glyph needs no location at all.
  EXPECT_EQ(PlacementError(Run("A", kGRVExplicitPlacement), nullptr, matrix), "");
}

TEST_F(ClassicTextRuns, OwnRecordsPassAsFloatsOrAreConvertedFromSixteenSixteen) {
  // The first record stores the bits of floats in its position words, the second stores 16.16
  // integers (1.5 and -1.0). Each half of the test reads the record that suits its flags.
  const TLGlyphRecord own[2] = {{RecordWord(1.5f), RecordWord(-2.0f), 36, 0},
                                {98304, -65536, 37, 0}};
  TextRun run = Run("", kGRVDontComputePoints | kGRVExplicitPlacement | kGRVPointsAreFloats);
  run.text = own;
  run.textLength = sizeof own;
  GlyphRecordArray records;
  uint32_t count = 0;
  PlaceTextRunGlyphs(run, records, nullptr, &count, identity_);
  ASSERT_EQ(count, 2u);
  // With float points the records pass through byte for byte, so even the second one, whose words
  // are not meant as floats, must come out unchanged.
  EXPECT_EQ(std::memcmp(records.Records(), own, sizeof own), 0);
  run.flags &= ~kGRVPointsAreFloats;
  PlaceTextRunGlyphs(run, records, nullptr, &count, identity_);
  // Only the second record is checked after the conversion, because the words of the first are
  // float bits and mean nothing as 16.16.
  EXPECT_EQ(RecordFloat(records.Records()[1].x), 1.5f);
  EXPECT_EQ(RecordFloat(records.Records()[1].y), -1.0f);
  EXPECT_EQ(records.Records()[1].glyphID, 37u);
}

TEST_F(ClassicTextRuns, ARunBecomesATextObjectWithoutTranslationAndItsWritingMode) {
  // The writing mode flag alone sets the graphics state's writing mode to 1. With the vertical
  // flag added, the direction moves into the text's own flags and the writing mode goes back to 0,
  // so the two are never both set.
  struct {
    uint32_t flags;
    uint8_t writingMode;
    TLWord vertical;
  } cases[] = {{kGRVExplicitPlacement, 0, 0},
               {kGRVExplicitPlacement | kGRVWritingModeRun, 1, 0},
               {kGRVExplicitPlacement | kGRVWritingModeRun | kGRVVerticalRun, 0, 1}};
  for (const auto& c : cases) {
    TextRun run = Run("AV", c.flags);
    MIVContainerBaseGeneric text(TLTextRunToText(&run, nullptr), true);
    ASSERT_NE(text.Container(), nullptr);
    TLStandInTextInfo info{};
    ASSERT_EQ(TLStandInTestDescribeText(text.Container(), &info), 1);
    EXPECT_EQ(info.font, font_);
    EXPECT_EQ(info.matrix[4], 0);
    EXPECT_EQ(info.writingMode, c.writingMode);
    EXPECT_EQ(info.flags, c.vertical);
    EXPECT_EQ(info.axisCount, 0);  // no design vector was passed
    EXPECT_EQ(info.glyphCount, 2);
    uint32_t glyph = 0;
    float x = 0, y = 0;
    ASSERT_EQ(TLStandInTestTextGlyph(text.Container(), 0, &glyph, &x, &y), 1);
    EXPECT_EQ(glyph, FT_Get_Char_Index(ft_.face, 'A'));
    // The start point ends up in the glyph positions and not in the text matrix, whose translation
    // stays 0.
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
  }
}

TEST_F(ClassicTextRuns, DesignVectorsOfUpToFourAxesGoToTheTextAndFiveAreRefused) {
  TLStandInTestOverrideDesignAxes(2);
  // Five entries, so that the run claiming five axes still describes readable memory and is
  // refused for its count alone. The values are 16.16: 65536 is 1.0 and 32768 is 0.5.
  const int32_t design[5] = {65536, 32768, 0, 0, 0};
  TextRun run = Run("A", kGRVExplicitPlacement);
  run.designVector = design;
  run.axisCount = 2;
  MIVContainerBaseGeneric text(TLTextRunToText(&run, nullptr), true);
  ASSERT_NE(text.Container(), nullptr);
  TLStandInTextInfo info{};
  TLStandInTestDescribeText(text.Container(), &info);
  EXPECT_EQ(info.axisCount, 2);
  EXPECT_EQ(info.designVector[0], 1.0f);
  EXPECT_EQ(info.designVector[1], 0.5f);
  run.axisCount = 5;
  EXPECT_EQ(TLTextRunToText(&run, nullptr), nullptr);
}

// Asks the list for its count through its method table. The method returns an error, null on
// success, and n starts at -1 so that a call that stores nothing can't pass for an empty list.
int32_t TextsIn(MIVContainerHandle list) {
  MIV_T_NMT::MIVVTabClient methods(list, TLTextListMethodList());
  auto count = reinterpret_cast<TLTextListGetNumTextMethod>(
      methods.Method(TLTextListInterface::GetNumText));
  int32_t n = -1;
  EXPECT_EQ(count(list, &n), nullptr);
  return n;
}

TEST_F(ClassicTextRuns, ChainsOfRunsBecomeTextListsAndOneBadRunFailsTheList) {
  // The chain is linked by plain pointers, so the second run has to exist before the first refers
  // to it and must stay alive through each conversion.
  TextRun second = Run("V", kGRVExplicitPlacement);
  TextRun first = Run("AB", kGRVExplicitPlacement);
  first.next = &second;
  MIVContainerBaseGeneric list(TLTextRunsToTextList(&first, nullptr), true);
  ASSERT_NE(list.Container(), nullptr);
  EXPECT_EQ(TextsIn(list.Container()), 2);
  // A null chain is valid and gives an empty list, which keeps a null result free to mean failure.
  MIVContainerBaseGeneric empty(TLTextRunsToTextList(nullptr, nullptr), true);
  ASSERT_NE(empty.Container(), nullptr);
  EXPECT_EQ(TextsIn(empty.Container()), 0);
  // The first run is still good, so the null below shows that no partial list is handed back.
  second.axisCount = 5;
  EXPECT_EQ(TLTextRunsToTextList(&first, nullptr), nullptr);

  // Float runs take plain numbers, so 1 is the unit scale here and not 65536. The zeroed next
  // pointer ends the chain after one run.
  FloatTextRun f{};
  f.font = font_;
  f.encoding = TLGetPreDefEncoding(0);
  f.text = "AV";
  f.textLength = 2;
  f.matrix[0] = f.matrix[3] = 1;
  f.flags = kGRVExplicitPlacement;
  f.startX = 0.5f;
  MIVContainerBaseGeneric floats(TLGlyphRunsToTextList(&f, nullptr), true);
  ASSERT_NE(floats.Container(), nullptr);
  EXPECT_EQ(TextsIn(floats.Container()), 1);
}

TEST_F(ClassicTextRuns, AnOutlineIteratorInOneCall) {
  const TLGlyphRecord records[1] = {{0, 0, FT_Get_Char_Index(ft_.face, 'A'), 0}};
  TLOutlineIter* iter = TLNewOutlineIterSimple(font_, nullptr, nullptr, records, 1, 0);
  ASSERT_NE(iter, nullptr);
  // Room for three points of x and y. Only the return value is checked: the outline of an A must
  // yield at least one step before the iterator reports that it is done.
  int32_t p[6];
  EXPECT_NE(TLOutlineIterNext(iter, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]), kTLOutlineDone);
  TLFreeOutlineIter(iter);
  EXPECT_EQ(TLNewOutlineIterSimple(nullptr, nullptr, nullptr, records, 1, 0), nullptr);
}

}  // namespace
