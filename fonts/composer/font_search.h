// Choosing an installed font by family and style, with the fallback to default names, and the
// font-family and style menus: all over a view of the composer's family list, family by family
// and font by font, so that the rules do not depend on how the engine is asked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/combo_box.h"

namespace composer {

class FamilyCatalog {
 public:
  virtual ~FamilyCatalog() = default;
  virtual int32_t FamilyCount() const = 0;
  virtual int32_t FontCount(int32_t family) const = 0;
  // Names as multibyte text; empty when the font has none.
  virtual std::string FamilyName(int32_t family, int32_t font) const = 0;
  virtual std::string StyleName(int32_t family, int32_t font) const = 0;
  // Fonts the menus leave out (IsMenuExcludedFont).
  virtual bool MenuExcluded(int32_t family, int32_t font) const = 0;
};

struct FontChoice {
  int32_t family = -1, font = -1;
  bool found = false;  // a font of the requested family was found
};

// The first font whose family name equals family and whose style name (empty_style_text for a
// font without one) equals style. When the family is there but no style matches, its last font
// is chosen and found is still true. The search ends after the family in which the family name
// matched. Names compare byte for byte.
FontChoice FindFontByFamilyStyle(const FamilyCatalog& catalog, const std::string& family, const std::string& style,
                                 const std::string& empty_style_text);

// The font the composer loads for a family and style: the requested names, else the defaults
// (found false), else family 0 font 0 (found false).
FontChoice ChooseFamilyStyle(const FamilyCatalog& catalog, const std::string& family, const std::string& style,
                             const std::string& default_family, const std::string& default_style);

// Every family name once, in catalogue order, leaving out excluded fonts. The box is not
// emptied first.
void FillFamilyMenu(const FamilyCatalog& catalog, WinComboBoxH box);
// The box is emptied, then every style of the family once (empty_style_text for a font without
// a style name). A null box is accepted and nothing is filled.
void FillStyleMenu(const FamilyCatalog& catalog, const std::string& family, const std::string& empty_style_text,
                   WinComboBoxH box);

}  // namespace composer
