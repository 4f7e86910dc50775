// Paragraph layout arithmetic, each rule against values worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/composer/layout.h"

namespace composer {
namespace {

TEST(ComposerLayout, LinesSplitAtCarriageReturns) {
  struct Case {
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> lines;  // start, length
  } cases[] = {
      {"", {}},
      {"a\r\nb", {{0, 1}, {3, 1}}},
      {"a\rb", {{0, 1}, {2, 1}}},
      {"a\nb", {{0, 3}}},           // an LF inside a line is an ordinary byte
      {"ab\r", {{0, 2}, {3, 0}}},   // a CR at the very end adds an empty last line
      {"\nab", {{1, 2}}},           // one LF at the start of a line is skipped
      {"a\r\n\nb", {{0, 1}, {3, 2}}},
      {"\r\r", {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<LineSpan> lines = SplitLines(c.text.c_str());
    ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].start, c.lines[i].first) << c.text << " line " << i;
      EXPECT_EQ(lines[i].length, c.lines[i].second) << c.text << " line " << i;
    }
    EXPECT_EQ(CountLines(c.text.c_str()), static_cast<int32_t>(c.lines.size()));
  }
  EXPECT_TRUE(IsLineBreakByte(0x0D));
  EXPECT_TRUE(IsLineBreakByte(0x0A));
  EXPECT_FALSE(IsLineBreakByte(' '));
}

// Bytes from 0x81 lead a two-byte character in script 1.
int32_t TestKind(const char* text, int32_t index, int32_t script) {
  return script == 1 && static_cast<uint8_t>(text[index]) >= 0x81 ? 1 : 0;
}

TEST(ComposerLayout, CharacterSpansFollowTheScriptsByteKinds) {
  const char text[] = "a\x82\xA0" "b\x83";  // a, two-byte, b, a lead byte cut by the end
  struct Case {
    int32_t script, n, offset, length;
  } cases[] = {
      {1, 0, 0, 1}, {1, 1, 1, 2}, {1, 2, 3, 1}, {1, 3, 4, 1}, {1, 4, 5, 0}, {1, 9, 5, 0},
      {0, 1, 1, 1}, {0, 2, 2, 1},
  };
  for (const Case& c : cases) {
    int32_t length = -1;
    EXPECT_EQ(NthCharSpan(text, c.n, c.script, &TestKind, &length), c.offset) << c.script << "/" << c.n;
    EXPECT_EQ(length, c.length) << c.script << "/" << c.n;
  }
  EXPECT_EQ(NthCharSpan(text, 2, 1, &TestKind, nullptr), 3);
}

TEST(ComposerLayout, BigEndianFieldsBetweenOffsets) {
  const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0x01};
  const int32_t offsets[] = {0, 2, 2, 1, 6};
  EXPECT_EQ(ReadBigEndianField(offsets, data, 0), 0x1234u);
  EXPECT_EQ(ReadBigEndianField(offsets, data, 1), 0u);        // empty span
  EXPECT_EQ(ReadBigEndianField(offsets, data, 2), 0u);        // negative span
  EXPECT_EQ(ReadBigEndianField(offsets, data, 3), 0x56789A01u);  // 34 56 78 9A 01: low 32 bits
}

TEST(ComposerLayout, FrameAndFirstLineCentreTheBlockOnTheAnchor) {
  LayoutParams p;
  p.anchor_x = 100;
  p.anchor_y = 50;
  p.size = 20;
  p.scale_h = 1;
  p.scale_v = 1;
  p.spacing = 1.5;
  LayoutFrame f = DeriveFrame(p);
  EXPECT_DOUBLE_EQ(f.sum_scale, 2);
  EXPECT_DOUBLE_EQ(f.half_size, 20);
  EXPECT_DOUBLE_EQ(f.line_step, 30);
  // Ascent 0.8, descent 0.2: line height 20, gap 10; 3 lines span 3 x 30 - 10 = 80 pixels.
  EXPECT_DOUBLE_EQ(FirstLinePosition(p, f, 3, 0.8, 0.2, 1), 50 - 40 + 16);
  EXPECT_DOUBLE_EQ(FirstLinePosition(p, f, 1, 0.8, 0.2, 1), 50 - 10 + 16);

  p.vertical = true;
  p.aspect = 2;
  f = DeriveFrame(p);
  EXPECT_DOUBLE_EQ(f.line_step, 20.0 / 2 * 1.5);  // H2 / aspect x spacing
  // Column width W = 1 x 20 / 2 = 10, gap 5; two columns: x = 100 + (2 x 15 - 5) / 2 - 5.
  EXPECT_DOUBLE_EQ(FirstLinePosition(p, f, 2, 0.8, 0.2, 1), 100 + 12.5 - 5);
}

TEST(ComposerLayout, LineWidthsAdvancesAndAlignment) {
  const CharCellMetrics m[3] = {
      {0.1f, -0.7f, 0.5f, 0.0f, 0.6f, 0},
      {0.0f, -0.7f, 0.75f, 0.1f, 0.8f, 0},
      {0.05f, -0.5f, 0.45f, 0.0f, 0.5f, 1.25f},
  };
  const float kern[3] = {-0.1f, 0, 0};
  struct Case {
    bool vertical, fixed;
    double aspect, tracking, width;
  } cases[] = {
      // (0.5 + 0.8) x 10 + 2 tracking steps of 0.5, then the last ink extent 0.4 x 10.
      {false, false, 1, 5, 13 + 1 + 4},
      {false, false, 2, 5, (13 + 1 + 4) / 2.0},
      {false, true, 1, 0, 13 + 5},        // the last character by its advance
      {true, false, 2, 0, 0 + 0 - 1 + 12.5},  // y advances; the aspect is not applied
  };
  for (const Case& c : cases) {
    LayoutParams p;
    p.vertical = c.vertical;
    p.fixed_cells = c.fixed;
    p.aspect = c.aspect;
    p.tracking = c.tracking;
    EXPECT_NEAR(LineWidth(m, kern, 3, p, 10), c.width, 1e-5) << c.vertical << c.fixed << c.aspect;
  }
  LayoutParams p;
  EXPECT_EQ(LineWidth(m, kern, 0, p, 10), 0);
  EXPECT_DOUBLE_EQ(AlignedStart(100, 40, 0), 100);
  EXPECT_DOUBLE_EQ(AlignedStart(100, 40, 1), 80);
  EXPECT_DOUBLE_EQ(AlignedStart(100, 40, 2), 60);  // the line ends at the anchor

  p.size = 10;
  p.tracking = 10;
  p.aspect = 2;
  const LayoutFrame f = DeriveFrame(p);  // H2 = 10
  Offset a = PenAdvance(m[0], -0.1f, p, f);
  EXPECT_NEAR(a.x, (0.6 + 0.1 - 0.1) * 10 / 2, 1e-6);
  EXPECT_EQ(a.y, 0);
  p.vertical = true;
  a = PenAdvance(m[2], 0, p, f);
  EXPECT_EQ(a.x, 0);
  EXPECT_NEAR(a.y, (1.25 + 0.1) * 10, 1e-6);
}

TEST(ComposerLayout, FixedCellsAndRotatedRoman) {
  struct Case {
    bool vertical, rotate, rotated;
    int32_t bytes;
    float ax, ay;
  } cases[] = {
      {false, true, false, 1, 0.5f, 0}, {true, false, false, 1, 0, 1.0f}, {true, true, true, 1, 0, 0.5f},
      {true, true, false, 2, 0, 1.0f},
  };
  for (const Case& c : cases) {
    LayoutParams p;
    p.vertical = c.vertical;
    p.rotate_roman = c.rotate;
    EXPECT_EQ(UseRotatedRoman(p, c.bytes), c.rotated);
    CharCellMetrics m;
    FixedCellAdvances(p, UseRotatedRoman(p, c.bytes), &m);
    EXPECT_EQ(m.advance_x, c.ax);
    EXPECT_EQ(m.advance_y, c.ay);
  }
}

// The box of a glyph drawn at the pen spans pen + x0 .. pen + x1; in a fixed cell it must span
// the middle of pen .. pen + advance, whatever its bearing.
TEST(ComposerLayout, FixedCellsCentreTheGlyphBoxNotItsOrigin) {
  struct Case {
    bool fixed, vertical;
    CharCellMetrics m;
    double dx, dy;
  } cases[] = {
      {true, false, {0.0f, -0.7f, 0.3f, 0.0f, 0.5f, 0}, 0.1, 0},          // no bearing
      {true, false, {0.2f, -0.7f, 0.3f, 0.0f, 0.5f, 0}, 0.2 - 0.2, 0},    // wide bearing
      {true, false, {-0.1f, -0.7f, 0.2f, 0.0f, 0.5f, 0}, 0.1 + 0.1, 0},   // box left of the pen
      {true, true, {0.0f, 0.25f, 0.5f, 0.75f, 0, 1.0f}, 0, 0.25 - 0.25},  // vertical bearing
      {false, false, {0.2f, -0.7f, 0.3f, 0.0f, 0.5f, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    LayoutParams p;
    p.fixed_cells = c.fixed;
    p.vertical = c.vertical;
    const Offset shift = FixedCellShift(c.m, p);
    EXPECT_NEAR(shift.x, c.dx, 1e-6) << c.m.x0;
    EXPECT_NEAR(shift.y, c.dy, 1e-6) << c.m.y0;
    if (!c.fixed) continue;
    if (!c.vertical) {  // space left and right of the moved box is equal
      EXPECT_NEAR(c.m.x0 + shift.x, c.m.advance_x - (c.m.x1 + shift.x), 1e-6);
    } else {
      EXPECT_NEAR(c.m.y0 + shift.y, c.m.advance_y - (c.m.y1 + shift.y), 1e-6);
    }
  }
}

TEST(ComposerLayout, GlyphsAreCentredInTheScratchWorld) {
  const CharCellMetrics m{0.1f, -0.75f, 0.6f, 0.25f, 0.7f, 0};
  struct Case {
    double k, width, height, x, y;
  } cases[] = {
      {20, 40, 40, (40 - 10) / 2.0 - 2, (40 - 20) / 2.0 + 15},
      {40, 80, 80, (80 - 20) / 2.0 - 4, (80 - 40) / 2.0 + 30},
      {20, 0, 40, -2, 15},
  };
  for (const Case& c : cases) {
    const Offset o = GlyphCellOffset(m, c.k, c.width, c.height);
    EXPECT_NEAR(o.x, c.x, 1e-5) << c.k << " " << c.width;
    EXPECT_NEAR(o.y, c.y, 1e-5) << c.k << " " << c.width;
    if (c.width != 0) {  // the box lands in the middle of the world
      EXPECT_NEAR(o.x + m.x0 * c.k + (m.x1 - m.x0) * c.k / 2, c.width / 2, 1e-4);
      EXPECT_NEAR(o.y + m.y0 * c.k + (m.y1 - m.y0) * c.k / 2, c.height / 2, 1e-4);
    }
  }
  LayoutParams p;
  p.size = 10;
  const LayoutFrame f = DeriveFrame(p);  // H2 = 10
  EXPECT_DOUBLE_EQ(ScratchSideBeforeRounding(1.5, 1.0, f, false, 3, false), 19);
  EXPECT_DOUBLE_EQ(ScratchSideBeforeRounding(1.5, 1.0, f, true, 3, false), 15 + 3.5 + 4);
  EXPECT_DOUBLE_EQ(ScratchSideBeforeRounding(1.0, 2.0, f, true, 3, true), (20 + 3.5) * 2 + 4);
}

TEST(ComposerLayout, RectanglesOverlapOnlyWithSharedArea) {
  struct Case {
    FloatRect a, b;
    bool overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false},
      {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, false},
      {{5, 5, 5, 9}, {5, 5, 5, 9}, false},     // empty overlaps nothing, not even itself
      {{0, 0, 10, 10}, {2, 2, 1, 8}, false},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectsOverlap(c.a, c.b), c.overlap);
    EXPECT_EQ(RectsOverlap(c.b, c.a), c.overlap);
  }
}

}  // namespace
}  // namespace composer
