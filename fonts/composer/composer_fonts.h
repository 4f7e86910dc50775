// The composer's fonts: installed fonts found by font name or by family and style with a
// fallback, the composer's own font set and family list, the font menus, and the preferred
// family and style kept in the host's persistent data.
#pragma once

#include <cstdint>

#include "fonts/composer/composer_font.h"
#include "fonts/composer/font_search.h"
#include "fonts/composer/suite_helpers.h"

namespace composer {

// Name buffers hold 255 bytes and the terminator.
constexpr int32_t kNameBufferBytes = 256;

// Fills record with a font: by font name when one is given and installed (found true); else by
// family and style (found true when the family is installed); else by the default family and
// style, else the first font (found false). *found (when given) is written in every case.
// Returns 0 or the composer's error code.
QXErr FindComposerFont(const EffectInData* in, const char* font_name, const char* family, const char* style,
                       const char* default_family, const char* default_style, uint8_t* found, ComposerFont* record);

// The font name (PostScript name) of the font FindComposerFont chooses for family and style.
QXErr FontNameForFamilyStyle(const EffectInData* in, const char* family, const char* style, const char* default_family,
                             const char* default_style, uint8_t* found, char* name);
// The family and style names of the font FindComposerFont chooses for a font name.
QXErr FamilyStyleForFontName(const EffectInData* in, const char* font_name, const char* default_family,
                             const char* default_style, uint8_t* found, char* family, char* style);

// Family and style stored under section "Font Preferences" (keys "Standard Font Family" and
// "Standard Font Style" unless others are named), when both are stored and installed; the
// defaults otherwise.
QXErr ReadFontPreferences(const EffectInData* in, EffectOutData* out, const char* family_key, const char* style_key,
                          const char* default_family, const char* default_style, char* family, char* style);
// Stores family, then (when that worked) style. Always 0: a failed write keeps what was stored.
QXErr WriteFontPreferences(const EffectInData* in, EffectOutData* out, const char* family_key, const char* style_key,
                           const char* family, const char* style);

// Family names of the installed fonts, once each, into the box.
void FillFamilyMenu(WinComboBoxH box);
// The styles of family (empty_style_text for a font without a style name); box may be null.
void FillStyleMenu(const char* family, const char* empty_style_text, WinComboBoxH box);

// Fonts the menus leave out: font technology 3, and "KorvaneSansMM" and "KorvaneSerifMM".
bool IsMenuExcludedFont(const tl_classic::TLFontDictRef& font);

// Releases the composer's family list and font set (made again on next use).
QXErr FreeComposerFontCaches();

// The installed families as the composer sees them (made or refreshed on first use).
const FamilyCatalog& InstalledFamilies();

}  // namespace composer
