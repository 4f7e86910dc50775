// Choosing a font by family and style with its fallbacks, and the font menus, over a small
// catalogue written out here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/composer/font_search.h"

namespace composer {
namespace {

struct Font {
  std::string family, style;
  bool excluded = false;
};

// Families as the engine groups them; a family's fonts may carry another family name (a family
// list groups by more than the name).
class TableCatalog : public FamilyCatalog {
 public:
  explicit TableCatalog(std::vector<std::vector<Font>> families) : families_(std::move(families)) {}
  int32_t FamilyCount() const override { return static_cast<int32_t>(families_.size()); }
  int32_t FontCount(int32_t m) const override { return static_cast<int32_t>(families_[m].size()); }
  std::string FamilyName(int32_t m, int32_t n) const override { return families_[m][n].family; }
  std::string StyleName(int32_t m, int32_t n) const override { return families_[m][n].style; }
  bool MenuExcluded(int32_t m, int32_t n) const override { return families_[m][n].excluded; }

 private:
  std::vector<std::vector<Font>> families_;
};

const TableCatalog& Catalog() {
  static const TableCatalog catalog({
      {{"Alpha", "Regular"}, {"Alpha", "Bold"}, {"Alpha", "Italic"}},
      {{"Beta", ""}, {"Beta", "Bold"}},
      {{"KorvaneSansMM", "Regular", true}},
      {{"Gamma", "Book"}, {"Alpha", "Black"}},  // a second family holding an Alpha font
  });
  return catalog;
}

TEST(ComposerFontSearch, FamilyAndStyleWithFallbacks) {
  struct Case {
    const char *family, *style, *default_family, *default_style;
    int32_t m, n;
    bool found;
  } cases[] = {
      {"Alpha", "Bold", "Beta", "Bold", 0, 1, true},
      {"Alpha", "Condensed", "Beta", "Bold", 0, 2, true},   // family without the style: its last font
      {"Alpha", "Black", "Beta", "Bold", 0, 2, true},       // the search ends after the matching family
      {"Beta", "", "Alpha", "Bold", 1, 0, true},            // an empty style name compares as ""
      {"Gamma", "Book", "Alpha", "Bold", 3, 0, true},
      {"Delta", "Bold", "Beta", "Bold", 1, 1, false},       // defaults found: found stays false
      {"Delta", "Bold", "Epsilon", "Bold", 0, 0, false},    // nothing: the first font of the first family
      {"alpha", "Bold", "Beta", "Bold", 1, 1, false},       // names compare byte for byte
  };
  for (const Case& c : cases) {
    const FontChoice choice = ChooseFamilyStyle(Catalog(), c.family, c.style, c.default_family, c.default_style);
    EXPECT_EQ(choice.family, c.m) << c.family << "/" << c.style;
    EXPECT_EQ(choice.font, c.n) << c.family << "/" << c.style;
    EXPECT_EQ(choice.found, c.found) << c.family << "/" << c.style;
  }
  const FontChoice none = FindFontByFamilyStyle(Catalog(), "Delta", "Bold", "");
  EXPECT_EQ(none.family, -1);
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(FindFontByFamilyStyle(Catalog(), "Beta", "Roman", "Roman").found);
}

std::vector<std::string> Items(WinComboBoxH box) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < WinComboGetCount(box); ++i) items.emplace_back(WinComboGetText(box, i));
  return items;
}

TEST(ComposerFontSearch, MenusListEachNameOnceAndLeaveOutExcludedFonts) {
  WinComboBoxH box = WinNewComboBox();
  ASSERT_NE(box, nullptr);
  FillFamilyMenu(Catalog(), box);
  EXPECT_EQ(Items(box), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  FillStyleMenu(Catalog(), "Alpha", "(plain)", box);
  EXPECT_EQ(Items(box), (std::vector<std::string>{"Regular", "Bold", "Italic", "Black"}));
  FillStyleMenu(Catalog(), "Beta", "(plain)", box);
  EXPECT_EQ(Items(box), (std::vector<std::string>{"(plain)", "Bold"}));
  FillStyleMenu(Catalog(), "Nowhere", "(plain)", box);
  EXPECT_TRUE(Items(box).empty());
  FillStyleMenu(Catalog(), "Alpha", "(plain)", nullptr);
  WinDisposeComboBox(box);
}

}  // namespace
}  // namespace composer
