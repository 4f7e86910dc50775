// The known keys of the font values (TLGetValue), by their index in the key table.
#pragma once

#include <cstdint>

namespace tl_classic {

constexpr int32_t kFontValueKeyCount = 66;

enum FontValueKey : int32_t {
  kCMapFromFONDName = 0,  // "CMapFromFONDName"
  kFONDPSName = 1,  // "FONDPSName"
  kKOMCFMA = 2,  // "KOMCFMA"
  kKOMComponentDicts = 3,  // "KOMComponentDicts"
  kKOMEncodings = 4,  // "KOMEncodings"
  kKOMMatrices = 5,  // "KOMMatrices"
  kKOMRLBL = 6,  // "KOMRLBL"
  kNumKOMComponents = 7,  // "NumKOMComponents"
  kWasEmbedded = 8,  // "WasEmbedded"
  kAngleclass = 9,  // "angleclass"
  kAvailableCMaps = 10,  // "availableCMaps"
  kAvailablebitmapsizes = 11,  // "availablebitmapsizes"
  kAvailablecmaps = 12,  // "availablecmaps"
  kBoldTogglePSName = 13,  // "boldTogglePSName"
  kCharsetvariant = 14,  // "charsetvariant"
  kCharstringnames = 15,  // "charstringnames"
  kCjkhasprophorizmetrics = 16,  // "cjkhasprophorizmetrics"
  kCodepages = 17,  // "codepages"
  kDefaultdesignvector = 18,  // "defaultdesignvector"
  kDefaulttype1encoding = 19,  // "defaulttype1encoding"
  kDesignaxes = 20,  // "designaxes"
  kDesignaxeslimits = 21,  // "designaxeslimits"
  kEmbox = 22,  // "embox"
  kFamilyname = 23,  // "familyname"
  kFamilynameNative = 24,  // "familynameNative"
  kFauxbasefont = 25,  // "fauxbasefont"
  kFauxinfo = 26,  // "fauxinfo"
  kFontbbox = 27,  // "fontbbox"
  kFontiscff = 28,  // "fontiscff"
  kFontname = 29,  // "fontname"
  kFonttype = 30,  // "fonttype"
  kFullname = 31,  // "fullname"
  kFullnameNative = 32,  // "fullnameNative"
  kFullpath = 33,  // "fullpath"
  kHasWidthsOnly = 34,  // "hasWidthsOnly"
  kHasoutlines = 35,  // "hasoutlines"
  kHasproproman = 36,  // "hasproproman"
  kHaspropvertmetrics = 37,  // "haspropvertmetrics"
  kHorizontalmetrics = 38,  // "horizontalmetrics"
  kIcfbox = 39,  // "icfbox"
  kIdeoUnderline = 40,  // "ideoUnderline"
  kInstalledmminstancenames = 41,  // "installedmminstancenames"
  kInstalledmminstances = 42,  // "installedmminstances"
  kItalicTogglePSName = 43,  // "italicTogglePSName"
  kItalicangle = 44,  // "italicangle"
  kNotdefglyphid = 45,  // "notdefglyphid"
  kNumdesignaxes = 46,  // "numdesignaxes"
  kNumglyphs = 47,  // "numglyphs"
  kOrdering = 48,  // "ordering"
  kPlatformtype1encoding = 49,  // "platformtype1encoding"
  kProtection = 50,  // "protection"
  kRegistry = 51,  // "registry"
  kStylebits = 52,  // "stylebits"
  kStylename = 53,  // "stylename"
  kStylenameNative = 54,  // "stylenameNative"
  kSupplement = 55,  // "supplement"
  kSyntheticstyle = 56,  // "syntheticstyle"
  kTechnology = 57,  // "technology"
  kUnderlineposition = 58,  // "underlineposition"
  kUnitsPerEm = 59,  // "unitsPerEm"
  kUsesstandardencoding = 60,  // "usesstandardencoding"
  kVersion = 61,  // "version"
  kWeightclass = 62,  // "weightclass"
  kWidthclass = 63,  // "widthclass"
  kWinlogfont = 64,  // "winlogfont"
  kWritingscript = 65,  // "writingscript"
  kOtherKey = 66,
};

// Index 0..65 of key in the table of known keys (sorted by unsigned byte value, searched by
// bisection), kOtherKey for any other text and for null.
int32_t FontValueKeyIndex(const char* key) noexcept;
// The key text of index (null out of range).
const char* FontValueKeyText(int32_t index) noexcept;

}  // namespace tl_classic
