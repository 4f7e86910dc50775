/*
 * Looks up fonts by family and style in a FamilyCatalog and fills the two menus from it. All
 * functions walk families and their fonts in catalogue order, so that order decides which font
 * wins and how the menus read. ChooseFamilyStyle builds its fallback from two runs of
 * FindFontByFamilyStyle.
 */
#include "fonts/composer/font_search.h"

namespace composer {
namespace {

bool ComboHasString(WinComboBoxH box, const std::string& text) {
  return WinComboFindStringExact(box, text.c_str()) != WIN_CB_ERR;
}

// The box itself is the record of what was added, so entries present beforehand also count and
// filling the family menu twice adds nothing new.
void AddOnce(WinComboBoxH box, const std::string& text) {
  if (!ComboHasString(box, text)) WinComboAddString(box, text.c_str());
}

}  // namespace

FontChoice FindFontByFamilyStyle(const FamilyCatalog& catalog, const std::string& family, const std::string& style,
                                 const std::string& empty_style_text) {
  FontChoice choice;
  const int32_t families = catalog.FamilyCount();
  for (int32_t m = 0; m < families; ++m) {
    const int32_t fonts = catalog.FontCount(m);
    for (int32_t n = 0; n < fonts; ++n) {
      if (catalog.FamilyName(m, n) != family) continue;
      // Recorded before the style is compared, so each further font of the family replaces the
      // last. With Regular, Bold and Italic as fonts 0 to 2, asking for Light ends with font 2.
      choice = {m, n, true};
      std::string font_style = catalog.StyleName(m, n);
      if (font_style.empty()) font_style = empty_style_text;
      if (font_style == style) return choice;
    }
    if (choice.found) break;
  }
  return choice;
}

FontChoice ChooseFamilyStyle(const FamilyCatalog& catalog, const std::string& family, const std::string& style,
                             const std::string& default_family, const std::string& default_style) {
  FontChoice choice = FindFontByFamilyStyle(catalog, family, style, "");
  if (choice.found) return choice;
  choice = FindFontByFamilyStyle(catalog, default_family, default_style, "");
  // Neither the requested nor the default family exists. An empty catalogue also ends here with 0,
  // 0.
  if (choice.family < 0) choice.family = choice.font = 0;
  // The search for the defaults may have set found; it is cleared so that the caller can tell that
  // the requested family was missing.
  choice.found = false;
  return choice;
}

void FillFamilyMenu(const FamilyCatalog& catalog, WinComboBoxH box) {
  const int32_t families = catalog.FamilyCount();
  for (int32_t m = 0; m < families; ++m) {
    const int32_t fonts = catalog.FontCount(m);
    for (int32_t n = 0; n < fonts; ++n)
      if (!catalog.MenuExcluded(m, n)) AddOnce(box, catalog.FamilyName(m, n));
  }
}

void FillStyleMenu(const FamilyCatalog& catalog, const std::string& family, const std::string& empty_style_text,
                   WinComboBoxH box) {
  WinComboResetContent(box);
  if (!box) return;
  const int32_t families = catalog.FamilyCount();
  for (int32_t m = 0; m < families; ++m) {
    const int32_t fonts = catalog.FontCount(m);
    for (int32_t n = 0; n < fonts; ++n) {
      // Unlike the search, this goes on through later families, so fonts of the same family name
      // in several catalogue entries share one menu.
      if (catalog.FamilyName(m, n) != family) continue;
      const std::string style = catalog.StyleName(m, n);
      AddOnce(box, style.empty() ? empty_style_text : style);
    }
  }
}

}  // namespace composer
