// The graphics engine stand-in paints a glyph's outline into pixels: ink inside the glyph's box
// as FreeType gives it, none outside, full cover inside the strokes of the letter.
#include <gtest/gtest.h>

#include <vector>

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "fonts/composer/composer_text.h"
#include "platform/broker/grv_text_procs.h"
#include "tests/fonts/support/font_fixture.h"

namespace composer {
namespace {

class ComposerTextRasterTest : public FontClientTest {
 protected:
  static constexpr int32_t kW = 120, kH = 120;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kW * kH * 4, 0);
  uint8_t Alpha(int32_t x, int32_t y) const { return pixels[(y * kW + x) * 4]; }
};

TEST_F(ComposerTextRasterTest, FilledGlyphInksItsBoxOnly) {
  FreeTypeFace ft;
  const FT_UInt glyph = FT_Get_Char_Index(ft.face, 'H');
  ASSERT_EQ(FT_Load_Glyph(ft.face, glyph, FT_LOAD_NO_SCALE), 0);
  const double em = ft.face->units_per_EM, size = 80, ox = 20, oy = 100;
  // The glyph box in pixels (y down), from FreeType's own numbers.
  const auto& gm = ft.face->glyph->metrics;
  const double x0 = ox + gm.horiBearingX / em * size, x1 = x0 + gm.width / em * size;
  const double y0 = oy - gm.horiBearingY / em * size, y1 = y0 + gm.height / em * size;

  const float matrix[6] = {float(size), 0, 0, float(size), float(ox), float(oy)};
  MIV_T_NMT::MIVContainerBaseGeneric text(NewGlyphText(font_, glyph, matrix), true);
  const float red[4] = {1, 0, 0, 1};
  ASSERT_EQ(GRVStandInPaintText(pixels.data(), kW * 4, kW, kH, text.Container(), nullptr, kGRVTextFill, 0, red),
            nullptr);
  int inked = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      if (Alpha(x, y) == 0) continue;
      ++inked;
      EXPECT_TRUE(x + 1 > x0 && x < x1 + 1 && y + 1 > y0 && y < y1 + 1) << x << "," << y;
      EXPECT_EQ(pixels[(y * kW + x) * 4 + 1], 255);  // straight alpha: edges keep the full red
      EXPECT_EQ(pixels[(y * kW + x) * 4 + 2], 0);
    }
  EXPECT_GT(inked, 300);
  // The middle of the left stem and of the bar are fully covered; the counters are empty.
  const int32_t stem_x = static_cast<int32_t>(x0 + 0.06 * size), mid_y = static_cast<int32_t>((y0 + y1) / 2);
  EXPECT_EQ(Alpha(stem_x, static_cast<int32_t>(y0 + 5)), 255);
  EXPECT_EQ(pixels[(mid_y * kW + stem_x) * 4 + 1], 255);
  EXPECT_EQ(Alpha(static_cast<int32_t>((x0 + x1) / 2), static_cast<int32_t>(y0 + 5)), 0);
}

TEST_F(ComposerTextRasterTest, StrokesOutlineTheGlyphAndWidthZeroDrawsNothing) {
  FreeTypeFace ft;
  const FT_UInt glyph = FT_Get_Char_Index(ft.face, 'I');
  const float matrix[6] = {100, 0, 0, 100, 20, 105};
  MIV_T_NMT::MIVContainerBaseGeneric text(NewGlyphText(font_, glyph, matrix), true);
  const float black[4] = {0, 0, 0, 1};
  ASSERT_EQ(GRVStandInPaintText(pixels.data(), kW * 4, kW, kH, text.Container(), nullptr, kGRVTextStroke, 0, black),
            nullptr);
  for (uint8_t v : pixels) ASSERT_EQ(v, 0);
  ASSERT_EQ(GRVStandInPaintText(pixels.data(), kW * 4, kW, kH, text.Container(), nullptr, kGRVTextStroke, 2, black),
            nullptr);
  // The stem of the I is about 13 pixels wide at this size: inked at its edges, empty inside.
  ASSERT_EQ(FT_Load_Glyph(ft.face, glyph, FT_LOAD_NO_SCALE), 0);
  const auto& gm = ft.face->glyph->metrics;
  const double em = ft.face->units_per_EM;
  const double left = 20 + gm.horiBearingX / em * 100, right = left + gm.width / em * 100;
  const int32_t y = 60;
  EXPECT_GT(Alpha(static_cast<int32_t>(left), y), 100);
  EXPECT_EQ(Alpha(static_cast<int32_t>((left + right) / 2), y), 0);
  EXPECT_EQ(Alpha(static_cast<int32_t>(left) - 3, y), 0);
  const float nothing[4] = {0, 0, 0, 1};
  const MIV_T_NMT::CMIVError refused(
      GRVStandInPaintText(pixels.data(), kW * 4, kW, kH, text.Container(), nullptr, 7, 1, nothing));
  EXPECT_TRUE(refused.Matches("GRV", 3));
}

}  // namespace
}  // namespace composer
