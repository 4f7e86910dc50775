// The composer's fonts from the installed families (DejaVu), font menus, and the font
// preferences round trip through the host's persistent data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fonts/composer/composer_fonts.h"
#include "platform/tessary/effect_call_host.h"
#include "platform/tessary/host_control.h"
#include "tests/fonts/support/font_fixture.h"

namespace composer {
namespace {

// Looks up installed fonts by name or by family and style, fills the font menus, and stores and
// reloads the preferred font, checking at each step which fallback is used. Each lookup fills a
// ComposerFont that the test must release; NamesOf reads back the names of the font it really got.
// The preferences tests extend the same fixture with a settings file of their own, so that writes
// and reads in one test meet in that file and nowhere else. The host's suites and messages are
// shared state, which the tests clear or restore around their use.
class ComposerFontsTest : public FontClientTest {
 protected:
  void TearDown() override {
    // The caches are freed before the base fixture is torn down, and a status of 0 is required
    // after every test built on this class.
    EXPECT_EQ(FreeComposerFontCaches(), 0);
    FontClientTest::TearDown();
  }

  struct Names {
    std::string family, style;
  };
  static Names NamesOf(const ComposerFont& record) {
    char family[256], style[256];
    // The record keeps its font; this wrapper only lets the name readers get at it, so the caller
    // still has to release the record.
    const tl_classic::TLFontDictRef font(record.font);
    AcquireNameString(font, &ReadFamilyName, family);
    AcquireNameString(font, &ReadStyleName, style);
    return {family, style};
  }
  tessary::EffectCall call_;
};

TEST_F(ComposerFontsTest, FontsByNameOrFamilyAndStyleWithFallbacks) {
  struct Case {
    const char *name, *family, *style, *default_family, *default_style;
    bool found;
    const char *got_family, *got_style;
  } cases[] = {
      {nullptr, "DejaVu Serif", "Bold", "DejaVu Sans", "Book", true, "DejaVu Serif", "Bold"},
      {"", "DejaVu Serif", "Italic", "DejaVu Sans", "Book", true, "DejaVu Serif", "Italic"},
      {nullptr, "No Such Family", "Bold", "DejaVu Sans", "Oblique", false, "DejaVu Sans", "Oblique"},
      {"DejaVuSerif-Bold", "x", "y", "DejaVu Sans", "Book", true, "DejaVu Serif", "Bold"},
      {"NoSuchFont-Bold", "x", "y", "DejaVu Sans", "Bold", false, "DejaVu Sans", "Bold"},
  };
  // A null or empty name means the family and style decide. A given name wins over them, as
  // "DejaVuSerif-Bold" does over "x" and "y". When neither leads to a font, the default pair is
  // used and found is 0, even though a usable font comes back.
  for (const Case& c : cases) {
    ComposerFont record;
    // 7 is neither expected answer, so a lookup that left found untouched would fail the check.
    uint8_t found = 7;
    ASSERT_EQ(FindComposerFont(call_.in(), c.name, c.family, c.style, c.default_family, c.default_style, &found,
                               &record),
              0)
        << c.family;
    EXPECT_EQ(found, c.found ? 1 : 0) << c.family;
    EXPECT_EQ(record.tag, kComposerFontTag);
    const Names names = NamesOf(record);
    EXPECT_EQ(names.family, c.got_family) << c.family;
    EXPECT_EQ(names.style, c.got_style) << c.family;
    // The record is filled anew on each pass, so its font is given back before the next one.
    ReleaseComposerFont(&record);
  }
}

TEST_F(ComposerFontsTest, AFamilyWithoutTheStyleGivesItsLastFontAndNothingGivesTheFirstFont) {
  ComposerFont record;
  uint8_t found = 0;
  ASSERT_EQ(FindComposerFont(call_.in(), nullptr, "DejaVu Serif", "Wide", "x", "y", &found, &record), 0);
  // A missing style still counts as found, because the family itself is installed.
  EXPECT_EQ(found, 1);
  const FontChoice serif = FindFontByFamilyStyle(InstalledFamilies(), "DejaVu Serif", "Wide", "");
  // Font indices start at 0, so a family of four fonts has its last at index 3.
  const int32_t last = InstalledFamilies().FontCount(serif.family) - 1;
  EXPECT_EQ(serif.font, last);
  EXPECT_EQ(NamesOf(record).style, InstalledFamilies().StyleName(serif.family, last));
  // Released here because the next lookup writes into the same record and would overwrite the font
  // it holds.
  ReleaseComposerFont(&record);

  // Neither the wanted nor the default family is installed, which leaves font 0 of family 0 as the
  // last resort, with found 0.
  ASSERT_EQ(FindComposerFont(call_.in(), nullptr, "Nowhere", "x", "Nowhere Either", "y", &found, &record), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(NamesOf(record).family, InstalledFamilies().FamilyName(0, 0));
  EXPECT_EQ(NamesOf(record).style, InstalledFamilies().StyleName(0, 0));
  // The font box of DejaVu: ascent and descent as the head table has them, in ems.
  EXPECT_GT(record.ascent, 0.5);
  EXPECT_LE(record.ascent, 1.0);
  EXPECT_GT(record.descent, 0.05);
  EXPECT_LE(record.descent, 0.5);
  ReleaseComposerFont(&record);
}

TEST_F(ComposerFontsTest, NamesForFamilyAndStyleAndBack) {
  char name[256] = "old", family[256], style[256];
  uint8_t found = 0;
  // The family and style pair is turned into the font's PostScript name, the form that the reverse
  // call below takes.
  ASSERT_EQ(FontNameForFamilyStyle(call_.in(), "DejaVu Serif", "Bold", "DejaVu Sans", "Book", &found, name), 0);
  EXPECT_STREQ(name, "DejaVuSerif-Bold");
  EXPECT_EQ(found, 1);
  ASSERT_EQ(FamilyStyleForFontName(call_.in(), "DejaVuSans-Oblique", "DejaVu Serif", "Book", &found, family, style),
            0);
  EXPECT_STREQ(family, "DejaVu Sans");
  EXPECT_STREQ(style, "Oblique");
  EXPECT_EQ(found, 1);
}

std::vector<std::string> Items(WinComboBoxH box) {
  std::vector<std::string> items;
  // Each text is copied into a string, so the list stays valid when the box is filled again or
  // disposed of.
  for (int32_t i = 0; i < WinComboGetCount(box); ++i) items.emplace_back(WinComboGetText(box, i));
  return items;
}

TEST_F(ComposerFontsTest, MenusListInstalledFamiliesOnceAndTheirStyles) {
  WinComboBoxH box = WinNewComboBox();
  FillFamilyMenu(box);
  const std::vector<std::string> families = Items(box);
  // The family has several fonts, one for each style checked below, yet it must take up a single
  // menu entry.
  EXPECT_EQ(std::count(families.begin(), families.end(), "DejaVu Serif"), 1);
  EXPECT_EQ(std::count(families.begin(), families.end(), "DejaVu Sans"), 1);
  FillStyleMenu("DejaVu Serif", "Plain", box);
  const std::vector<std::string> styles = Items(box);
  for (const char* s : {"Book", "Bold", "Italic", "Bold Italic"})
    EXPECT_EQ(std::count(styles.begin(), styles.end(), s), 1) << s;
  WinDisposeComboBox(box);
}

class ComposerPreferencesTest : public ComposerFontsTest {
 protected:
  void SetUp() override {
    ComposerFontsTest::SetUp();
    // The process id keeps test processes running at the same time from sharing one settings file.
    path_ = testing::TempDir() + "composer-prefs-" + std::to_string(getpid()) + ".ini";
    // A file left by an earlier process with the same id would break the tests that expect nothing
    // to be stored yet.
    std::remove(path_.c_str());
    tessary::SetPreferencesFile(path_);
  }
  void TearDown() override {
    std::remove(path_.c_str());
    // Undoes the suite switched off by the last test; otherwise later tests in this process would
    // run without it.
    tessary::EnableAllSuites();
    ComposerFontsTest::TearDown();
  }
  std::string path_;
};

TEST_F(ComposerPreferencesTest, StoredFamilyAndStyleRoundTrip) {
  char family[256], style[256];
  // Null key names select the standard pair of keys, the ones read straight from the host's file
  // further down.
  ASSERT_EQ(ReadFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Sans", "Book", family, style), 0);
  EXPECT_STREQ(family, "DejaVu Sans");  // nothing stored yet
  EXPECT_STREQ(style, "Book");
  EXPECT_EQ(WriteFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Serif", "Bold Italic"), 0);
  ASSERT_EQ(ReadFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Sans", "Book", family, style), 0);
  EXPECT_STREQ(family, "DejaVu Serif");
  EXPECT_STREQ(style, "Bold Italic");
  // The values sit in the host's file under the section and keys the host's users know.
  const void* s = nullptr;
  ASSERT_EQ(tessary::BasicSuite()->AcquireSuite("QXGP Persistent Data Suite", 1, &s), 0);
  const auto* pd = static_cast<const QXGP_PersistentDataSuite1*>(s);
  QXGP_PersistentBlobH blob = nullptr;
  ASSERT_EQ(pd->GetApplicationBlob(&blob), 0);
  char stored[256];
  ASSERT_EQ(pd->GetString(blob, "Font Preferences", "Standard Font Family", "", sizeof stored, stored, nullptr), 0);
  EXPECT_STREQ(stored, "DejaVu Serif");
  ASSERT_EQ(pd->GetString(blob, "Font Preferences", "Standard Font Style", "", sizeof stored, stored, nullptr), 0);
  EXPECT_STREQ(stored, "Bold Italic");
  EXPECT_EQ(tessary::BasicSuite()->ReleaseSuite("QXGP Persistent Data Suite", 1), 0);
  // The test has just released its own hold, so an empty list shows that the preference functions
  // gave back theirs too.
  EXPECT_TRUE(tessary::HeldSuites().empty());
}

TEST_F(ComposerPreferencesTest, UninstalledOrHalfStoredPreferencesGiveTheDefaults) {
  char family[256], style[256];
  // Writing does not check that the family is installed and returns 0; it is the read that turns
  // the stored pair down.
  EXPECT_EQ(WriteFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "Uninstalled Sans", "Bold"), 0);
  ASSERT_EQ(ReadFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Sans", "Book", family, style), 0);
  EXPECT_STREQ(family, "DejaVu Sans");
  EXPECT_STREQ(style, "Book");
  // Other keys: only a family stored there is not enough.
  EXPECT_EQ(WriteFontPreferences(call_.in(), call_.out(), "Title Family", "Title Style", "DejaVu Serif", "Bold"), 0);
  ASSERT_EQ(ReadFontPreferences(call_.in(), call_.out(), "Title Family", "Title Style", "DejaVu Sans", "Book", family,
                                style),
            0);
  EXPECT_STREQ(family, "DejaVu Serif");
  // The family key holds "DejaVu Serif" but the style key was never written. The two count only as
  // a pair, so the family falls back as well.
  ASSERT_EQ(ReadFontPreferences(call_.in(), call_.out(), "Title Family", "Missing Style", "DejaVu Sans", "Book",
                                family, style),
            0);
  EXPECT_STREQ(family, "DejaVu Sans");
}

TEST_F(ComposerPreferencesTest, AFailedFamilyWriteLeavesTheStyleUnwritten) {
  tessary::SetPreferencesFile("/proc/no-such-folder/preferences.ini");  // nothing can be written there
  tessary::ClearMessages();
  tessary::ClearSettingsFailure();
  // The call returns 0 although nothing could be written, so the failure has to be looked up in
  // SettingsFailure().
  EXPECT_EQ(WriteFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Serif", "Bold"), 0);
  // The host keeps the failed write for its side to tell, and shows no message of its own.
  EXPECT_EQ(tessary::SettingsFailure().path, "/proc/no-such-folder/preferences.ini");
  EXPECT_TRUE(tessary::Messages().empty());
  char family[256], style[256];
  ASSERT_EQ(ReadFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Sans", "Book", family, style), 0);
  EXPECT_STREQ(family, "DejaVu Sans");  // no style was stored, so the pair is not used
  EXPECT_STREQ(style, "Book");
}

TEST_F(ComposerPreferencesTest, WithoutTheSuiteTheDefaultsStandAndTheHostIsTold) {
  tessary::SetSuiteEnabled("QXGP Persistent Data Suite", 1, false);
  char family[256], style[256];
  // The buffers are filled with the defaults even though an error is returned, so a caller can go
  // on with them.
  EXPECT_EQ(ReadFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Sans", "Book", family, style), 516);
  EXPECT_STREQ(family, "DejaVu Sans");
  EXPECT_EQ(call_.out()->out_flags & EF_OutFlag_DISPLAY_MESSAGE, 0x100u);
  EXPECT_STREQ(call_.out()->message, "Not able to acquire QXFX Suite.");
  // Unlike the read, a write without the suite returns 0.
  EXPECT_EQ(WriteFontPreferences(call_.in(), call_.out(), nullptr, nullptr, "DejaVu Serif", "Bold"), 0);
}

}  // namespace
}  // namespace composer
