// The table of the known keys of the font values, in unsigned byte order for bisection.
#include "fonts/classic/font_value_keys.h"

namespace tl_classic {
namespace {

struct KeyEntry {
  const char* text;
  int32_t index;
};

// Row position and index field must agree: the search returns the field, while FontValueKeyText
// uses the index as a row number. A new key therefore goes in at its sorted place, with the later
// rows, the enum and the count adjusted. Upper case sorts before lower case, so "availableCMaps"
// precedes "availablebitmapsizes".
constexpr KeyEntry FontValueKeyTable[kFontValueKeyCount] = {
    {"CMapFromFONDName", 0},        {"FONDPSName", 1},
    {"KOMCFMA", 2},                 {"KOMComponentDicts", 3},
    {"KOMEncodings", 4},            {"KOMMatrices", 5},
    {"KOMRLBL", 6},                 {"NumKOMComponents", 7},
    {"WasEmbedded", 8},             {"angleclass", 9},
    {"availableCMaps", 10},         {"availablebitmapsizes", 11},
    {"availablecmaps", 12},         {"boldTogglePSName", 13},
    {"charsetvariant", 14},         {"charstringnames", 15},
    {"cjkhasprophorizmetrics", 16}, {"codepages", 17},
    {"defaultdesignvector", 18},    {"defaulttype1encoding", 19},
    {"designaxes", 20},             {"designaxeslimits", 21},
    {"embox", 22},                  {"familyname", 23},
    {"familynameNative", 24},       {"fauxbasefont", 25},
    {"fauxinfo", 26},               {"fontbbox", 27},
    {"fontiscff", 28},              {"fontname", 29},
    {"fonttype", 30},               {"fullname", 31},
    {"fullnameNative", 32},         {"fullpath", 33},
    {"hasWidthsOnly", 34},          {"hasoutlines", 35},
    {"hasproproman", 36},           {"haspropvertmetrics", 37},
    {"horizontalmetrics", 38},      {"icfbox", 39},
    {"ideoUnderline", 40},          {"installedmminstancenames", 41},
    {"installedmminstances", 42},   {"italicTogglePSName", 43},
    {"italicangle", 44},            {"notdefglyphid", 45},
    {"numdesignaxes", 46},          {"numglyphs", 47},
    {"ordering", 48},               {"platformtype1encoding", 49},
    {"protection", 50},             {"registry", 51},
    {"stylebits", 52},              {"stylename", 53},
    {"stylenameNative", 54},        {"supplement", 55},
    {"syntheticstyle", 56},         {"technology", 57},
    {"underlineposition", 58},      {"unitsPerEm", 59},
    {"usesstandardencoding", 60},   {"version", 61},
    {"weightclass", 62},            {"widthclass", 63},
    {"winlogfont", 64},             {"writingscript", 65},
};

// Bytes are compared as unsigned, so a byte of 0x80 or more sorts after ASCII even where char is
// signed.
int CompareBytes(const char* a, const char* b) noexcept {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  // Testing one string for its end is enough: if the other ends first, the bytes differ and the
  // loop stops. A prefix sorts first, as "fullname" does before "fullnameNative".
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

}  // namespace

// The count doubles as the not-found answer and equals kOtherKey.
int32_t FontValueKeyIndex(const char* key) noexcept {
  if (key == nullptr) return kFontValueKeyCount;
  int32_t low = 0, high = kFontValueKeyCount - 1;
  // For "angleclass" the middle rows are 32, 15, 7, 11 and then 9, where the text matches. An
  // unknown key ends the loop once low passes high.
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const int order = CompareBytes(key, FontValueKeyTable[middle].text);
    if (order == 0) return FontValueKeyTable[middle].index;
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return kFontValueKeyCount;
}

const char* FontValueKeyText(int32_t index) noexcept {
  return index >= 0 && index < kFontValueKeyCount ? FontValueKeyTable[index].text : nullptr;
}

}  // namespace tl_classic
