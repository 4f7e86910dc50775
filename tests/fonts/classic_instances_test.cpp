// Font instances, glyph metrics and baselines of the classic interface, against FreeType's own
// reading of DejaVu Sans (the fixture checks that every reference taken is given back).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cmath>

#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_instance_calls.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

// The value is narrowed to float before it is scaled, so an expectation loses the same precision
// as a single-precision result. The cast then drops the fraction toward zero: -0.7 em scales to
// about -45875.2 and becomes -45875.
int32_t Trunc16(double emValue) { return static_cast<int32_t>(static_cast<float>(emValue) * 65536.0); }

class ClassicInstances : public FontClientTest {
 protected:
  // A null matrix stands for the identity, which the first test relies on when it expects a scale
  // of 1.0. The handle belongs to the test, which must dispose of it before it ends.
  MIVContainerHandle Instance(const int32_t* matrix, int32_t vertical = 0) {
    return TLCreateFontInstance(font_, matrix, nullptr, nullptr, vertical);
  }
  // FreeType answers 0 for a character the font doesn't map, so a wrong character here shows up as
  // glyph 0 and not as an error.
  uint32_t Glyph(char32_t c) { return FT_Get_Char_Index(ft_.face, c); }
  // Returned as a double so that dividing the integer design units by it keeps the fraction; an
  // integer division would turn an advance narrower than the em into 0.
  double Em() const { return ft_.face->units_per_EM; }
  FreeTypeFace ft_;
};

TEST_F(ClassicInstances, AdvancesAndBoxesOfRealGlyphsMatchFreeTypeInSixteenSixteen) {
  ASSERT_NE(ft_.face, nullptr);
  const int32_t doubled[4] = {131072, 0, 0, 131072};
  // The cast gives both list elements the type const int32_t*. A bare nullptr beside an array
  // would leave the braced list without a common element type, and the loop wouldn't compile.
  for (const int32_t* matrix : {static_cast<const int32_t*>(nullptr), doubled}) {
    const double scale = matrix ? 2.0 : 1.0;
    MIVContainerHandle instance = Instance(matrix);
    ASSERT_NE(instance, nullptr);
    for (char32_t c : {U'A', U'g', U'W', U'é', U' '}) {
      SCOPED_TRACE(static_cast<uint32_t>(c));
      const uint32_t glyph = Glyph(c);
      // FT_LOAD_NO_SCALE leaves the advance and outline in design units, so the expectations can
      // divide by the em themselves. The glyph slot is shared by the face and overwritten by the
      // next load.
      ASSERT_EQ(FT_Load_Glyph(ft_.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      // The box stays all zero for the space, which has no outline points to measure.
      FT_BBox b{0, 0, 0, 0};
      if (ft_.face->glyph->outline.n_points) FT_Outline_Get_BBox(&ft_.face->glyph->outline, &b);
      // The -1 seeds make an output that was left unwritten fail, including those whose expected
      // value is 0.
      int32_t ax = -1, ay = -1, box[4] = {-1, -1, -1, -1}, e1 = -1, e2 = -1;
      TLGetGlyphMetrics(instance, glyph, &ax, &ay, box, &e1, &e2);
      EXPECT_EQ(ax, Trunc16(scale * ft_.face->glyph->advance.x / Em()));
      EXPECT_EQ(ay, 0);
      // The box runs left, top, right, bottom. With y pointing down, the outline's yMax becomes
      // the top: 0.75 em above the baseline at scale 1 is -49152.
      EXPECT_EQ(box[0], Trunc16(scale * b.xMin / Em()));
      EXPECT_EQ(box[1], Trunc16(-scale * b.yMax / Em()));  // y grows downward
      EXPECT_EQ(box[2], Trunc16(scale * b.xMax / Em()));
      EXPECT_EQ(box[3], Trunc16(-scale * b.yMin / Em()));
      EXPECT_EQ(e1, 0);
      EXPECT_EQ(e2, 0);
    }
    TLGetGlyphMetrics(instance, Glyph(U'A'), nullptr, nullptr, nullptr, nullptr, nullptr);
    TLDisposeFontInstance(instance);
  }
}

TEST_F(ClassicInstances, AdvancesAreTruncatedTowardZeroOnBothSides) {
  const int32_t mirrored[4] = {-65536, 0, 0, 65536};
  MIVContainerHandle left = Instance(mirrored), right = Instance(nullptr);
  for (char32_t c : {U'A', U'i', U'm'}) {
    int32_t l = 0, r = 0;
    TLGetGlyphMetrics(left, Glyph(c), &l, nullptr, nullptr, nullptr, nullptr);
    TLGetGlyphMetrics(right, Glyph(c), &r, nullptr, nullptr, nullptr, nullptr);
    // Without a positive advance, two zeros would satisfy the mirrored comparison that follows.
    EXPECT_GT(r, 0);
    EXPECT_EQ(l, -r);  // not rounded toward minus infinity
  }
  TLDisposeFontInstance(left);
  TLDisposeFontInstance(right);
}

TEST_F(ClassicInstances, AVerticalInstanceGivesItsAdvanceAlongYAndNoneAlongX) {
  MIVContainerHandle instance = Instance(nullptr, 1);
  ASSERT_NE(instance, nullptr);
  // Both seeds are values the checks reject, so an advance that isn't written fails on either
  // axis.
  int32_t ax = -1, ay = 0;
  TLGetGlyphMetrics(instance, Glyph(U'A'), &ax, &ay, nullptr, nullptr, nullptr);
  EXPECT_EQ(ax, 0);
  EXPECT_GT(ay, 0);
  TLDisposeFontInstance(instance);
}

TEST_F(ClassicInstances, MetricsOfAMissingGlyphOrNoInstanceWriteOnlyTheClearedWords) {
  MIVContainerHandle instance = Instance(nullptr);
  int32_t ax = 7, e1 = 7, e2 = 7;
  // The glyph id is far beyond the 16-bit range of TrueType ids. The advance keeps its 7, while
  // the last two words are cleared although the lookup fails.
  TLGetGlyphMetrics(instance, 0xFFFFFF, &ax, nullptr, nullptr, &e1, &e2);
  EXPECT_EQ(ax, 7);
  EXPECT_EQ(e1, 0);
  EXPECT_EQ(e2, 0);
  TLDisposeFontInstance(instance);
  TLGetGlyphMetrics(nullptr, 1, &ax, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(ax, 7);
}

TEST_F(ClassicInstances, InstanceGlyphIdsThroughTheEncodingAndTheOutWordOnEachPath) {
  MIVContainerHandle instance =
      TLCreateFontInstance(font_, nullptr, nullptr, TLGetPreDefEncoding(1), 0);
  ASSERT_NE(instance, nullptr);
  int32_t out = -1;
  EXPECT_EQ(TLGetInstanceGlyphID(instance, 2, U'A', &out), Glyph(U'A'));
  EXPECT_EQ(out, 1);
  EXPECT_EQ(TLGetInstanceGlyphID(instance, 2, 0xE000, &out), 0u);  // private use: unmapped
  EXPECT_EQ(out, 0);
  EXPECT_EQ(TLGetInstanceGlyphID(nullptr, 2, 0x41, &out), 0u);
  EXPECT_EQ(out, 0x41);
  // The out word depends on how the lookup fails: TL with id 0 hands back the character code 0x42,
  // while TL with id 1 and a foreign component both leave 1. The returned glyph is 0 in all three
  // cases.
  struct {
    const char* component;
    int32_t id;
    int32_t expectedOut;
  } failures[] = {{"TL", 0, 0x42}, {"TL", 1, 1}, {"XX", 0, 1}};
  for (const auto& f : failures) {
    MIVBrokerTestFailProc("TLFontInstanceGetGlyphIDProcV2", "refused", f.component, f.id);
    EXPECT_EQ(TLGetInstanceGlyphID(instance, 2, 0x42, &out), 0u);
    EXPECT_EQ(out, f.expectedOut) << f.component << " " << f.id;
    MIVBrokerTestClearFailures();
  }
  TLDisposeFontInstance(instance);
}

TEST_F(ClassicInstances, AFontWithMoreThanFourDesignAxesIsRefusedWhereAVectorIsGiven) {
  const int32_t design[4] = {65536, 0, 0, 0};
  TLStandInTestOverrideDesignAxes(4);
  MIVContainerHandle four = TLCreateFontInstance(font_, nullptr, design, nullptr, 0);
  EXPECT_NE(four, nullptr);
  TLDisposeFontInstance(four);
  TLStandInTestOverrideDesignAxes(5);
  EXPECT_EQ(TLCreateFontInstance(font_, nullptr, design, nullptr, 0), nullptr);
  // The axis count is still overridden to 5 here, so this shows that the limit applies to the
  // vector and not to the font itself.
  MIVContainerHandle noVector = TLCreateFontInstance(font_, nullptr, nullptr, nullptr, 0);
  EXPECT_NE(noVector, nullptr);
  TLDisposeFontInstance(noVector);
}

TEST_F(ClassicInstances, BaselineDeltasMoveRecordsAndPointsByTheFontsAscender) {
  // The ascender is above the baseline, so the delta is negative with y pointing down: an ascender
  // of 0.75 em would give -49152.
  const int32_t top = Trunc16(-ft_.face->ascender / Em());
  TLGlyphRecord records[2] = {{10, 20, 1, 0}, {30, 40, 2, 0}};
  // Points are interleaved x and y, so entries 1 and 3 are the two y values that a horizontal
  // shift moves.
  int32_t points[4] = {1, 2, 3, 4};
  EXPECT_EQ(TLTranslateBaseline(font_, records, 2, points, 2, nullptr, 0, 3, 0), 0);
  EXPECT_EQ(records[0].x, 10);
  EXPECT_EQ(records[0].y, 20 + top);
  EXPECT_EQ(records[1].y, 40 + top);
  EXPECT_EQ(points[1], 2 + top);
  EXPECT_EQ(points[3], 4 + top);
  // Vertical writing moves along x; no delta changes nothing; no arrays is still success.
  EXPECT_EQ(TLTranslateBaseline(font_, records, 1, nullptr, 0, nullptr, 3, 0, 1), 0);
  // The two baseline arguments are swapped compared with the first call, so the delta changes sign
  // and is subtracted. The record count of 1 leaves the second record out.
  EXPECT_EQ(records[0].x, 10 - top);
  EXPECT_EQ(records[0].y, 20 + top);
  EXPECT_EQ(TLTranslateBaseline(font_, records, 2, points, 2, nullptr, 2, 2, 0), 0);
  EXPECT_EQ(records[1].y, 40 + top);
  EXPECT_EQ(TLTranslateBaseline(font_, nullptr, 5, nullptr, 5, nullptr, 0, 1, 0), 0);
  EXPECT_EQ(TLTranslateBaseline(font_, records, 2, nullptr, 0, nullptr, 0, 9, 0), 2);  // TL ID 3
}

TEST_F(ClassicInstances, ComponentGlyphIdsOfAOneComponentFont) {
  int32_t index = -1;
  // The glyph word is input and output at once. A font with one component answers index 0 and
  // leaves the id as it was.
  uint32_t glyph = Glyph(U'A');
  EXPECT_EQ(TLGetComponentGlyphID(font_, &index, &glyph), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(glyph, Glyph(U'A'));
  const int32_t component = 0, missing = 1;
  EXPECT_EQ(TLGetKOMGlyphID(font_, &component, &glyph), 0);
  EXPECT_EQ(glyph, Glyph(U'A'));
  EXPECT_EQ(TLGetKOMGlyphID(font_, &missing, &glyph), 2);
  glyph = 0xFFFFFF;
  EXPECT_EQ(TLGetComponentGlyphID(font_, &index, &glyph), 7);  // TL ID 1
}

}  // namespace
