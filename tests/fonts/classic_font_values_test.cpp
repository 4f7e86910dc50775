// Font values by key against DejaVu Sans, checked against FreeType's own reading of the face.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fonts/classic/tl_font_calls.h"
#include "fonts/client/tl_holders.h"
#include "platform/broker/tl_stand_in.h"
#include "platform/broker/tl_stand_in_values.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

class ClassicFontValues : public FontClientTest {
 protected:
  void TearDown() override {
    TLStandInTestOverridePermissions(-1);
    TLStandInTestSetKOMTables(nullptr, -1);
    FontClientTest::TearDown();
  }
  // Asks for the size, then reads into a buffer of exactly that size. The result is empty both
  // when the key has no size and when the read is refused, so tests check the size before looking
  // inside.
  std::vector<unsigned char> Value(const char* key) {
    std::vector<unsigned char> bytes(TLGetValueSize(font_, key));
    if (bytes.empty() || !TLGetValue(font_, key, bytes.data(), static_cast<uint32_t>(bytes.size())))
      return {};
    return bytes;
  }
  int32_t Word(const char* key) {
    // A read that fails leaves -1 here, so the comparison in the caller fails as well as the check
    // below.
    int32_t v = -1;
    EXPECT_EQ(TLGetValue(font_, key, &v, sizeof v), 1) << key;
    return v;
  }
  FreeTypeFace ft_;
};

template <typename T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
  // Copied rather than cast, since an offset into the bytes need not be aligned for T. There is no
  // bounds check: the caller must have asserted the size first.
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Converts font units to 16.16 fixed point: with 2048 units per em, 512 becomes 0.25 and then
// 16384. The quotient is narrowed to float before scaling and the product is cut toward zero, so 1
// unit of 1000 gives 65, not 66.
int32_t Fixed(double emUnits, FT_Face face) {
  return static_cast<int32_t>(static_cast<float>(emUnits / face->units_per_EM) * 65536.0);
}

TEST_F(ClassicFontValues, OneWordKeysMatchFreeType) {
  FT_Face f = ft_.face;
  ASSERT_NE(f, nullptr);
  // The table belongs to the face and must not be freed here.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const struct {
    const char* key;
    int32_t expected;
  } cases[] = {
      {"numglyphs", static_cast<int32_t>(f->num_glyphs)},
      {"unitsPerEm", f->units_per_EM},
      {"weightclass", os2->usWeightClass},
      {"widthclass", os2->usWidthClass},
      {"technology", 1},  // TrueType outlines
      {"fontiscff", 0},
      {"hasoutlines", 1},
      {"numdesignaxes", 0},
      {"italicangle", 0},
      {"writingscript", 0},
      {"NumKOMComponents", 0},
      {"WasEmbedded", 0},
      {"stylebits", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TLGetValueSize(font_, c.key), 4u) << c.key;
    EXPECT_EQ(Word(c.key), c.expected) << c.key;
  }
  // One-word keys answer size 4 even where the font has no value.
  for (const char* key : {"supplement", "version", "protection"})
    EXPECT_EQ(TLGetValueSize(font_, key), 4u) << key;
  int32_t v = 7;
  // The size query says 4, yet there is no value, so a size above zero does not promise a
  // successful read. The 7 shows that the caller's variable is left alone.
  EXPECT_EQ(TLGetValue(font_, "supplement", &v, sizeof v), 0);  // no registry-ordering
  EXPECT_EQ(v, 7);
  EXPECT_EQ(TLGetValueSize(font_, "fauxbasefont"), sizeof(MIVContainerHandle));
  MIVContainerHandle shadow = font_;
  EXPECT_EQ(TLGetValue(font_, "fauxbasefont", &shadow, sizeof shadow), 0);
}

TEST_F(ClassicFontValues, TextKeysAndBoxesMatchFreeType) {
  FT_Face f = ft_.face;
  ASSERT_NE(f, nullptr);
  const std::string family = f->family_name, style = f->style_name;
  const std::string ps = FT_Get_Postscript_Name(f);
  for (auto [key, text] : {std::pair<const char*, std::string>{"fontname", ps},
                           {"familyname", family},
                           {"familynameNative", family},
                           {"stylename", style},
                           {"fullname", family + " " + style}}) {
    // Text sizes count the terminating NUL.
    EXPECT_EQ(TLGetValueSize(font_, key), text.size() + 1) << key;
    std::vector<unsigned char> v = Value(key);
    // Must stop the test on a mismatch, because the next line reads the bytes as a C string and an
    // empty result has none.
    ASSERT_EQ(v.size(), text.size() + 1) << key;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data())), text);
  }
  std::vector<unsigned char> box = Value("fontbbox");
  // Four 16.16 words in the order xMin, yMin, xMax, yMax.
  ASSERT_EQ(box.size(), 16u);
  EXPECT_EQ(At<int32_t>(box, 0), Fixed(f->bbox.xMin, f));
  EXPECT_EQ(At<int32_t>(box, 4), Fixed(f->bbox.yMin, f));
  EXPECT_EQ(At<int32_t>(box, 8), Fixed(f->bbox.xMax, f));
  EXPECT_EQ(At<int32_t>(box, 12), Fixed(f->bbox.yMax, f));
  std::vector<unsigned char> metrics = Value("horizontalmetrics");
  ASSERT_EQ(metrics.size(), 12u);
  EXPECT_EQ(At<int32_t>(metrics, 0), Fixed(f->ascender, f));
  EXPECT_EQ(At<int32_t>(metrics, 4), Fixed(f->descender, f));
  EXPECT_EQ(TLGetValueSize(font_, "underlineposition"), 8u);

  std::vector<unsigned char> lf = Value("winlogfont");
  // The layout is that of a Windows LOGFONTA: four 4-byte fields, the weight at 16, eight single
  // bytes, then the 32-byte face name at 28, which ends at 60.
  ASSERT_EQ(lf.size(), 60u);
  EXPECT_EQ(At<int32_t>(lf, 16), 400);  // weight
  EXPECT_STREQ(reinterpret_cast<const char*>(lf.data() + 28), family.c_str());
}

TEST_F(ClassicFontValues, PointerListsAndCountedArrays) {
  FT_Face f = ft_.face;
  ASSERT_NE(f, nullptr);
  const size_t glyphs = static_cast<size_t>(f->num_glyphs);
  // One pointer for each glyph and a null pointer to end the list.
  ASSERT_EQ(TLGetValueSize(font_, "charstringnames"), (glyphs + 1) * sizeof(char*));
  // The buffer receives pointers, not characters, so the strings must live on outside it.
  std::vector<unsigned char> names = Value("charstringnames");
  ASSERT_EQ(names.size(), (glyphs + 1) * sizeof(char*));
  char expected[64];
  ASSERT_EQ(FT_Get_Glyph_Name(f, 36, expected, sizeof expected), 0);
  EXPECT_STREQ(At<const char*>(names, 36 * sizeof(char*)), expected);
  EXPECT_EQ(At<const char*>(names, glyphs * sizeof(char*)), nullptr);
  // Interned: a second read hands out the same pointers.
  EXPECT_EQ(At<const char*>(Value("charstringnames"), 36 * sizeof(char*)),
            At<const char*>(names, 36 * sizeof(char*)));

  std::vector<unsigned char> paths = Value("fullpath");
  // The same null-terminated form: one path and the end mark.
  ASSERT_EQ(paths.size(), 2 * sizeof(char*));
  EXPECT_EQ(std::string(At<const char*>(paths, 0)), DejaVuSansPath());
  EXPECT_EQ(At<const char*>(paths, sizeof(char*)), nullptr);

  std::vector<unsigned char> cmaps = Value("availablecmaps");
  // A 4-byte count, then 16 bytes for each cmap. The first record starts at 4, with the platform
  // there and the encoding at 8.
  ASSERT_EQ(cmaps.size(), 4u + 16u * static_cast<size_t>(f->num_charmaps));
  EXPECT_EQ(At<int32_t>(cmaps, 0), f->num_charmaps);
  EXPECT_EQ(At<int32_t>(cmaps, 4), f->charmaps[0]->platform_id);
  EXPECT_EQ(At<int32_t>(cmaps, 8), f->charmaps[0]->encoding_id);

  std::vector<unsigned char> pages = Value("codepages");
  // Here the count is as wide as a pointer, so the records start at 8 on a 64-bit build. At least
  // one record must be present before the first is read below.
  ASSERT_GE(pages.size(), sizeof(uintptr_t) + sizeof(TLCodePageValue));
  const auto count = At<uintptr_t>(pages, 0);
  EXPECT_EQ(pages.size(), sizeof(uintptr_t) + count * sizeof(TLCodePageValue));
  const auto first = At<TLCodePageValue>(pages, sizeof(uintptr_t));
  EXPECT_EQ(first.codePage, 1252);
  EXPECT_STREQ(first.name, "CP1252");

  // No components: nothing, whatever the buffer.
  std::vector<unsigned char> large(4096, 0xAB);
  for (const char* key : {"KOMComponentDicts", "KOMMatrices", "registry", "designaxes",
                          "installedmminstances", "fauxinfo", "defaulttype1encoding",
                          "CMapFromFONDName", "FONDPSName", "KOMCFMA"}) {
    // Unlike the one-word keys, which answer 4 even without a value, these report size 0.
    EXPECT_EQ(TLGetValueSize(font_, key), 0u) << key;
    EXPECT_EQ(TLGetValue(font_, key, large.data(), 4096), 0) << key;
  }
  // All the keys share this buffer, so one comparison at the end shows that none of them wrote to
  // it.
  EXPECT_EQ(large, std::vector<unsigned char>(4096, 0xAB));
}

TEST_F(ClassicFontValues, TooSmallBuffersLeaveEveryByteUntouched) {
  const unsigned char table[5] = {1, 2, 3, 4, 5};
  // Without a table the KOM keys have size 0 and would fail the size assertion in the loop.
  TLStandInTestSetKOMTables(table, sizeof table);
  for (const char* key : {"familyname", "fontbbox", "KOMCFMA", "KOMRLBL", "winlogfont",
                          "numglyphs", "charstringnames"}) {
    const uint32_t size = TLGetValueSize(font_, key);
    ASSERT_GT(size, 0u) << key;
    // Eight guard bytes lie on each side of the value. For "numglyphs", size 4, the buffer has 20
    // bytes, the value sits at 8 to 11 and the first guard behind it is at 12.
    std::vector<unsigned char> guarded(size + 16, 0xAB);
    // One byte too few must change nothing at all; the exact size must then succeed without
    // touching the byte after it.
    EXPECT_EQ(TLGetValue(font_, key, guarded.data() + 8, size - 1), 0) << key;
    EXPECT_EQ(guarded, std::vector<unsigned char>(size + 16, 0xAB)) << key;
    EXPECT_EQ(TLGetValue(font_, key, guarded.data() + 8, size), 1) << key;
    EXPECT_EQ(guarded[size + 8], 0xAB) << key;
  }
  std::vector<unsigned char> kom = Value("KOMCFMA");
  // The table comes with a 4-byte length in front, 5 in little-endian order, so five bytes become
  // nine.
  EXPECT_EQ(kom, (std::vector<unsigned char>{5, 0, 0, 0, 1, 2, 3, 4, 5}));
}

TEST_F(ClassicFontValues, APathLongerThanItsBufferIsNoValue) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "pelagon_long";
  // Three names of 100 characters keep each directory within the usual limit for one name while
  // the whole path passes 259.
  for (int i = 0; i < 3; ++i) dir /= std::string(100, static_cast<char>('a' + i));
  fs::create_directories(dir);
  const fs::path file = dir / "DejaVuSans.ttf";
  // Overwriting lets the test run again when an interrupted run has left the file behind.
  fs::copy_file(DejaVuSansPath(), file, fs::copy_options::overwrite_existing);
  MIVContainerHandle font = nullptr;
  ASSERT_EQ(TLStandInNewFontFromFile(file.c_str(), 0, &font), nullptr);
  std::vector<unsigned char> guarded(64, 0xAB);
  // The size covers only the two pointers and does not depend on the path's length, so the
  // overlong path shows up only when the value is read.
  EXPECT_EQ(TLGetValueSize(font, "fullpath"), 2 * sizeof(char*));
  EXPECT_EQ(TLGetValue(font, "fullpath", guarded.data(), 64), 0);  // 300 characters > 259
  EXPECT_EQ(guarded, std::vector<unsigned char>(64, 0xAB));
  // This font was opened by the test itself, so the fixture does not release it.
  tl_client::TLRelease(font);
  fs::remove_all(fs::temp_directory_path() / "pelagon_long");
}

TEST_F(ClassicFontValues, ProtectionMapsEachPermissionBit) {
  // Each granted permission clears a protection bit, with 4 and 8 trading places: 1 gives 15 - 1 =
  // 14, but 4 gives 15 - 8 = 7 and 8 gives 15 - 4 = 11. Bits above the low four do not count, so
  // 0x30F equals 0xF.
  const struct {
    int32_t permissions, protection;
  } cases[] = {{0, 15}, {0xF, 0}, {1, 14}, {2, 13}, {4, 7}, {8, 11}, {0x30F, 0}};
  for (const auto& c : cases) {
    TLStandInTestOverridePermissions(c.permissions);
    EXPECT_EQ(Word("protection"), c.protection) << c.permissions;
  }
}

TEST_F(ClassicFontValues, CallerDefinedKeysAndTheKeyTable) {
  // An unknown key is treated as one the caller may define, so it has the size of a pointer-wide
  // value even before it is set.
  EXPECT_EQ(TLGetValueSize(font_, "myKey"), sizeof(uintptr_t));
  uintptr_t v = 99;
  EXPECT_EQ(TLGetValue(font_, "myKey", &v, sizeof v), 0);
  EXPECT_EQ(v, 99u);
  // A key defined as 0 reads as no value; only TLIsFontValueDefined tells it from a missing one.
  EXPECT_EQ(TLSetFontValue(font_, "myKey", 0), 1);
  EXPECT_EQ(TLGetValue(font_, "myKey", &v, sizeof v), 0);
  EXPECT_EQ(v, 99u);
  EXPECT_TRUE(TLIsFontValueDefined(font_, "myKey"));
  EXPECT_EQ(TLSetFontValue(font_, "myKey", 0x1234), 1);
  // The size rule holds for caller-defined keys too: one byte short is refused.
  EXPECT_EQ(TLGetValue(font_, "myKey", &v, sizeof v - 1), 0);
  EXPECT_EQ(TLGetValue(font_, "myKey", &v, sizeof v), 1);
  EXPECT_EQ(v, 0x1234u);

  // Every key of the table finds its own index; byte order puts upper case first.
  for (int32_t i = 0; i < tl_classic::kFontValueKeyCount; ++i) {
    EXPECT_EQ(tl_classic::FontValueKeyIndex(tl_classic::FontValueKeyText(i)), i);
    if (i > 0) {
      // Strictly less, so this also rules out the same key appearing twice.
      EXPECT_LT(std::strcmp(tl_classic::FontValueKeyText(i - 1), tl_classic::FontValueKeyText(i)),
                0);
    }
  }
  // The lookup is exact: other capitals, a trailing blank or empty text do not match a key.
  for (const char* other : {"", "FamilyName", "familyname ", "zzz", "A"})
    EXPECT_EQ(tl_classic::FontValueKeyIndex(other), tl_classic::kOtherKey) << other;
  // A null font is answered with 0 by both calls.
  EXPECT_EQ(TLGetValue(nullptr, "numglyphs", &v, sizeof v), 0);
  EXPECT_EQ(TLGetValueSize(nullptr, "fontname"), 0u);
}

}  // namespace
