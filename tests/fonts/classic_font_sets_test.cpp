// Font sets of the system's fonts: default and temporary sets, search by name kinds, families,
// menu names, copies and values, directories, and the caches of family names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in_values.h"
#include "tests/fonts/support/font_set_fixture.h"

namespace {

class ClassicFontSets : public FontSetTest {};

TEST_F(ClassicFontSets, RetainNewAndDefaultSets) {
  // Counts are compared with this starting value, not with fixed numbers, since the fixture or the
  // client may hold references too.
  const int32_t refs = MIVBrokerTestContainerRefs(set_);
  EXPECT_EQ(TLRetainFontSet(set_), set_);
  EXPECT_EQ(MIVBrokerTestContainerRefs(set_), refs + 1);
  TLDisposeFontSet(set_);
  EXPECT_EQ(MIVBrokerTestContainerRefs(set_), refs);
  TLDisposeFontSet(nullptr);

  EXPECT_EQ(TLRetainFontSet(nullptr), nullptr);
  // A null set stands for the default one, and asking twice gives the same handle.
  MIVContainerHandle defaultSet = tl_classic::ResolveFontSet(nullptr);
  ASSERT_NE(defaultSet, nullptr);
  EXPECT_EQ(tl_classic::ResolveFontSet(nullptr), defaultSet);
  const int32_t defaultRefs = MIVBrokerTestContainerRefs(defaultSet);
  // The default set cannot be retained: the call returns null and the count stays as it was, so a
  // caller gets no reference that it would have to dispose of.
  EXPECT_EQ(TLRetainFontSet(defaultSet), nullptr);
  EXPECT_EQ(MIVBrokerTestContainerRefs(defaultSet), defaultRefs);
}

TEST_F(ClassicFontSets, FindFontByEachNameKind) {
  // Kind 0 wants the exact PostScript name, so neither "dejavusans" nor the family name is found
  // by it. Kind 1 takes the full name, kind 2 the family name, and kind 3 ignores case.
  const struct {
    const char* name;
    int32_t kind;
    const char* found;  // PostScript name, or null for none
  } cases[] = {
      {"DejaVuSans", 0, "DejaVuSans"},          {"DejaVuSans-Bold", 0, "DejaVuSans-Bold"},
      {"DejaVu Sans Bold", 1, "DejaVuSans-Bold"}, {"DejaVu Sans", 2, "DejaVuSans"},
      {"dejavusans-bold", 3, "DejaVuSans-Bold"}, {"dejavusans", 0, nullptr},
      {"DejaVu Sans", 0, nullptr},              {"No Such Font", 0x40000000, nullptr},
      {"DejaVu Serif", 0x40000000, "DejaVuSerif"},
  };
  for (const auto& c : cases) {
    MIVContainerHandle font = TLFindFont(set_, c.name, c.kind);
    if (c.found == nullptr) {
      EXPECT_EQ(font, nullptr) << c.name;
    } else {
      ASSERT_NE(font, nullptr) << c.name;
      EXPECT_EQ(Text(font, "fontname"), c.found) << c.name;
    }
  }
  // A null name finds nothing. The CMap query after it accepts a null set.
  EXPECT_EQ(TLFindFont(set_, nullptr, 0), nullptr);
  EXPECT_EQ(TLIsCMapAvailable(nullptr, "Identity-H"), 1);
  EXPECT_EQ(TLIsCMapAvailable(set_, "Identity-X"), 0);
}

TEST_F(ClassicFontSets, AFontFoundThroughATemporarySetOutlivesIt) {
  // Three ways of searching without a set of one's own. Each result has to stay usable after the
  // set it was found in is gone.
  MIVContainerHandle bold = TLFindFont(nullptr, "DejaVuSans-Bold", 0);
  MIVContainerHandle serif = TLFindFontInNewSet("DejaVu Serif");
  MIVContainerHandle simple = TLFindFontSimple(nullptr, "DejaVuSans-Oblique", 0, nullptr,
                                               nullptr, nullptr, nullptr);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(serif, nullptr);
  ASSERT_NE(simple, nullptr);
  // The temporary sets are gone; the fonts are kept by the client until its caches go.
  EXPECT_GE(MIVBrokerTestContainerRefs(bold), 1);
  EXPECT_EQ(Text(bold, "fontname"), "DejaVuSans-Bold");
  EXPECT_EQ(Text(serif, "fontname"), "DejaVuSerif");
  EXPECT_EQ(Text(simple, "fontname"), "DejaVuSans-Oblique");
  // Found again through another temporary set: the same font, kept once, not twice.
  const int32_t refs = MIVBrokerTestContainerRefs(bold);
  EXPECT_EQ(TLFindFont(nullptr, "DejaVuSans-Bold", 0), bold);
  EXPECT_EQ(MIVBrokerTestContainerRefs(bold), refs);
}

TEST_F(ClassicFontSets, FamiliesTheirFontsAndCachedNames) {
  const int32_t families = TLGetNumFamilies(set_, "familyname");
  ASSERT_GT(families, 1);
  // 0 is the grouping by family name. The keys in the loop below differ from "familyname" by case,
  // an ending or their length, and each falls back to grouping 1, which gives the same number of
  // families here.
  EXPECT_EQ(TLStandInTestLastFamilyGrouping(), 0);
  // Only the exact key (with its terminator) groups by family name.
  for (const char* other : {"FamilyName", "familynameNative", "familyname ", "family"}) {
    EXPECT_EQ(TLGetNumFamilies(nullptr, other), families) << other;
    EXPECT_EQ(TLStandInTestLastFamilyGrouping(), 1) << other;
  }
  std::string previous;
  for (int32_t i = 0; i < families; ++i) {
    const char* name = nullptr;
    MIVContainerHandle family = TLGetNthFamilyName(set_, "familyname", i, &name);
    ASSERT_NE(family, nullptr);
    ASSERT_NE(name, nullptr);
    // Strictly increasing, so the names are sorted and no family comes twice. previous starts
    // empty, so an empty first name would fail too.
    EXPECT_LT(previous, name);  // byte order of the names
    previous = name;
    const int32_t fonts = TLGetNumFontsInFamily(nullptr, family);
    ASSERT_GE(fonts, 1);
    for (int32_t k = 0; k < fonts; ++k)
      EXPECT_EQ(Text(TLGetNthFontInFamily(nullptr, family, k), "familyname"), name);
    // An index equal to the number of fonts is already past the end and gives null.
    EXPECT_EQ(TLGetNthFontInFamily(nullptr, family, fonts), nullptr);
  }
  int32_t index = -1;
  // Gives both the family's handle and its index. The index is used below to show that the lookup
  // by number returns the same handle.
  MIVContainerHandle dejavu = TLGetFamilyIndex(set_, "familyname", "DejaVu Sans", &index);
  ASSERT_NE(dejavu, nullptr);
  const char* name = nullptr;
  // Cached: the same answer without asking the engine again.
  MIVBrokerTestFailProc("TLFamilyListNewListProc", "no lists", "TL", 3);
  EXPECT_EQ(TLGetNthFamilyName(set_, "familyname", index, &name), dejavu);
  EXPECT_STREQ(name, "DejaVu Sans");
  EXPECT_EQ(TLGetFamilyIndex(set_, "familyname", "No Such Family", &index), nullptr);
  // Uses another key, whose names have not been read yet, so the engine has to be asked, and it
  // now fails.
  EXPECT_EQ(TLGetNthFamilyName(set_, "familynameNative", 0, &name), nullptr);  // not cached
}

TEST_F(ClassicFontSets, SyncThatSeesAChangeKeepsNamesAndAsksTheEngineAgain) {
  const char* name = nullptr;
  ASSERT_NE(TLGetNthFamilyName(set_, "familyname", 0, &name), nullptr);
  // A copy of the text, to compare with what name points to after the set has changed.
  const std::string text = name;
  const int32_t count = TLSyncFontSet(set_, 0, 1);
  EXPECT_GT(count, 0);
  // Without a change in between, a second sync gives the same count.
  EXPECT_EQ(TLSyncFontSet(set_, 0, 1), count);
  EXPECT_EQ(TLSyncFontSet(nullptr, 0, 1), count);  // a temporary set of the same system fonts
  MIVContainerHandle font = TLFindFont(set_, "DejaVuSans", 0);
  // Adding a copy is the change that the next sync notices; it raises the count by one.
  ASSERT_NE(TLAddFontCopy(set_, font), nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 1), count + 1);
  EXPECT_EQ(name, std::string(text));  // the handed-out name is still the interned text
  // With new lists failing, a name could only come from the cache. The null below therefore shows
  // that the sync dropped this set's cached names. It comes after the check on name because the
  // call receives that variable's address.
  MIVBrokerTestFailProc("TLFamilyListNewListProc", "no lists", "TL", 3);
  EXPECT_EQ(TLGetNthFamilyName(set_, "familyname", 0, &name), nullptr);
}

TEST_F(ClassicFontSets, CachedNamesHoldTheirSetSoNoOtherSetTakesItsHandle) {
  MIVContainerHandle first = TLNewFontSet();
  const char* name = nullptr;
  // Fills the cache for this set, which makes the cache hold on to it.
  ASSERT_NE(TLGetNthFamilyName(first, "familyname", 0, &name), nullptr);
  ASSERT_GT(TLSyncFontSet(first, 0, 0), 0);
  TLDisposeFontSet(first);
  EXPECT_GE(MIVBrokerTestContainerRefs(first), 1);  // the cache's own references
  MIVContainerHandle second = TLNewFontSet();
  // If disposing had freed the first set, a new one could get the same handle and be answered with
  // the names cached for the old one.
  EXPECT_NE(second, first);
  TLDisposeFontSet(second);
}

TEST_F(ClassicFontSets, CopiesValuesAndStatus) {
  MIVContainerHandle original = TLFindFont(set_, "DejaVuSans", 0);
  ASSERT_NE(original, nullptr);
  const int32_t count = TLSyncFontSet(set_, 0, 0);
  // The copy takes the original's place, so the count stays the same and a search by name now
  // finds the copy.
  MIVContainerHandle copy = TLReplaceFontWithCopy(set_, original, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count);  // one in, one out
  EXPECT_EQ(TLFindFont(set_, "DejaVuSans", 0), copy);
  MIVContainerHandle second = TLAddFontCopy(set_, copy);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 1);
  TLRemoveFont(set_, second);
  // Removing a null font changes nothing, as the count after it shows.
  TLRemoveFont(set_, nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count);
  EXPECT_EQ(TLReplaceFontWithCopy(nullptr, original, nullptr), nullptr);
  EXPECT_EQ(TLAddFontCopy(nullptr, original), nullptr);

  // A value that the font itself supplies cannot be set: the call returns 0 and the family name is
  // unchanged. A new key is accepted with 1.
  EXPECT_EQ(TLSetFontValue(copy, "familyname", 1), 0);
  EXPECT_EQ(Text(copy, "familyname"), "DejaVu Sans");
  EXPECT_TRUE(TLIsFontValueDefined(copy, "familyname"));
  EXPECT_FALSE(TLIsFontValueDefined(copy, "myKey"));
  EXPECT_EQ(TLSetFontValue(copy, "myKey", 0), 1);
  EXPECT_TRUE(TLIsFontValueDefined(copy, "myKey"));
  TLUndefineFontValue(copy, "myKey");
  // Undefining removes only what was set from outside, so "myKey" goes and the font's own
  // "familyname" stays.
  TLUndefineFontValue(copy, "familyname");
  EXPECT_FALSE(TLIsFontValueDefined(copy, "myKey"));
  EXPECT_TRUE(TLIsFontValueDefined(copy, "familyname"));

  // Small statuses come back as they are; 4 and above turn into 0x7fffffff, which is also the
  // answer for a null font.
  const struct {
    uintptr_t value;
    int32_t status;
  } statuses[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0x7fffffff}, {0xFFFFFFFF, 0x7fffffff}};
  for (const auto& s : statuses) {
    ASSERT_EQ(TLSetFontValue(copy, "tl_fontstatus", s.value), 1);
    EXPECT_EQ(TLGetFontStatus(copy), s.status) << s.value;
  }
  EXPECT_EQ(TLGetFontStatus(nullptr), 0x7fffffff);
  EXPECT_EQ(TLGetShadowFont(copy), nullptr);
}

TEST_F(ClassicFontSets, PostScriptAndFontNamesBehindMenuNames) {
  const struct {
    int32_t bold, italic;
    const char* ps;
  } styles[] = {{0, 0, "DejaVuSans"},
                {1, 0, "DejaVuSans-Bold"},
                {0, 1, "DejaVuSans-Oblique"},
                {1, 1, "DejaVuSans-BoldOblique"}};
  for (const auto& s : styles) {
    const int32_t style[2] = {s.bold, s.italic};
    char out[64];
    // Goes in as the size of the buffer and comes out as the length of the name without a
    // terminator, so it must be set anew before each call.
    int32_t length = sizeof out;
    ASSERT_EQ(TLGetPSNameFromMenuName(nullptr, "DejaVu Sans", nullptr, style, out, &length, 0, 0,
                                      0),
              0);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), s.ps);
    EXPECT_EQ(out[length], 0);
  }
  const int32_t bold[2] = {1, 0};
  char exact[16];
  // Filled with a visible character, so that the check on all 16 bytes shows whether the call
  // wrote past the 15 it was given.
  std::memset(exact, 'x', sizeof exact);
  int32_t length = 15;  // "DejaVuSans-Bold"
  EXPECT_EQ(TLGetPSNameFromMenuName(set_, "DejaVu Sans", nullptr, bold, exact, &length, 0, 0, 0),
            0);
  EXPECT_EQ(std::string(exact, 16), "DejaVuSans-Boldx");  // no terminator at an exact fit
  // One byte less than the name needs gives 6, and the length comes back as the 15 required.
  length = 14;
  EXPECT_EQ(TLGetPSNameFromMenuName(set_, "DejaVu Sans", nullptr, bold, exact, &length, 0, 0, 0),
            6);
  EXPECT_EQ(length, 15);
  EXPECT_EQ(TLGetPSNameFromMenuName(set_, "No Family", nullptr, bold, exact, &length, 0, 0, 0), 4);

  char ps[15], family[32], style[32], nativeFamily[32], nativeStyle[32];
  // Each entry pairs a buffer with its size, and the sizes are replaced by the lengths of the
  // names. "DejaVuSans-Bold" needs 15 bytes, and only 14 are offered.
  TLFontNamesRecord names{{ps, 14}, {family, 32}, {style, 32}, {nativeFamily, 32},
                          {nativeStyle, 32}};
  EXPECT_EQ(TLGetFontNamesFromMenuName(set_, "DejaVu Sans", nullptr, bold, &names, 0, 0x40000000,
                                       0),
            6);  // the PostScript buffer is one byte short; the others are still filled
  EXPECT_EQ(names.psName.length, 15);
  EXPECT_EQ(std::string(family, static_cast<size_t>(names.family.length)), "DejaVu Sans");
  EXPECT_EQ(std::string(style, static_cast<size_t>(names.style.length)), "Bold");
  EXPECT_EQ(std::string(nativeStyle, static_cast<size_t>(names.nativeStyle.length)), "Bold");
  // Has no buffers at all. An unknown family gives 4, not the 6 for a lack of room.
  TLFontNamesRecord none{};
  EXPECT_EQ(TLGetFontNamesFromMenuName(set_, "No Family", nullptr, bold, &none, 0, 0, 0), 4);

  char menu[32];
  int32_t size = sizeof menu;
  EXPECT_EQ(TLGetPlatformMenuName(font_, menu, &size, 0, 0), 0);
  EXPECT_EQ(std::string(menu, static_cast<size_t>(size)), "DejaVu Sans");
  // "DejaVu Sans" has 11 characters, so 5 bytes are too few and the size needed comes back.
  size = 5;
  EXPECT_EQ(TLGetPlatformMenuName(font_, menu, &size, 0, 0), 6);
  EXPECT_EQ(size, 11);
  size = 5;
  EXPECT_EQ(TLGetPlatformMenuName(nullptr, menu, &size, 0, 0), 4);
}

TEST_F(ClassicFontSets, ScriptsCMapsAndDesignValuesOfLookups) {
  int32_t script = 0;
  // A value that must be replaced: by the CMap's name when the font name ends in one, and by null
  // when nothing is found.
  const char* cmap = "x";
  TLFindScript(set_, "DejaVuSans-Identity-V", 0, &script, &cmap);
  EXPECT_EQ(script, 0);
  EXPECT_STREQ(cmap, "Identity-V");
  TLFindScript(set_, "No Such Font", 0, &script, &cmap);
  // An unknown name leaves the script at 0x40000000, where a font that was found gives 0.
  EXPECT_EQ(script, 0x40000000);
  EXPECT_EQ(cmap, nullptr);

  int32_t direction = -1, axes = -1, design[4] = {};
  MIVContainerHandle font =
      TLFindFontSimple(set_, "DejaVuSans-Identity-V", 0, &cmap, &direction, design, &axes);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Text(font, "fontname"), "DejaVuSans");
  EXPECT_STREQ(cmap, "Identity-V");
  // The "-V" CMap gives direction 1, for vertical text. The search below, for the name without a
  // CMap, must put both back to null and 0 and not leave the earlier results. It also shows that
  // the design values and the axes may be left out.
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(axes, 0);
  EXPECT_NE(TLFindFontSimple(set_, "DejaVuSans", 0, &cmap, &direction, nullptr, nullptr), nullptr);
  EXPECT_EQ(cmap, nullptr);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(TLFindFontSimple(set_, nullptr, 0, &cmap, &direction, design, &axes), nullptr);
}

TEST_F(ClassicFontSets, FontDirectoriesJoinTheSetAndLongPathsAreRefused) {
  namespace fs = std::filesystem;
  // The process number keeps runs that go on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("pelagon_fonts_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(DejaVuSansPath(), dir / "copy.ttf", fs::copy_options::overwrite_existing);
  // A file that is no font, to show that it is passed over: adding the directory raises the count
  // by one, not two.
  std::FILE* junk = std::fopen((dir / "notes.txt").c_str(), "w");
  ASSERT_NE(junk, nullptr);
  std::fputs("not a font", junk);
  std::fclose(junk);

  const int32_t count = TLSyncFontSet(set_, 0, 0);
  const std::string path = dir.string();
  const char* p = path.c_str();
  EXPECT_EQ(TLAddFontDirectory(set_, 0, 0, &p, nullptr), 1);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 1);
  // 300 characters are more than the call accepts, in either of the two places where it takes a
  // path.
  const std::string tooLong(300, 'a');
  const char* longPath = tooLong.c_str();
  EXPECT_EQ(TLAddFontDirectory(set_, 0, 0, &longPath, nullptr), 0);
  EXPECT_EQ(TLAddFontDirectory(set_, 0, 0, &p, &longPath), 0);
  EXPECT_EQ(TLAddFontDirectory(nullptr, 0, 0, &p, nullptr), 0);
  // One usable directory and one whose path is too long. The list is refused as a whole, so the
  // first is not added either, and the count stays at one above the start.
  const tl_classic::TLNameSource records[2] = {{0, 0, p}, {0, 0, longPath}};
  EXPECT_EQ(TLAddFontDirectories(set_, records, 2, nullptr), 0);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 1);  // nothing of a refused list
  // Names the same directory twice, once in the list and once as the extra path. Both are added,
  // so the count goes from one above the start to three.
  EXPECT_EQ(TLAddFontDirectories(set_, records, 1, &p), 1);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 3);

  const fs::path previous = fs::current_path();
  // The working directory belongs to the whole process, so it is put back right after the call,
  // before this directory is removed and other tests run.
  fs::current_path(dir);
  TLAddCurrentDirectory(set_, 0);
  fs::current_path(previous);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 4);
  fs::remove_all(dir);

}

}  // namespace
