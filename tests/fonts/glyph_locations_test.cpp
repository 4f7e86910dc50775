// Pen positions along a run, from the font's unhinted advances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fonts/client/tl_classic.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

#include FT_ADVANCES_H

namespace {

// Checks where TLGetGlyphLocations places each glyph and where it leaves the pen. Load fills the
// records and the expected advances from FreeType, Fixed turns an advance into the 16.16 step the
// call should take, and the tests add those steps up and compare. Load has to come first, since
// records_, em_ and n_ are shared by the fixture and start empty. The pen is both input and
// output: it enters at the first glyph's origin and leaves past the last.
class GlyphLocations : public FontClientTest {
 protected:
  // Glyph ids of text, and each glyph's advance in ems as a float, from FreeType.
  void Load(const char* text) {
    n_ = static_cast<int32_t>(std::strlen(text));
    for (int32_t i = 0; i < n_; ++i) {
      records_[i] = {0, 0, FT_Get_Char_Index(ft_.face, text[i]), 0};
      FT_Fixed advance = 0;
      FT_Get_Advance(ft_.face, records_[i].glyphID, FT_LOAD_NO_SCALE, &advance);
      em_[i] = static_cast<double>(advance) / ft_.face->units_per_EM;
    }
  }
  static int32_t Fixed(double em, double scale) {
    // Narrowing to float before scaling is part of the expected result, and the fraction is cut
    // toward zero. With 0.3 the product is about 19660.8 and gives 19660; with -0.3 it gives
    // -19660, where rounding down would give -19661.
    return static_cast<int32_t>(std::trunc(double{static_cast<float>(scale * em)} * 65536.0));
  }
  FreeTypeFace ft_;
  // Room for eight glyphs, which the longest text passed to Load fills exactly.
  TLGlyphRecord records_[8] = {};
  double em_[8] = {};
  int32_t n_ = 0;
};

TEST_F(GlyphLocations, HorizontalRunAdvancesXByTruncatedAdvances) {
  Load("AlT");
  int32_t pen[2] = {1000, -500};
  ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, nullptr, nullptr, pen, 0), 0);
  int32_t x = 1000;
  for (int32_t i = 0; i < n_; ++i) {
    EXPECT_EQ(records_[i].x, x);
    EXPECT_EQ(records_[i].y, -500);
    // Each advance is truncated before it is added; truncating the sum once could differ in the
    // low bits.
    x += Fixed(em_[i], 1.0);
  }
  EXPECT_EQ(pen[0], x);
  EXPECT_EQ(pen[1], -500);
}

TEST_F(GlyphLocations, UnitMatrixEqualsNoMatrixAndScalesTruncateTowardZero) {
  Load("AlT");
  int32_t penNull[2] = {0, 0}, penUnit[2] = {0, 0};
  const int32_t unit[4] = {65536, 0, 0, 65536};
  ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, nullptr, nullptr, penNull, 0), 0);
  ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, unit, nullptr, penUnit, 0), 0);
  EXPECT_EQ(penNull[0], penUnit[0]);
  for (int32_t a : {19661, -19661, 3 * 65536 + 7}) {
    SCOPED_TRACE(a);
    const int32_t m[4] = {a, 0, 0, 65536};
    int32_t pen[2] = {0, 0};
    ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, m, nullptr, pen, 0), 0);
    int32_t x = 0;
    for (int32_t i = 0; i < n_; ++i) x += Fixed(em_[i], static_cast<float>(a / 65536.0));
    EXPECT_EQ(pen[0], x);
  }
}

TEST_F(GlyphLocations, VerticalRunKeepsXAndAdvancesY) {
  Load("Al");
  int32_t pen[2] = {300, 400};
  ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, nullptr, nullptr, pen, 1), 0);
  EXPECT_EQ(records_[0].x, 300);
  EXPECT_EQ(records_[1].x, 300);
  EXPECT_EQ(records_[0].y, 400);
  EXPECT_GT(records_[1].y, 400);
  EXPECT_EQ(pen[0], 300);
  EXPECT_GT(pen[1], records_[1].y);
}

TEST_F(GlyphLocations, AVerticalRunAdvancesByFreeTypesVerticalAdvances) {
  // DejaVu Sans has no vertical metrics: FreeType synthesises the advance from the font's
  // heights, the same for every glyph, and the run must move by exactly that.
  Load("A.j");
  int32_t y = 400;
  for (int32_t i = 0; i < n_; ++i) {
    FT_Fixed advance = 0;
    ASSERT_EQ(FT_Get_Advance(ft_.face, records_[i].glyphID, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &advance), 0);
    ASSERT_GT(advance, 0);
    // Replaces the horizontal advance stored by Load, so Fixed below works on the vertical one.
    em_[i] = static_cast<double>(advance) / ft_.face->units_per_EM;
  }
  int32_t pen[2] = {300, 400};
  ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, nullptr, nullptr, pen, 1), 0);
  for (int32_t i = 0; i < n_; ++i) {
    EXPECT_EQ(records_[i].y, y) << i;
    y += Fixed(em_[i], 1.0);
  }
  EXPECT_EQ(pen[1], y);
}

TEST_F(GlyphLocations, NoGlyphsWriteNothingAndLeaveThePen) {
  Load("A");
  for (int32_t count : {0, -3}) {
    int32_t pen[2] = {5, 6};
    TLGlyphRecord record{9, 9, records_[0].glyphID, 9};
    EXPECT_EQ(TLGetGlyphLocations(font_, &record, count, nullptr, nullptr, pen, 0), 0);
    EXPECT_EQ(record.x, 9);
    EXPECT_EQ(pen[0], 5);
    EXPECT_EQ(pen[1], 6);
  }
}

TEST_F(GlyphLocations, AHugeScaleSaturatesInsteadOfOverflowing) {
  Load("WWWWWWWW");
  // The scale is just under 32768, so a total advance of one em already reaches about 2147483647
  // in 16.16; eight wide letters go far beyond it.
  const int32_t m[4] = {0x7FFFFFFF, 0, 0, 65536};
  int32_t pen[2] = {0, 0};
  ASSERT_EQ(TLGetGlyphLocations(font_, records_, n_, m, nullptr, pen, 0), 0);
  EXPECT_EQ(pen[0], 2147483647);
}

TEST_F(GlyphLocations, DesignVectorsUpToFourAxesAreTakenMoreAreRefused) {
  Load("A");
  const int32_t design[5] = {65536, 65536, 65536, 65536, 65536};
  TLStandInTestOverrideDesignAxes(4);
  int32_t pen[2] = {0, 0};
  EXPECT_EQ(TLGetGlyphLocations(font_, records_, 1, nullptr, design, pen, 0), 0);
  TLStandInTestOverrideDesignAxes(5);
  // The accepted call above may have moved the pen, so it is zeroed to show that the refused one
  // leaves it alone.
  pen[0] = 0;
  // This 5 is the failure code, which only happens to equal the axis count.
  EXPECT_EQ(TLGetGlyphLocations(font_, records_, 1, nullptr, design, pen, 0), 5);
  EXPECT_EQ(pen[0], 0);
  TLOutlineIter* iter = nullptr;
  EXPECT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, design, records_, &n_, 0), 5);
  EXPECT_EQ(iter, nullptr);
  // Without a design vector the axis count does not matter.
  EXPECT_EQ(TLGetGlyphLocations(font_, records_, 1, nullptr, nullptr, pen, 0), 0);
}

}  // namespace
