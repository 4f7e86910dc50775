// OpenType features and kerning of the classic interface on DejaVu Sans (and Inter, for vertical
// runs); expected glyphs and kerning come from HarfBuzz shaping the same font's text directly,
// vertical advances from FreeType.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_instance_calls.h"
#include "fonts/classic/tl_instance_support.h"
#include "fonts/client/tl_holders.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

using tl_classic::FixedOffsetFromFloat;
using tl_classic::FixedRoundAwayFromFloat;

// Packs four characters with the first in the highest byte, so "kern" gives 0x6B65726E, the same
// layout as HarfBuzz's hb_tag_t, and the two can be compared directly. The uint8_t casts keep a
// negative char from spreading its sign bits over the other bytes. The string must hold at least
// four characters.
constexpr uint32_t Tag(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// A font as HarfBuzz reads it (DejaVu Sans unless another file is named).
struct HbFont {
  // The face takes its own reference to the blob, so the blob can be dropped here. The font keeps
  // HarfBuzz's default scale, the face's units per em, so the advances and offsets that Shape
  // returns are in font units.
  explicit HbFont(const std::string& path = DejaVuSansPath()) {
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    font = hb_font_create(face);
  }
  ~HbFont() {
    hb_font_destroy(font);
    hb_face_destroy(face);
  }
  // Parallel arrays with one entry per glyph after shaping, not per character: "fi" with its
  // ligature on gives one entry.
  struct Run {
    std::vector<uint32_t> glyphs;
    std::vector<int32_t> advances;                   // along x
    std::vector<int32_t> yAdvances, xOffsets, yOffsets;
  };
  // text shaped with only the given feature on (every default one off, as in the engine),
  // from top to bottom when vertical.
  Run Shape(const char* text, const char* feature, bool vertical = false) {
    std::vector<hb_feature_t> features;
    // Parsing a bare tag gives a feature that is on for the whole text, so the value has to be set
    // to 0 by hand to switch it off.
    for (const char* off : {"kern", "liga", "clig", "calt", "ccmp", "locl", "mark", "mkmk", "rlig",
                            "vert", "vkrn"}) {
      hb_feature_t f;
      hb_feature_from_string(off, -1, &f);
      f.value = 0;
      features.push_back(f);
    }
    // Added last on purpose: HarfBuzz lets a later entry for the same tag win, so "kern" here
    // overrides the "kern" that the loop switched off. With null, the listed features all stay
    // off.
    if (feature) {
      hb_feature_t f;
      hb_feature_from_string(feature, -1, &f);
      features.push_back(f);
    }
    hb_buffer_t* b = hb_buffer_create();
    hb_buffer_add_utf8(b, text, -1, 0, -1);
    // Must come before the guess, which only fills in properties still unset. Without it the
    // direction follows from the script, left to right for Latin text.
    if (vertical) hb_buffer_set_direction(b, HB_DIRECTION_TTB);
    hb_buffer_guess_segment_properties(b);
    hb_shape(font, b, features.data(), static_cast<unsigned>(features.size()));
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
    Run r;
    for (unsigned i = 0; i < n; ++i) {
      // After shaping, HarfBuzz's codepoint field holds a glyph index and no longer a character.
      r.glyphs.push_back(info[i].codepoint);
      r.advances.push_back(pos[i].x_advance);
      r.yAdvances.push_back(pos[i].y_advance);
      r.xOffsets.push_back(pos[i].x_offset);
      r.yOffsets.push_back(pos[i].y_offset);
    }
    // info and pos point into the buffer, so it can go only after the loop has copied them.
    hb_buffer_destroy(b);
    return r;
  }
  // The distinct feature tags of both layout tables.
  std::vector<uint32_t> AllFeatures() {
    std::vector<uint32_t> all;
    for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
      // The first call, without a count or an array, returns the number of entries; the second
      // fills an array of that size. A font can list one tag several times, for different scripts
      // or languages, hence the search before each tag is added.
      unsigned n = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
      std::vector<hb_tag_t> tags(n);
      hb_ot_layout_table_get_feature_tags(face, table, 0, &n, tags.data());
      for (hb_tag_t t : tags)
        if (std::find(all.begin(), all.end(), t) == all.end()) all.push_back(t);
    }
    return all;
  }
  // Returned as a double so that dividing font units by it keeps the fraction.
  double Em() { return hb_face_get_upem(face); }
  hb_face_t* face;
  hb_font_t* font;
};

// Holds one horizontal instance, made without a matrix, and the same font in HarfBuzz. With no
// matrix the em is 1.0, so the results expected from the instance are font units divided by the
// em, in 16.16 fixed point.
class ClassicFeatures : public FontClientTest {
 protected:
  void SetUp() override {
    FontClientTest::SetUp();
    // Needs font_, so the base class is set up first, and TearDown goes in the reverse order. The
    // assertion after it keeps the test's body from running without an instance.
    instance_ = TLCreateFontInstance(font_, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(instance_, nullptr);
  }
  void TearDown() override {
    TLDisposeFontInstance(instance_);
    FontClientTest::TearDown();
  }
  // Puts every glyph at the origin. Tests that care about places overwrite x and y afterwards.
  std::vector<TLGlyphRecord> Records(const std::vector<uint32_t>& glyphs) {
    std::vector<TLGlyphRecord> r;
    for (uint32_t g : glyphs) r.push_back({0, 0, g, 0});
    return r;
  }
  // Converts font units to the 16.16 value expected of a positioned glyph. With an em of 2048, one
  // unit is 32, so 1024 units give 32768, half an em. Rounding takes place in each call, so the
  // sum of two results can differ from the result for a sum.
  int32_t Fixed(int32_t fontUnits) {
    return FixedOffsetFromFloat(static_cast<float>(fontUnits / hb_.Em()));
  }
  MIVContainerHandle instance_ = nullptr;
  HbFont hb_;
};

TEST_F(ClassicFeatures, AvailableFeaturesByTagByCountAndIntoAnArrayOfExactlyThatSize) {
  // Asked for one tag, the call needs neither an array nor a count: 0 means the font has the
  // feature and 11 that it has not.
  EXPECT_EQ(TLOTAvailableFeatures(font_, Tag("kern"), nullptr, nullptr), 0);
  EXPECT_EQ(TLOTAvailableFeatures(font_, Tag("zzzz"), nullptr, nullptr), 11);
  const std::vector<uint32_t> expected = hb_.AllFeatures();
  // With tag 0 the call reports how many features there are. The -1 shows that the count really is
  // written.
  int32_t n = -1;
  EXPECT_EQ(TLOTAvailableFeatures(font_, 0, nullptr, &n), 0);
  ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
  // With no tag, no array and no count there is nowhere to put an answer, which gives 6.
  EXPECT_EQ(TLOTAvailableFeatures(font_, 0, nullptr, nullptr), 6);
  std::vector<uint32_t> tags(n + 1, 0);
  // One place too few must give 6, put the full count back into tooFew and leave the array
  // untouched, which the zeros checked below prove.
  int32_t tooFew = n - 1;
  EXPECT_EQ(TLOTAvailableFeatures(font_, 0, tags.data(), &tooFew), 6);
  EXPECT_EQ(tooFew, n);  // the size needed comes back
  EXPECT_TRUE(std::all_of(tags.begin(), tags.end(), [](uint32_t t) { return t == 0; }));
  EXPECT_EQ(TLOTAvailableFeatures(font_, 0, tags.data(), &n), 0);
  tags.pop_back();
  // Sorted because the two lists need not come in the same order. Since the expected list has no
  // repeats, equality also shows that the call reports each tag once.
  std::vector<uint32_t> sortedGot = tags, sortedExpected = expected;
  std::sort(sortedGot.begin(), sortedGot.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedGot, sortedExpected);
}

TEST_F(ClassicFeatures, AlternatesNeedExactlyOneGlyph) {
  // The second glyph, 5, is only there to make the run too long for the call.
  const auto records = Records({hb_.Shape("f", nullptr).glyphs[0], 5});
  int32_t alternates = -1;
  const int32_t two = 2, one = 1;
  // Two glyphs are refused with 11, yet the count is still set, from -1 to 0.
  EXPECT_EQ(TLOTNumberOfAlternates(font_, records.data(), &two, &alternates, Tag("liga")), 11);
  EXPECT_EQ(alternates, 0);
  EXPECT_EQ(TLOTNumberOfAlternates(font_, records.data(), &one, &alternates, Tag("liga")), 0);
  EXPECT_EQ(alternates, 0);  // a ligature is not an alternate
}

TEST_F(ClassicFeatures, GlyphAccessChecksItsRequestAndEnumeratesFeatureResults) {
  struct Seen {
    std::vector<uint32_t> glyphs;
  } seen;
  // Captures nothing, so that it converts to a plain function pointer; the list it fills travels
  // through the context argument.
  auto collect = [](void* context, uintptr_t, uint32_t glyph, uintptr_t, uintptr_t, uintptr_t,
                    uintptr_t, uintptr_t) -> int32_t {
    static_cast<Seen*>(context)->glyphs.push_back(glyph);
    return 0;
  };
  const uint32_t liga = Tag("liga");
  // Starts with both ways of choosing scripts at once, which is refused even though a script is
  // given. The steps below change this same request one field at a time, so each check depends on
  // the ones before it.
  TLGlyphAccessRequest request{kTLAccessAllScripts | kTLAccessScriptAndLanguage, &liga, 1,
                               nullptr, Tag("latn"), nullptr, collect, &seen};
  EXPECT_EQ(TLOTGlyphAccess(font_, nullptr, 0, &request), 11);
  // Neither way of choosing scripts is refused as well.
  request.flags = 0;
  request.script = 0;
  EXPECT_EQ(TLOTGlyphAccess(font_, nullptr, 0, &request), 11);
  request.flags = kTLAccessAllScripts;
  request.callback = nullptr;
  EXPECT_EQ(TLOTGlyphAccess(font_, nullptr, 0, &request), 11);
  request.callback = collect;
  // With no glyphs given, the call goes through what the feature can produce, so the callback sees
  // results and not a path to a particular glyph.
  EXPECT_EQ(TLOTGlyphAccess(font_, nullptr, 0, &request), 0);
  const uint32_t fiLigature = hb_.Shape("fi", "liga").glyphs[0];
  // Only membership is checked, since the font may have other ligatures under the same feature.
  EXPECT_NE(std::find(seen.glyphs.begin(), seen.glyphs.end(), fiLigature), seen.glyphs.end());
}

TEST_F(ClassicFeatures, AccessPathsLeadFromAGlyphToItsAlternatesAsTheFontsLookupsSay) {
  // The one alternate substitution of DejaVu Sans ("aalt"), found through HarfBuzz.
  const uint32_t aalt = Tag("aalt");
  unsigned lookups[8], n = 8;
  const uint32_t source = hb_.Shape("I", nullptr).glyphs[0];
  uint32_t alternate = 0;
  // f is a position in the GSUB feature list, which is also the index that the lookup query takes.
  // The loop ends at the first alternate found; the assertion fails the test when the list runs
  // out, before tags[f] could be read past the filled entries.
  for (unsigned f = 0; alternate == 0; ++f) {
    hb_tag_t tags[64];
    unsigned count = 64;
    hb_ot_layout_table_get_feature_tags(hb_.face, HB_OT_TAG_GSUB, 0, &count, tags);
    ASSERT_LT(f, count);
    if (tags[f] != aalt) continue;
    // n is both the room given and the number returned, so the previous round's result has to be
    // replaced by the array's size.
    n = 8;
    hb_ot_layout_feature_get_lookups(hb_.face, HB_OT_TAG_GSUB, f, 0, &n, lookups);
    for (unsigned l = 0; l < n && alternate == 0; ++l) {
      hb_codepoint_t alt[4];
      // Holds the room in alt on the way in. The call returns how many alternates the glyph has,
      // so a result other than zero means that alt[0] was filled.
      unsigned k = 4;
      if (hb_ot_layout_lookup_get_glyph_alternates(hb_.face, lookups[l], source, 0, &k, alt))
        alternate = alt[0];
    }
  }
  const std::vector<TLGlyphRecord> one = Records({source});
  int32_t alternates = 0;
  const int32_t count = 1;
  EXPECT_EQ(TLOTNumberOfAlternates(font_, one.data(), &count, &alternates, aalt), 0);
  EXPECT_EQ(alternates, 1);

  // One reported path: the glyph reached and the five words that came with it. The checks below
  // expect the source glyph in the first word, the feature in the second and 0 in the third.
  struct Path {
    uint32_t glyph;
    uintptr_t w[5];
  };
  std::vector<Path> paths;
  auto collect = [](void* context, uintptr_t, uint32_t glyph, uintptr_t w1, uintptr_t w2,
                    uintptr_t w3, uintptr_t w4, uintptr_t w5) -> int32_t {
    static_cast<std::vector<Path>*>(context)->push_back({glyph, {w1, w2, w3, w4, w5}});
    return 0;
  };
  MIVContainerHandle translator = TLNewTranslator(font_, nullptr);
  ASSERT_NE(translator, nullptr);
  TLGlyphAccessRequest request{kTLAccessAllScripts, &aalt, 1, translator, 0, nullptr, collect,
                               &paths};
  // The targets are the glyphs whose origin is asked for. The source is included to show that a
  // glyph no substitution leads to gives no path.
  const std::vector<TLGlyphRecord> target = Records({alternate, source});
  EXPECT_EQ(TLOTGlyphAccess(font_, target.data(), 2, &request), 0);
  ASSERT_EQ(paths.size(), 1u);  // the source glyph itself is reached by nothing
  EXPECT_EQ(paths[0].glyph, alternate);
  EXPECT_EQ(paths[0].w[0], source);
  EXPECT_EQ(paths[0].w[1], aalt);
  EXPECT_EQ(paths[0].w[2], 0u);
  TLDisposeTranslator(translator);
}

TEST_F(ClassicFeatures, KerningOfAKnownPairAgreesWithHarfBuzz) {
  EXPECT_TRUE(TLHasKerning(instance_));
  EXPECT_FALSE(TLHasKerning(nullptr));
  const HbFont::Run plain = hb_.Shape("AV", nullptr), kerned = hb_.Shape("AV", "kern");
  // HarfBuzz expresses this pair's kerning as a change to the first glyph's advance, so the
  // difference between the two runs is the kerning itself. The assertion below makes sure there is
  // some.
  const int32_t kernUnits = kerned.advances[0] - plain.advances[0];
  ASSERT_NE(kernUnits, 0);
  const uint32_t pair[2] = {plain.glyphs[0], plain.glyphs[1]};
  // The 7 shows that y is written, as 0, for a pair that kerns along x.
  int32_t x = 0, y = 7;
  EXPECT_EQ(TLGetKernPair(instance_, pair, 2, &x, &y), 1);
  // Kerning is rounded half away from zero, unlike the offsets of positioned runs. On an em of
  // 2048, a kerning of -100 units would be -3200.
  EXPECT_EQ(x, FixedRoundAwayFromFloat(static_cast<float>(kernUnits / hb_.Em())));
  EXPECT_EQ(y, 0);
  const HbFont::Run hh = hb_.Shape("HH", nullptr);
  ASSERT_EQ(hb_.Shape("HH", "kern").advances, hh.advances);  // "HH" does not kern
  const uint32_t none[2] = {hh.glyphs[0], hh.glyphs[1]};
  // For a pair without kerning the call returns 0 and leaves x as it was, so callers must check
  // the result before they use x.
  x = 99;
  EXPECT_EQ(TLGetKernPair(instance_, none, 2, &x, &y), 0);
  EXPECT_EQ(x, 99);
  // A single glyph is not a pair, and a null instance has no kerning: both give 0.
  EXPECT_EQ(TLGetKernPair(instance_, pair, 1, &x, &y), 0);
  EXPECT_EQ(TLGetKernPair(nullptr, pair, 2, &x, &y), 0);
}

TEST_F(ClassicFeatures, ALigatureAppliedToARunReplacesItsGlyphsAsHarfBuzzSays) {
  const HbFont::Run plain = hb_.Shape("fi", nullptr), ligated = hb_.Shape("fi", "liga");
  ASSERT_EQ(plain.glyphs.size(), 2u);
  ASSERT_EQ(ligated.glyphs.size(), 1u);
  std::vector<TLGlyphRecord> records = Records(plain.glyphs);
  // Filled with 0xFF so that a class the call clears can be told from one it does not touch.
  uint8_t classes[2] = {0xFF, 0xFF};
  const uint32_t liga = Tag("liga");
  // The kind of feature sits in the upper 16 bits. The class array must have a place for each
  // glyph of the run as it goes in, here two, even though one glyph comes out.
  TLFeatureRequest request{2u | (kTLFeatureSubstitute << 16), 0, 1, &liga, classes, nullptr,
                           nullptr, 0, 0, 0};
  // count goes in as the run's length and comes out as the new one; capacity is the number of
  // records there is room for.
  uint32_t count = 2, capacity = 2;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(records[0].glyphID, ligated.glyphs[0]);
  EXPECT_EQ(classes[1], 0);  // cleared, and only the result's glyph is classified
  EXPECT_NE(classes[0], 0);
  // Classes asked for and none reported: the run's new length comes back, its glyphs do not.
  TLStandInTestWithholdGlyphClasses(1);
  // The first call wrote the ligature over records[0] and set count to 1, so both are restored.
  // Otherwise the second call would start from a run that is already ligated.
  records = Records(plain.glyphs);
  count = 2;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(records[0].glyphID, plain.glyphs[0]);
}

TEST_F(ClassicFeatures, KerningAppliedToARunPlacesItsGlyphsAlongThePen) {
  const HbFont::Run plain = hb_.Shape("AVA", nullptr), kerned = hb_.Shape("AVA", "kern");
  std::vector<TLGlyphRecord> records = Records(plain.glyphs);
  // Only the first record's place matters: the pen starts there, at (1.0, 2.0), and the zeros in
  // the other records are replaced.
  records[0].x = 65536;
  records[0].y = 131072;
  int32_t end[2] = {0, 0};
  const uint32_t kern = Tag("kern");
  // The language is passed as the address of its text in an integer. A string literal lasts for
  // the whole program, so the address stays valid during the call.
  const uintptr_t language = reinterpret_cast<uintptr_t>("dflt");
  TLFeatureRequest request{2u | (kTLFeaturePosition << 16), 0, 1, &kern, nullptr, end, nullptr,
                           0, language, 0};
  uint32_t count = 3, capacity = 3;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 0);
  ASSERT_EQ(count, 3u);
  int32_t pen = 65536;
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The pen moves by the advances without kerning, each one rounded by itself, as the expected
    // places require.
    if (i > 0) pen += Fixed(plain.advances[i - 1]);
    EXPECT_EQ(records[i].glyphID, plain.glyphs[i]);
    // Each glyph's own offset is the kerning after the glyphs before it.
    int32_t shift = 0;
    // Summed in font units and converted once. For the third glyph this is the kerning of "AV"
    // plus that of "VA"; for the first it is 0.
    for (uint32_t j = 0; j < i; ++j) shift += kerned.advances[j] - plain.advances[j];
    EXPECT_EQ(records[i].x, pen + Fixed(shift));
    EXPECT_EQ(records[i].y, 131072);
  }
  int32_t totalShift = 0;
  for (size_t j = 0; j < 3; ++j) totalShift += kerned.advances[j] - plain.advances[j];
  // After the loop the pen stands at the third glyph, so its plain advance and the whole run's
  // kerning are still to be added.
  EXPECT_EQ(end[0], pen + Fixed(plain.advances[2]) + Fixed(totalShift));
  EXPECT_EQ(end[1], 131072);
  // With a class array: every glyph is a base, and from the first glyph the kerning moved on
  // every glyph is marked as moved.
  uint8_t classes[3] = {0xFF, 0xFF, 0xFF};
  request.glyphClasses = classes;
  records = Records(plain.glyphs);
  count = 3;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 0);
  // The first glyph stays a plain base, because its kerning shortens its advance and so moves only
  // the glyphs after it. The other two carry 1 for a base and 64 for moved, 65 together.
  EXPECT_EQ(classes[0], 1);
  EXPECT_EQ(classes[1], 1 | 64);
  EXPECT_EQ(classes[2], 1 | 64);
}

// An engine that reports no glyph classes: each glyph's offset is added to the place the
// caller gave it, and the end offset grows by the run's change, with no pen at all.
TEST_F(ClassicFeatures, WithoutReportedClassesKerningOffsetsAddToEachGlyphsOwnPlace) {
  const HbFont::Run plain = hb_.Shape("AVA", nullptr), kerned = hb_.Shape("AVA", "kern");
  // Without kerning in the text, the comparisons below would pass even if no offset were applied.
  ASSERT_NE(kerned.advances, plain.advances);
  // Places that no pen could produce, one of them far to the left, so that a run laid out from the
  // first glyph would be noticed.
  const TLGlyphRecord given[3] = {{65536, 131072, plain.glyphs[0], 0},
                                  {7, -3, plain.glyphs[1], 0},
                                  {-100000, 5, plain.glyphs[2], 0}};
  const uint32_t kern = Tag("kern");
  const uintptr_t language = reinterpret_cast<uintptr_t>("dflt");
  TLStandInTestWithholdGlyphClasses(1);
  uint8_t classes[3];
  // The result must not depend on whether classes were asked for. The cast gives both list entries
  // the same type.
  for (uint8_t* classArray : {static_cast<uint8_t*>(nullptr), classes}) {
    SCOPED_TRACE(classArray ? "class array" : "no class array");
    std::vector<TLGlyphRecord> records(given, given + 3);
    std::fill(classes, classes + 3, 0xFF);
    // Starts away from zero to show that the run's change is added to it, where a run with a pen
    // has its end overwritten.
    int32_t end[2] = {1000, -2000};
    TLFeatureRequest request{2u | (kTLFeaturePosition << 16), 0, 1, &kern, classArray, end,
                             nullptr, 0, language, 0};
    uint32_t count = 3, capacity = 3;
    EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 0);
    ASSERT_EQ(count, 3u);
    int32_t shift = 0;  // the kerning after the glyphs before this one, in font units
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(records[i].glyphID, plain.glyphs[i]);
      EXPECT_EQ(records[i].x, given[i].x + Fixed(shift));
      EXPECT_EQ(records[i].y, given[i].y);
      // Added after the checks, because a glyph's kerning shifts only those that follow. When the
      // loop ends, shift is the change of the whole run, which the end offset needs.
      shift += kerned.advances[i] - plain.advances[i];
    }
    EXPECT_EQ(end[0], 1000 + Fixed(shift));
    EXPECT_EQ(end[1], -2000);
    if (classArray) {
      EXPECT_EQ(classes[0], 0);  // cleared, and nothing classified
      EXPECT_EQ(classes[1], 0);
      EXPECT_EQ(classes[2], 0);
    }
  }
}

// A vertical instance of Inter at 12 units: with the classes reported, the pen goes down the
// glyphs' vertical advances (FreeType's), and horizontal kerning moves nothing.
TEST_F(ClassicFeatures, AVerticalRunMovesThePenDownByTheVerticalAdvances) {
  char path[1024] = {};
  ASSERT_EQ(TLStandInFindFontFile("Inter", "Regular", path, sizeof path), 1);
  MIVContainerHandle inter = nullptr;
  // Returns null on success, unlike the calls around it.
  ASSERT_EQ(TLStandInNewFontFromFile(path, 0, &inter), nullptr);
  // A two by two matrix in 16.16 with 12.0 on its diagonal, which makes the em 786432. The last
  // argument of the call below asks for a vertical instance.
  const int32_t twelve[4] = {12 << 16, 0, 0, 12 << 16};
  MIVContainerHandle vertical = TLCreateFontInstance(inter, twelve, nullptr, nullptr, 1);
  ASSERT_NE(vertical, nullptr);
  // A HarfBuzz font of its own for this file, since hb_ reads DejaVu Sans.
  HbFont hb(path);
  const char* text = "AVAT";
  const HbFont::Run plain = hb.Shape(text, nullptr, true), kerned = hb.Shape(text, "kern", true);
  ASSERT_NE(hb.Shape(text, "kern").advances, hb.Shape(text, nullptr).advances);  // it kerns across
  ASSERT_EQ(kerned.yAdvances, plain.yAdvances);  // and not down
  ASSERT_EQ(kerned.xOffsets, plain.xOffsets);
  ASSERT_EQ(kerned.yOffsets, plain.yOffsets);

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);
  // FreeType gives the unscaled vertical advance in font units, which is then scaled to 12 units
  // per em: 2560 units on an em of 2048 would be 15.0, or 983040. The 12.0 keeps the division from
  // being done in integers. The check inside is an EXPECT because a fatal assertion cannot be used
  // in a function that returns a value.
  auto down = [&](uint32_t glyph) {
    FT_Fixed units = 0;
    EXPECT_EQ(FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &units), 0);
    return FixedOffsetFromFloat(static_cast<float>(12.0 * units / face->units_per_EM));
  };
  std::vector<TLGlyphRecord> records = Records(plain.glyphs);
  records[0].x = 3 << 16;
  records[0].y = -65536;
  // Places that must be ignored: with classes reported, the pen decides where each glyph after the
  // first goes.
  for (size_t i = 1; i < records.size(); ++i) records[i].x = records[i].y = 12345;
  int32_t end[2] = {0, 0};
  const uint32_t kern = Tag("kern");
  TLFeatureRequest request{2u | (kTLFeaturePosition << 16), 0, 1, &kern, nullptr, end, nullptr,
                           0, reinterpret_cast<uintptr_t>("dflt"), 0};
  uint32_t count = 4, capacity = 4;
  EXPECT_EQ(TLOTFeature(vertical, records.data(), &count, &capacity, 0, &request), 0);
  ASSERT_EQ(count, 4u);
  int32_t pen = -65536;
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The advances are added, so in these coordinates y grows on the way down the run.
    if (i > 0) pen += down(plain.glyphs[i - 1]);
    EXPECT_EQ(records[i].x, 3 << 16);
    EXPECT_EQ(records[i].y, pen);
  }
  // Three advances have been added by now. One em is 786432, so the pen must have passed 2293760.
  EXPECT_GT(pen, -65536 + 3 * (12 << 16));  // more than an em a glyph
  EXPECT_EQ(end[0], 3 << 16);
  EXPECT_EQ(end[1], pen + down(plain.glyphs[3]));
  // The face goes first, because closing the library also destroys the faces still open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  TLDisposeFontInstance(vertical);
  tl_client::TLRelease(inter);
}

TEST_F(ClassicFeatures, RequestsTheFeatureCallRefusesAndTheRoomItNeeds) {
  const uint32_t liga = Tag("liga");
  const uint32_t x = hb_.Shape("x", nullptr).glyphs[0];  // no ligature starts with it
  std::vector<TLGlyphRecord> records = Records(std::vector<uint32_t>(100, x));
  uint32_t count = 100, capacity = 100;
  // Asks for no classes and no end offset. The requests further down are copies of this one with a
  // single field changed.
  TLFeatureRequest request{1u | (kTLFeatureSubstitute << 16), 0, 1, &liga, nullptr, nullptr,
                           nullptr, 0, 0, 0};
  // Beyond the 64 glyphs the call keeps inline: the buffer grows.
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 0);
  EXPECT_EQ(count, 100u);
  // Fewer places than glyphs: the room needed comes back.
  count = 3;
  // Three glyphs fit the 64 inline places, so the substitution can run, and only handing the
  // result back fails, with 6. count keeps its value, so a caller can enlarge the buffer and try
  // again.
  capacity = 2;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 6);
  EXPECT_EQ(capacity, 3u);
  EXPECT_EQ(count, 3u);
  // More glyphs than both the inline buffer and the capacity: the index check fails.
  count = 70;
  // 70 glyphs exceed both the 64 inline places and the capacity of 10. This gives 5, not the 6
  // that asks for more room.
  capacity = 10;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &request), 5);
  count = 1;
  capacity = 1;
  EXPECT_EQ(TLOTFeature(nullptr, records.data(), &count, &capacity, 0, &request), 4);
  TLFeatureRequest badKind = request;
  // The upper half is 0, so the request names neither substitution nor positioning.
  badKind.kindAndFlags = 3;
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &badKind), 11);
  TLFeatureRequest noEnd = request;
  // Positioning has to report where the run ends, so it is refused when there is no place for the
  // end offset, which substitution does without.
  noEnd.kindAndFlags = 2u | (kTLFeaturePosition << 16);
  EXPECT_EQ(TLOTFeature(instance_, records.data(), &count, &capacity, 0, &noEnd), 11);
}

TEST_F(ClassicFeatures, PositioningRoundsHalfUpAndKerningHalfAwayFromZero) {
  struct {
    // In steps of 1/65536 the first two values are 0.5 and -0.5. Offsets round a half upwards, to
    // 1 and 0; kerning rounds it away from zero, to 1 and -1. -1.25 is exact at -81920, so both
    // agree. Values beyond the range stop at 0x7fffffff on either side, so the lowest result is
    // -0x7fffffff and not the smallest int32_t.
    float value;
    int32_t offset, away;
  } cases[] = {{0.5f / 65536, 1, 1},        {-0.5f / 65536, 0, -1},
               {-1.25f, -81920, -81920},     {0.6f / 65536, 1, 1},
               {1e10f, 0x7fffffff, 0x7fffffff}, {-1e10f, -0x7fffffff, -0x7fffffff}};
  for (const auto& c : cases) {
    EXPECT_EQ(FixedOffsetFromFloat(c.value), c.offset) << c.value;
    EXPECT_EQ(FixedRoundAwayFromFloat(c.value), c.away) << c.value;
  }
}

TEST_F(ClassicFeatures, ClassCallbacksMarkOnlyValidIndicesAndKinds) {
  uint8_t classes[4] = {};
  // The record covers only three of the four entries; the fourth shows whether anything is written
  // past the run.
  tl_classic::GlyphClassRecord record{classes, 3, 0};
  tl_classic::MarkGlyphClass(&record, 3, 1);  // beyond the run
  tl_classic::MarkGlyphClass(&record, 0, 6);  // no such kind
  EXPECT_EQ(record.reported, 0);
  // Marks add up: kind 2 sets 8 and kind 5 sets 32, giving 40. reported stays at 1 after both, so
  // it tells that something was marked, not how often.
  tl_classic::MarkGlyphClass(&record, 0, 2);
  tl_classic::MarkGlyphClass(&record, 0, 5);
  EXPECT_EQ(classes[0], 8 | 32);
  EXPECT_EQ(record.reported, 1);
  // Marks from the given index to the end of the run, here entries 1 and 2, with the same 64 that
  // a kerned run shows for moved glyphs.
  tl_classic::MarkGlyphClassFrom(&record, 1, 1);
  EXPECT_EQ(classes[1], 64);
  EXPECT_EQ(classes[2], 64);
  EXPECT_EQ(classes[3], 0);
}

}  // namespace
