// Composite fonts made by the classic font calls from two installed faces, and what the font
// values and the component glyph calls read back from them. Expected glyph ids come from
// FreeType reading the faces directly.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/classic/tl_instance_calls.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_set_fixture.h"

namespace {

// A face of an installed font opened by FreeType itself.
class InstalledFace {
 public:
  // When no file is found or FreeType can't open it, face stays null, and the tests assert on that
  // before using it.
  InstalledFace(const char* family, const char* style) {
    char path[1024] = {};
    if (!TLStandInFindFontFile(family, style, path, sizeof path)) return;
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, path, 0, &face) != 0) face = nullptr;
  }
  ~InstalledFace() {
    // The face goes before its library, because FT_Done_FreeType also destroys the faces still
    // open in it. A library whose face failed to open is still closed.
    if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
  }
  // Needs an open face. FreeType returns 0 for a character that the face does not map.
  uint32_t Glyph(char32_t c) const { return FT_Get_Char_Index(face, c); }
  FT_Face face = nullptr;

 private:
  FT_Library library_ = nullptr;
};

class ClassicCompositeFonts : public FontSetTest {
 protected:
  // Reads a value at a byte offset. It copies because the bytes need not be aligned for T, and an
  // offset too near the end gives a zero or null value.
  template <typename T>
  static T At(const std::vector<unsigned char>& bytes, size_t offset) {
    T v{};
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  InstalledFace sans_{"DejaVu Sans", "Book"};
  InstalledFace serif_{"DejaVu Serif", "Book"};
};

TEST_F(ClassicCompositeFonts, TwoFacesMakeOneFontWhoseComponentsReadBack) {
  ASSERT_NE(sans_.face, nullptr);
  ASSERT_NE(serif_.face, nullptr);
  const char* names[2] = {"DejaVuSans", "DejaVuSerif"};
  // 16.16 fixed point, where 0x10000 is 1: 0x8000 is 0.5 and -0x20000 is -2.
  const int32_t half[6] = {0x8000, 0, 0, 0x8000, 0x10000, -0x20000};  // 0.5, 0, 0, 0.5, 1, -2
  // The first component gets no matrix and must read back as the identity below.
  const int32_t* matrices[2] = {nullptr, half};
  const int32_t fonts = TLSyncFontSet(set_, 0, 0);
  MIVContainerHandle composite =
      TLNewCompositeFontFromNames(set_, "Identity-H", names, matrices, nullptr, 2);
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), fonts + 1);  // the set keeps it
  // The first component's name, a hyphen and the CMap's name; the second component does not show
  // in it.
  EXPECT_EQ(Text(composite, "fontname"), "DejaVuSans-Identity-H");

  int32_t count = -1;
  ASSERT_EQ(TLGetValue(composite, "NumKOMComponents", &count, sizeof count), 1);
  EXPECT_EQ(count, 2);
  const std::vector<unsigned char> dicts = FontValueBytes(composite, "KOMComponentDicts");
  // One handle for each component, in the order of the names. They must equal what TLFindFont
  // gives, so the composite refers to the set's own fonts and not to copies.
  ASSERT_EQ(dicts.size(), 2 * sizeof(MIVContainerHandle));
  EXPECT_EQ(At<MIVContainerHandle>(dicts, 0), TLFindFont(set_, "DejaVuSans", 0));
  EXPECT_EQ(At<MIVContainerHandle>(dicts, sizeof(MIVContainerHandle)),
            TLFindFont(set_, "DejaVuSerif", 0));
  const std::vector<unsigned char> matrixBytes = FontValueBytes(composite, "KOMMatrices");
  // Two matrices of six values with nothing between them, so the second one starts at index 6.
  ASSERT_EQ(matrixBytes.size(), 12 * sizeof(int32_t));
  const int32_t identity[6] = {0x10000, 0, 0, 0x10000, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(At<int32_t>(matrixBytes, k * sizeof(int32_t)), identity[k]) << k;
    EXPECT_EQ(At<int32_t>(matrixBytes, (6 + k) * sizeof(int32_t)), half[k]) << k;
  }
  // Neither component was given an encoding.
  const std::vector<unsigned char> encodings = FontValueBytes(composite, "KOMEncodings");
  ASSERT_EQ(encodings.size(), 2 * sizeof(void*));
  EXPECT_EQ(At<void*>(encodings, 0), nullptr);
  EXPECT_EQ(At<void*>(encodings, sizeof(void*)), nullptr);

  // The serif's glyphs follow all of the sans's in the composite.
  const auto sansGlyphs = static_cast<uint32_t>(sans_.face->num_glyphs);
  int32_t index = -1;
  // Component ids are made unique by adding the glyph count of the components before. If the sans
  // had 6000 glyphs, its own would be 0 to 5999 and the serif's glyph 36 would be 6036.
  uint32_t glyph = sansGlyphs + serif_.Glyph(U'A');
  // glyph goes in as the composite's id and comes out as the component's own, with index telling
  // which component. A result of 0 means success.
  EXPECT_EQ(TLGetComponentGlyphID(composite, &index, &glyph), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(glyph, serif_.Glyph(U'A'));
  glyph = sans_.Glyph(U'A');
  EXPECT_EQ(TLGetComponentGlyphID(composite, &index, &glyph), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(glyph, sans_.Glyph(U'A'));
  // TLGetKOMGlyphID goes the other way, from a component and its glyph to the composite's id.
  // Components count from 0, so index 2 is past the two there are and must fail.
  const int32_t second = 1, third = 2;
  glyph = serif_.Glyph(U'g');
  EXPECT_EQ(TLGetKOMGlyphID(composite, &second, &glyph), 0);
  EXPECT_EQ(glyph, sansGlyphs + serif_.Glyph(U'g'));
  EXPECT_NE(TLGetKOMGlyphID(composite, &third, &glyph), 0);
  glyph = sansGlyphs + static_cast<uint32_t>(serif_.face->num_glyphs);  // past the last one
  EXPECT_NE(TLGetComponentGlyphID(composite, &index, &glyph), 0);

  // A plain font has no components to list.
  EXPECT_EQ(TLGetValueSize(TLFindFont(set_, "DejaVuSans", 0), "KOMComponentDicts"), 0u);
}

TEST_F(ClassicCompositeFonts, AMissingComponentOrCMapAddsNothing) {
  // Compared again after the refused calls, so that a composite half made and left in the set
  // would show.
  const int32_t fonts = TLSyncFontSet(set_, 0, 0);
  const char* missing[2] = {"DejaVuSans", "NoSuchFontAnywhere"};
  // The first name exists, but one missing component is enough to refuse the whole font.
  EXPECT_EQ(TLNewCompositeFontFromNames(set_, "Identity-H", missing, nullptr, nullptr, 2), nullptr);
  const char* names[1] = {"DejaVuSans"};
  EXPECT_EQ(TLNewCompositeFontFromNames(set_, "No-CMap", names, nullptr, nullptr, 1), nullptr);
  // The names and the CMap are good here; the count of 0 alone is the reason for the refusal.
  EXPECT_EQ(TLNewCompositeFontFromNames(set_, "Identity-H", names, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), fonts);
  // One component is enough for a composite.
  EXPECT_NE(TLNewCompositeFontFromNames(set_, "Identity-V", names, nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), fonts + 1);
}

}  // namespace
