// The composer's font record, its names and its measurements against FreeType's own numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fonts/composer/composer_font.h"
#include "fonts/composer/composer_measure.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_q.h"
#include "tests/fonts/support/font_fixture.h"

namespace composer {
namespace {

TEST(ComposerFontBox, MetricsAreClampedToUsableValues) {
  struct Case {
    float box[4];
    double ascent, descent, width;
  } cases[] = {
      {{-0.1f, -0.9f, 1.2f, 0.25f}, 0.9, 0.25, 1.3},
      {{0, 0.1f, 0, 0}, 1.0, 0.2, 1.0},         // nothing above the baseline, no depth, no width
      {{0, -1.5f, 4, 0.75f}, 1.0, 0.2, 3.0},    // too tall, too deep, too wide
  };
  for (const Case& c : cases) {
    ComposerFont record;
    SetComposerFontBox(&record, c.box);
    // In the first row ascent is -y0 = 0.9, descent is y1 = 0.25 and width is 1.2 - (-0.1) = 1.3.
    // In the last, ascent 1.5 and width 4 are cut to 1.0 and 3.0, but depth 0.75 becomes the
    // default 0.2.
    EXPECT_NEAR(record.ascent, c.ascent, 1e-6);
    EXPECT_NEAR(record.descent, c.descent, 1e-6);
    EXPECT_NEAR(record.width, c.width, 1e-6);
    // The raw top edge is kept even where the ascent was replaced, as with 0.1 in the second row.
    EXPECT_EQ(record.y0, c.box[1]);
  }
}

TEST(ComposerScriptBytes, LeadBytesOnlyOutsideTheRomanScript) {
  const char text[] = "a\x82\xA0\x83";
  struct Case {
    int32_t script, index, kind;
  } cases[] = {
      {0, 1, Q_CharKind_SINGLE}, {0, 2, Q_CharKind_SINGLE}, {1, 0, Q_CharKind_SINGLE}, {1, 1, Q_CharKind_LEAD},
      {1, 2, Q_CharKind_TRAIL},  {1, 3, Q_CharKind_SINGLE},  // a lead byte before the terminator stands alone
      {1, 4, Q_CharKind_END},
  };
  for (const Case& c : cases) EXPECT_EQ(Q_CharByteFromScript(text, c.index, c.script), c.kind) << c.script << c.index;
  // Four bytes give three characters: 'a' at 0, the pair at 1 and the cut lead byte at 3. The
  // pair's code has its lead byte on top.
  const std::vector<LineSpan> chars = LineCharacters(text, 4, 1);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[1].start, 1);
  EXPECT_EQ(chars[1].length, 2);
  EXPECT_EQ(CharCode(text, chars[1]), 0x82A0u);
}

class ComposerFontTest : public FontClientTest {};

// Readers standing in for the engine's name getters.
bool LongReader(const tl_classic::TLFontDictRef&, char16_t* buffer, int32_t* length, uint8_t) {
  // Every unit of a 256-unit buffer is written, so no terminator marks the end, and success is
  // still reported; only a check of the length can refuse this name.
  for (int32_t i = 0; i < 256; ++i) buffer[i] = u'x';
  *length = 300;
  return true;
}
bool FullReader(const tl_classic::TLFontDictRef&, char16_t* buffer, int32_t* length, uint8_t) {
  // 255 units is the longest name that still leaves room for the terminator in char[256].
  for (int32_t i = 0; i < 255; ++i) buffer[i] = u'y';
  *length = 255;
  return true;
}
bool FailingReader(const tl_classic::TLFontDictRef&, char16_t*, int32_t* length, uint8_t) {
  *length = 0;
  return false;
}

TEST_F(ComposerFontTest, NamesAreReadWithinTheirBuffers) {
  const tl_classic::TLFontDictRef font(font_);
  char name[256];
  AcquireNameString(font, &ReadFamilyName, name);
  EXPECT_STREQ(name, "DejaVu Sans");
  AcquireNameString(font, &ReadStyleName, name);
  EXPECT_STREQ(name, "Book");

  AcquireNameString(font, &FullReader, name);
  EXPECT_EQ(std::strlen(name), 255u);

  tessary::ClearMessages();
  // With no zero byte left in the buffer, an empty result proves that the refused read wrote the
  // terminator itself.
  std::memset(name, 'q', sizeof name);
  AcquireNameString(font, &LongReader, name);  // a length beyond the buffer is refused
  EXPECT_STREQ(name, "");
  AcquireNameString(font, &FailingReader, name);
  EXPECT_STREQ(name, "");
  // One message for each of the two refused reads; the successful ones came before the clearing.
  ASSERT_EQ(tessary::Messages().size(), 2u);
  EXPECT_EQ(tessary::Messages()[0], "Unable to acquire name (51)");
}

TEST_F(ComposerFontTest, NamesBeyondAsciiGoThroughTheFontsCodePage) {
  const tl_classic::TLFontDictRef font(font_);
  EXPECT_EQ(UnicodeNameToMultiByte(font, u"Sans Book"), "Sans Book");
  EXPECT_EQ(UnicodeNameToMultiByte(font, u"Caf\u00e9 \u00c5"), "Caf\xE9 \xC5");  // Windows code page 1252
  EXPECT_EQ(UnicodeNameToMultiByte(font, u""), "");
}

TEST_F(ComposerFontTest, ReleasingTheRecordGivesItsReferenceBack) {
  ComposerFont record;
  record.font = tl_classic::TLObjectRef(font_).Detach();
  ASSERT_NE(record.font, nullptr);
  ReleaseComposerFont(&record);
  // The null pointer is what makes the second release below harmless.
  EXPECT_EQ(record.font, nullptr);
  ReleaseComposerFont(&record);  // nothing left to release
}

TEST_F(ComposerFontTest, LineMetricsAndKerningFromTheEngine) {
  FreeTypeFace ft;
  ASSERT_NE(ft.face, nullptr);
  ComposerFont record;
  record.font = font_;
  const char line[] = "AV";
  const std::vector<LineSpan> chars = LineCharacters(line, 2, 0);
  CharCellMetrics m[2];
  LayoutParams p;
  ASSERT_EQ(LineCharMetrics(record, p, line, chars, m), 0);
  // FT_LOAD_NO_SCALE reports font units, so dividing by the em size gives the ems that the
  // composer measures in.
  const double em = ft.face->units_per_EM;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(FT_Load_Char(ft.face, static_cast<FT_ULong>(line[i]), FT_LOAD_NO_SCALE), 0);
    EXPECT_NEAR(m[i].advance_x, ft.face->glyph->metrics.horiAdvance / em, 1e-4);
    EXPECT_EQ(m[i].advance_y, 0);
    EXPECT_NEAR(m[i].x0, ft.face->glyph->metrics.horiBearingX / em, 2e-3);
    EXPECT_NEAR(m[i].y0, -ft.face->glyph->metrics.horiBearingY / em, 2e-3);  // y down
  }
  // The 9s show that both entries are written, including the last, which has no following
  // character to kern against.
  float kern[2] = {9, 9};
  ASSERT_EQ(LineKerning(record, p, line, chars, kern), 0);
  EXPECT_LT(kern[0], 0);  // "AV" is kerned tighter
  EXPECT_EQ(kern[1], 0);
  p.fixed_cells = true;
  ASSERT_EQ(LineKerning(record, p, line, chars, kern), 0);
  EXPECT_EQ(kern[0], 0);
  ASSERT_EQ(LineCharMetrics(record, p, line, chars, m), 0);
  EXPECT_EQ(m[0].advance_x, 0.5f);

  p.fixed_cells = false;
  p.vertical = true;
  p.rotate_roman = true;  // one-byte characters measured as horizontal text
  ASSERT_EQ(LineCharMetrics(record, p, line, chars, m), 0);
  // A face has one glyph slot, and the loop above left 'V' in it, so 'A' has to be loaded again.
  ASSERT_EQ(FT_Load_Char(ft.face, 'A', FT_LOAD_NO_SCALE), 0);
  EXPECT_NEAR(m[0].advance_y, ft.face->glyph->metrics.horiAdvance / em, 1e-4);
  EXPECT_EQ(m[0].advance_x, 0);
}

}  // namespace
}  // namespace composer
