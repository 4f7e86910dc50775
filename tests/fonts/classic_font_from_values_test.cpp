// New fonts from values: the order of the lookup tags, faux, synthetic and copied fonts, and
// the status record that says how the font was obtained.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "platform/broker/miv_broker_test.h"
#include "tests/fonts/support/font_set_fixture.h"

namespace {

// Runs each lookup against the fixture's set and keeps the status of the latest one in status_, so
// the checks on it must come before the next Make.
class ClassicFontFromValues : public FontSetTest {
 protected:
  // The tags are taken by value so that the end marker can be added to a copy; without the marker
  // the call would read on past the list.
  MIVContainerHandle Make(const char* name, std::vector<int32_t> tags,
                          TLFontValuesRecord* values = nullptr) {
    tags.push_back(kTLEndOfTags);
    const int32_t* list = tags.data();
    status_ = TLFontStatus{};
    status_.tag = -1;  // the call clears the record
    return TLNewFontFromValues(set_, name, &list, values, &status_);
  }
  // Reads an integer value of a font, or -1 when the font has none of that name and size.
  int32_t Word(MIVContainerHandle font, const char* key) {
    int32_t v = -1;
    return TLGetValue(font, key, &v, sizeof v) ? v : -1;
  }
  TLFontStatus status_{};
};

TEST_F(ClassicFontFromValues, DefaultListFindsAnExactNameWithTagZero) {
  // The script starts at 0x40000000 so that the 0 written back can be seen.
  TLFontValuesRecord values{0, 0x40000000, 0, 0, nullptr, nullptr, nullptr};
  TLFontStatus status{};
  // A null list of tags selects the call's default list.
  MIVContainerHandle font = TLNewFontFromValues(set_, "DejaVuSans", nullptr, &values, &status);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Text(font, "fontname"), "DejaVuSans");
  EXPECT_EQ(status.tag, 0);
  EXPECT_EQ(status.kind, 0);
  EXPECT_EQ(status.technology, 1);
  EXPECT_EQ(status.script, 0);
  EXPECT_EQ(status.cmapName, nullptr);
  EXPECT_EQ(values.script, 0);  // the script found for the name is written back

  // Through a temporary set, without values or status: still a valid font afterwards.
  MIVContainerHandle kept = TLNewFontFromValues(nullptr, "DejaVuSans-Bold", nullptr, nullptr,
                                                nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Text(kept, "fontname"), "DejaVuSans-Bold");
}

TEST_F(ClassicFontFromValues, EachTagLooksUpInItsOwnWay) {
  // The status names the tag that succeeded, which shows how far the list was followed. For
  // "DejaVu Serif" the tags 0, 3, 6, 7 and 8 find nothing and 9 does. In the last row the CMap's
  // name is split off the end of the font name.
  const struct {
    const char* name;
    std::vector<int32_t> tags;
    const char* fontName;
    int32_t tag, kind;
  } cases[] = {
      {"DejaVu Sans Bold", {2}, "DejaVuSans-Bold", 2, 0},
      {"DejaVu Serif", {0, 3, 6, 7, 8, 9}, "DejaVuSerif", 9, 2},
      {"dejavusans-bold", {0, 1, 2, 10}, "DejaVuSans-Bold", 10, 2},
      {"DejaVuSans", {4}, "DejaVuSans", 4, 2},
      {"DejaVuSans-Identity-H", {1}, "DejaVuSans", 1, 0},
  };
  for (const auto& c : cases) {
    MIVContainerHandle font = Make(c.name, c.tags);
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_EQ(Text(font, "fontname"), c.fontName) << c.name;
    EXPECT_EQ(status_.tag, c.tag) << c.name;
    EXPECT_EQ(status_.kind, c.kind) << c.name;
  }
  // Reads the status left by the last row of the table, so the row with the CMap has to stay last.
  EXPECT_STREQ(status_.cmapName, "Identity-H");
  EXPECT_EQ(status_.direction, 0);

  // Nothing found: 0 and a cleared status; an empty list tries nothing.
  for (const std::vector<int32_t>& tags : {std::vector<int32_t>{}, {0, 3, 5, 6, 7, 8, 11, 12}}) {
    EXPECT_EQ(Make("No Such Font", tags), nullptr);
    EXPECT_EQ(status_.tag, 0);
    EXPECT_EQ(status_.technology, 0);
  }
  // The name exists and tag 0 would find it, so the null result comes from the empty list alone.
  EXPECT_EQ(Make("DejaVuSans", {}), nullptr);
  // A list without its end marker is read for 32 tags only.
  std::vector<int32_t> unended(33, 3);
  unended[32] = 0;
  const int32_t* list = unended.data();
  EXPECT_EQ(TLNewFontFromValues(set_, "DejaVuSans", &list, nullptr, nullptr), nullptr);
}

TEST_F(ClassicFontFromValues, BaseFontsGiveSyntheticOrCopiedFonts) {
  // Tag 11 makes a bold font (2) without being given a style. Tag 12 follows the style: 1 for
  // italic, 2 for bold, 3 for both. A style with neither gives a plain copy (0), and no style at
  // all gives nothing.
  const struct {
    int32_t tag;
    bool hasStyle;
    int32_t bold, italic;
    int32_t synthetic;  // -1: nothing made
  } cases[] = {{11, false, 0, 0, 2}, {12, true, 0, 0, 0},  {12, true, 0, 1, 1},
               {12, true, 1, 0, 2},  {12, true, 1, 1, 3},  {12, false, 0, 0, -1}};
  MIVContainerHandle base = TLFindFont(set_, "DejaVuSans", 0);
  ASSERT_NE(base, nullptr);
  for (const auto& c : cases) {
    const int32_t style[2] = {c.bold, c.italic};
    TLFontValuesRecord values{0, 0x40000000, 0, 0, nullptr, c.hasStyle ? style : nullptr,
                              "DejaVuSans"};
    MIVContainerHandle font = Make("My Styled Font", {c.tag}, &values);
    if (c.synthetic < 0) {
      EXPECT_EQ(font, nullptr);
      continue;
    }
    ASSERT_NE(font, nullptr) << c.tag << c.bold << c.italic;
    EXPECT_EQ(Text(font, "fontname"), "My Styled Font");
    EXPECT_EQ(Word(font, "syntheticstyle"), c.synthetic);
    EXPECT_EQ(status_.tag, c.tag);
    EXPECT_EQ(status_.kind, 1);
    // A copy has no shadow font; a synthetic font stands on its base.
    EXPECT_EQ(status_.fauxBase, c.synthetic == 0 ? nullptr : base);
    EXPECT_EQ(TLGetShadowFont(font), c.synthetic == 0 ? nullptr : base);
    EXPECT_EQ(TLFindFont(set_, "My Styled Font", 0), font);  // the set keeps it
    // Each round uses the same name, so the font is taken out again to keep a later round from
    // meeting it.
    TLRemoveFont(set_, font);
  }
  // A base that cannot be found leaves nothing to build on, and no font is made.
  TLFontValuesRecord noBase{0, 0x40000000, 0, 0, nullptr, nullptr, "No Such Base"};
  EXPECT_EQ(Make("My Styled Font", {11}, &noBase), nullptr);
}

TEST_F(ClassicFontFromValues, CopiesUnderTheRequestedNameCarryStatusTwo) {
  MIVContainerHandle original = TLFindFont(set_, "DejaVuSans-Bold", 0);
  for (int32_t tag : {13, 14, 15}) {
    // Each tag gets a different spelling: the PostScript name, the family name and the name in
    // lower case. The copy takes the spelling asked for as its font name, not that of the font it
    // was copied from.
    const char* name = tag == 13 ? "DejaVuSans-Bold" : tag == 14 ? "DejaVu Sans" : "dejavusans";
    MIVContainerHandle copy = Make(name, {tag});
    ASSERT_NE(copy, nullptr) << tag;
    EXPECT_NE(copy, original);
    EXPECT_EQ(Text(copy, "fontname"), name);
    EXPECT_EQ(TLGetFontStatus(copy), 2);
    EXPECT_EQ(status_.tag, tag);
    EXPECT_EQ(status_.kind, 2);
  }
}

TEST_F(ClassicFontFromValues, FauxFontsStandOnASubstituteAndKeepTheirDescription) {
  TLFauxDescription faux{};
  faux.flags = 0x80000001u;
  faux.words[0] = 7;
  faux.words[1] = 8;
  faux.words[2] = 9;
  faux.size = 12;
  faux.designVector[0] = 0x10000;
  faux.name = "Faux Name";
  TLFontValuesRecord values{0, 0x40000000, 0, 0, &faux, nullptr, nullptr};
  // Tag 0 finds no such name, so the list goes on to 5, which makes the faux font from the
  // description.
  MIVContainerHandle font = Make("Missing Family", {0, 5}, &values);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(status_.tag, 5);
  EXPECT_EQ(status_.kind, 1);
  ASSERT_NE(status_.fauxBase, nullptr);
  EXPECT_EQ(Text(status_.fauxBase, "familyname"), "DejaVu Sans");
  EXPECT_EQ(Text(font, "fontname"), "Missing Family");
  // The description is read back as five integers: the flags, the three words and the size. The
  // flags have their top bit set, hence the cast in the expected list.
  int32_t info[5] = {};
  ASSERT_EQ(TLGetValue(font, "fauxinfo", info, sizeof info), 1);
  EXPECT_EQ(std::vector<int32_t>(info, info + 5),
            (std::vector<int32_t>{static_cast<int32_t>(0x80000001u), 7, 8, 9, 12}));
  // Tag 5 has nothing to work from without a description, so the same name now gives no font.
  values.faux = nullptr;
  EXPECT_EQ(Make("Missing Family", {5}, &values), nullptr);
}

TEST_F(ClassicFontFromValues, AnEngineErrorEndsTheLookups) {
  // Tag 0 finds this name when the engine works, so the null result is due to the failure. The
  // status is still cleared: its tag goes from the -1 set in Make to 0.
  MIVBrokerTestFailProc("TLFontSetFindFontProc", "engine down", "TL", 1);
  EXPECT_EQ(Make("DejaVuSans", {0, 1, 2}), nullptr);
  EXPECT_EQ(status_.tag, 0);
}

}  // namespace
