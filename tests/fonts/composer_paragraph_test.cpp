// Paragraphs drawn into an effect call's output world through the host's worlds and the graphics
// engine stand-in: ink only inside the glyph boxes the layout gives, in the fill colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fonts/composer/compose_paragraph.h"
#include "fonts/composer/composer_fonts.h"
#include "fonts/composer/composer_measure.h"
#include "platform/tessary/effect_call_host.h"
#include "tests/fonts/support/font_fixture.h"

namespace composer {
namespace {

struct Box {
  double x0, y0, x1, y1;
};

class ComposerParagraphTest : public FontClientTest {
 protected:
  static constexpr int32_t kW = 360, kH = 200;

  void SetUp() override {
    FontClientTest::SetUp();
    uint8_t found = 0;
    ASSERT_EQ(FindComposerFont(call_.in(), nullptr, "DejaVu Sans", "Book", "DejaVu Sans", "Book", &found, &font), 0);
    ASSERT_EQ(found, 1);
    ASSERT_EQ(tessary::EffectUtilCallbacks()->NewWorld(nullptr, kW, kH, 0, &output), 0);
    counts_ = tessary::CurrentEffectCounts();
    p.anchor_x = 180;
    p.anchor_y = 100;
    p.size = 40;
    p.font = &font;
    p.fill_colour = {255, 20, 120, 220};
    p.output = &output;
  }
  void TearDown() override {
    tessary::FailNewWorldAt(0);
    tessary::FailNewHandleAt(0);
    const tessary::EffectLiveCounts now = tessary::CurrentEffectCounts();
    EXPECT_EQ(now.worlds, counts_.worlds);  // the scratch world and line buffers are gone
    EXPECT_EQ(now.handles, counts_.handles);
    tessary::EffectUtilCallbacks()->DisposeWorld(nullptr, &output);
    ReleaseComposerFont(&font);
    EXPECT_EQ(FreeComposerFontCaches(), 0);
    FontClientTest::TearDown();
  }

  const EF_Pixel& At(int32_t x, int32_t y) const { return output.data[y * kW + x]; }

  // Glyph boxes of each character, in output pixels, by the layout rules over the engine's
  // measurements.
  std::vector<Box> ExpectedBoxes(const char* text) const {
    const LayoutFrame f = DeriveFrame(p);
    const std::vector<LineSpan> lines = SplitLines(text);
    double across = FirstLinePosition(p, f, static_cast<int32_t>(lines.size()), font.ascent, font.descent, font.width);
    std::vector<Box> boxes;
    for (const LineSpan& line : lines) {
      const char* bytes = text + line.start;
      const std::vector<LineSpan> chars = LineCharacters(bytes, line.length, 0);
      std::vector<float> kern(chars.size() + 1);
      std::vector<CharCellMetrics> m(chars.size() + 1);
      EXPECT_EQ(LineKerning(font, p, bytes, chars, kern.data()), 0);
      EXPECT_EQ(LineCharMetrics(font, p, bytes, chars, m.data()), 0);
      const auto n = static_cast<int32_t>(chars.size());
      const double along = AlignedStart(p.vertical ? p.anchor_y : p.anchor_x,
                                        LineWidth(m.data(), kern.data(), n, p, f.half_size), p.alignment);
      double x = p.vertical ? across : along, y = p.vertical ? along : across;
      for (int32_t i = 0; i < n; ++i) {
        const double s = f.half_size;
        boxes.push_back({x + m[i].x0 * s / p.aspect, y + m[i].y0 * s, x + m[i].x1 * s / p.aspect, y + m[i].y1 * s});
        const Offset advance = PenAdvance(m[i], kern[i], p, f);
        x += advance.x;
        y += advance.y;
      }
      across += p.vertical ? -f.line_step : f.line_step;
    }
    return boxes;
  }

  // Every inked pixel lies in a box (widened by one pixel: the edge pixels of the rasteriser and
  // the transfer's bilinear sampling), every box holds ink, and fully covered pixels carry the
  // fill colour.
  void ExpectInkInBoxesOnly(const std::vector<Box>& boxes) const {
    std::vector<int> ink(boxes.size(), 0);
    int stray = 0;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const EF_Pixel& px = At(x, y);
        if (px.alpha == 0) continue;
        bool inside = false;
        for (size_t b = 0; b < boxes.size(); ++b)
          if (x + 2 > boxes[b].x0 && x - 1 < boxes[b].x1 && y + 2 > boxes[b].y0 && y - 1 < boxes[b].y1) {
            inside = true;
            ++ink[b];
          }
        if (!inside) ++stray;
        if (px.alpha == 255) {
          EXPECT_EQ(px.red, p.fill_colour.red);
          EXPECT_EQ(px.blue, p.fill_colour.blue);
        }
      }
    EXPECT_EQ(stray, 0);
    for (size_t b = 0; b < boxes.size(); ++b) {
      const double area = (boxes[b].x1 - boxes[b].x0) * (boxes[b].y1 - boxes[b].y0);
      EXPECT_GT(ink[b], area * 0.2) << "glyph " << b;
    }
  }

  int InkedPixels() const {
    int n = 0;
    for (int32_t i = 0; i < kW * kH; ++i) n += output.data[i].alpha != 0;
    return n;
  }

  tessary::EffectCall call_;
  ComposerFont font;
  EF_World output{};
  ParagraphParams p;
  tessary::EffectLiveCounts counts_;
};

TEST_F(ComposerParagraphTest, TwoCentredLinesInkOnlyTheirGlyphBoxes) {
  const char text[] = "Hog\r\nWAVE";
  p.alignment = 1;
  ASSERT_EQ(ComposeParagraph(call_.in(), text, p), 0);
  const std::vector<Box> boxes = ExpectedBoxes(text);
  ASSERT_EQ(boxes.size(), 7u);
  ExpectInkInBoxesOnly(boxes);
  // The first line sits above the anchor, the second below it.
  EXPECT_LT(boxes[0].y1, p.anchor_y + 1);
  EXPECT_GT(boxes[3].y1, p.anchor_y);
}

TEST_F(ComposerParagraphTest, AlignmentStartsOrEndsTheLineAtTheAnchor) {
  struct Case {
    int16_t alignment;
    double aspect, tracking;
  } cases[] = {{0, 1, 0}, {2, 1, 0}, {0, 2, 25}, {2, 1, 50}};
  for (const Case& c : cases) {
    EF_Pixel clear{0, 0, 0, 0};
    tessary::EffectUtilCallbacks()->FillWorld(nullptr, &clear, nullptr, &output);
    p.alignment = c.alignment;
    p.aspect = c.aspect;
    p.tracking = c.tracking;
    ASSERT_EQ(ComposeParagraph(call_.in(), "Tx", p), 0);
    const std::vector<Box> boxes = ExpectedBoxes("Tx");
    ExpectInkInBoxesOnly(boxes);
    if (c.alignment == 0) EXPECT_NEAR(boxes.front().x0, p.anchor_x, 0.1 * p.size);
    else EXPECT_NEAR(boxes.back().x1, p.anchor_x, 0.1 * p.size);
  }
}

TEST_F(ComposerParagraphTest, VerticalColumnsRunDownwardAndRightToLeft) {
  p.vertical = true;
  p.alignment = 1;
  const char text[] = "AB\rCD";
  ASSERT_EQ(ComposeParagraph(call_.in(), text, p), 0);
  const std::vector<Box> boxes = ExpectedBoxes(text);
  ASSERT_EQ(boxes.size(), 4u);
  ExpectInkInBoxesOnly(boxes);
  EXPECT_GT(boxes[1].y0, boxes[0].y1 - 1);  // B below A
  EXPECT_LT(boxes[2].x1, boxes[0].x0 + 1);  // the second column left of the first
}

TEST_F(ComposerParagraphTest, OversamplingDrawsTheSameGlyphs) {
  tessary::EffectCall fine({.mode = EF_Mode_HIGH_QUALITY});
  ASSERT_EQ(ComposeParagraph(fine.in(), "Ag", p), 0);
  ExpectInkInBoxesOnly(ExpectedBoxes("Ag"));
}

TEST_F(ComposerParagraphTest, StrokesFollowTheStyleAndTheCallersRecordStaysAsItWas) {
  StyleRecord style{kStyleStroke, 0, {255, 0, 0, 0}};
  p.style = &style;
  ASSERT_EQ(ComposeParagraph(call_.in(), "O", p), 0);
  EXPECT_EQ(InkedPixels(), 0);  // a stroke of width 0 draws nothing

  style.stroke_width = 2;
  ASSERT_EQ(ComposeParagraph(call_.in(), "O", p), 0);
  EXPECT_EQ(style.stroke_width, 2);  // the paragraph scales its own copy
  const std::vector<EF_Pixel> first(output.data, output.data + kW * kH);
  EXPECT_GT(InkedPixels(), 100);
  // The middle of the O's counter stays empty: only the outline is stroked.
  const std::vector<Box> boxes = ExpectedBoxes("O");
  EXPECT_EQ(At(static_cast<int32_t>((boxes[0].x0 + boxes[0].x1) / 2), static_cast<int32_t>((boxes[0].y0 + boxes[0].y1) / 2)).alpha, 0);
  // Drawn again over a clear world, the same call gives the same pixels.
  EF_Pixel clear{0, 0, 0, 0};
  tessary::EffectUtilCallbacks()->FillWorld(nullptr, &clear, nullptr, &output);
  ASSERT_EQ(ComposeParagraph(call_.in(), "O", p), 0);
  EXPECT_EQ(std::memcmp(first.data(), output.data, first.size() * sizeof(EF_Pixel)), 0);

  style.kind = kStyleFillThenStroke;
  ASSERT_EQ(ComposeParagraph(call_.in(), "O", p), 0);
  const EF_Pixel ring = At(static_cast<int32_t>(boxes[0].x0), static_cast<int32_t>((boxes[0].y0 + boxes[0].y1) / 2));
  EXPECT_GT(ring.alpha, 200);
  EXPECT_LT(ring.red, p.fill_colour.red / 2);  // the stroke is drawn last, in its own colour
}

TEST_F(ComposerParagraphTest, EmptyTextsProgressCancelAndMissingWorlds) {
  EXPECT_EQ(ComposeParagraph(call_.in(), "", p), 0);
  EXPECT_EQ(InkedPixels(), 0);

  int32_t counter = 0;
  p.progress_counter = &counter;
  p.progress_total = 5;
  ASSERT_EQ(ComposeParagraph(call_.in(), "ab\rc", p), 0);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(call_.progress_calls, 3);
  EXPECT_EQ(call_.last_progress_total, 5);

  tessary::EffectCall cancelled({.cancel_at_check = 2});
  p.progress_counter = nullptr;
  EF_Pixel clear{0, 0, 0, 0};
  tessary::EffectUtilCallbacks()->FillWorld(nullptr, &clear, nullptr, &output);
  EXPECT_EQ(ComposeParagraph(cancelled.in(), "abc", p), QX_ERR_USER_CANCEL);
  EXPECT_EQ(cancelled.abort_checks, 2);  // the third character is never drawn
  const std::vector<Box> boxes = ExpectedBoxes("abc");
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = static_cast<int32_t>(boxes[2].x0) + 2; x < kW; ++x) ASSERT_EQ(At(x, y).alpha, 0);

  tessary::FailNewWorldAt(1);
  EXPECT_EQ(ComposeParagraph(call_.in(), "abc", p), QX_ERR_OUT_OF_MEMORY);
  // A scratch world no host could give is refused before its side becomes an integer.
  for (double size : {1e12, std::nan("")}) {
    ParagraphParams huge = p;
    huge.size = size;
    EXPECT_EQ(ComposeParagraph(call_.in(), "abc", huge), QX_ERR_OUT_OF_MEMORY) << size;
  }
  ParagraphParams nowhere = p;
  nowhere.anchor_x = std::nan("");
  tessary::EffectUtilCallbacks()->FillWorld(nullptr, &clear, nullptr, &output);
  EXPECT_EQ(ComposeParagraph(call_.in(), "abc", nowhere), 0);
  EXPECT_EQ(InkedPixels(), 0);
  tessary::FailNewHandleAt(1);
  EXPECT_EQ(ComposeParagraph(call_.in(), "abc", p), QX_ERR_OUT_OF_MEMORY);
}

}  // namespace
}  // namespace composer
