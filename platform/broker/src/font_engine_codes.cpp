// Character codes of the predefined encodings to glyph ids (the kinds are described in
// platform/broker/tl_stand_in.h).
#include <cstring>

#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Windows code page 1252 at 0x80 to 0x9F; 0 where the code page leaves a code undefined.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The order is the precedence: DecodeCodes uses the first of these that the face has.
constexpr FT_Encoding kTwoByteCharmaps[] = {FT_ENCODING_SJIS, FT_ENCODING_PRC, FT_ENCODING_BIG5,
                                            FT_ENCODING_WANSUNG, FT_ENCODING_JOHAB};

FT_CharMap FindCharmap(FT_Face face, FT_Encoding encoding) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->encoding == encoding) return face->charmaps[i];
  return nullptr;
}

// The glyph of code in charmap (the face's current one when charmap is null).
uint32_t GlyphOf(FT_Face face, FT_CharMap charmap, uint32_t code) {
  // Code 0 maps to glyph 0 without a lookup, whatever the charmap says.
  if (code == 0) return 0;
  FT_CharMap previous = face->charmap;
  // FT_Get_Char_Index reads the face's current charmap, so the wanted one is selected for the
  // lookup and the earlier one put back, leaving the face as other users of it expect.
  if (charmap && charmap != previous) FT_Set_Charmap(face, charmap);
  uint32_t id = FT_Get_Char_Index(face, code);
  if (charmap && charmap != previous && previous) FT_Set_Charmap(face, previous);
  return id;
}

template <typename T>
T Load(const uint8_t* p) {
  // Codes may start at any byte address, so the value is copied and not read through a cast
  // pointer. It comes out in the host's byte order.
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

}  // namespace

// Must stay in step with the cases in DecodeCodes, which turns a kind it does not know into one
// glyph 0 per byte. GetCharacterBoundaries asks here first.
bool KnownKind(int32_t kind) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 8: case 9: case 12: case 13:
      return true;
    default:
      return false;
  }
}

// Each pass adds one glyph with its byte offset and length, and the lengths add up to codeBytes
// without gaps. Bad or cut-off codes become glyph 0 and are not dropped.
std::vector<Glyph> DecodeCodes(FT_Face face, int32_t kind, const uint8_t* codes,
                               uint32_t codeBytes) {
  std::vector<Glyph> glyphs;
  FT_CharMap twoByte = nullptr;
  if (kind == 2 || kind == 3)
    for (FT_Encoding e : kTwoByteCharmaps)
      if ((twoByte = FindCharmap(face, e)) != nullptr) break;
  FT_CharMap unicode = FindCharmap(face, FT_ENCODING_UNICODE);
  const uint32_t glyphCount = static_cast<uint32_t>(face->num_glyphs);
  uint32_t at = 0;
  while (at < codeBytes) {
    const uint8_t* p = codes + at;
    const uint32_t left = codeBytes - at;
    uint32_t length = 1;
    uint32_t id = 0;
    switch (kind) {
      case 0:
        id = GlyphOf(face, unicode, p[0]);
        break;
      case 2:
      case 3:
        if (twoByte && p[0] >= 0x81) {
          length = 2;
          // A first byte with nothing after it keeps glyph 0. With both bytes present, 0x83 0x41
          // is looked up as 0x8341.
          if (left >= 2) id = GlyphOf(face, twoByte, (uint32_t{p[0]} << 8) | p[1]);
        } else if (p[0] >= 0x80 && p[0] < 0xA0 && !twoByte) {
          // Unicode has control characters at 0x80 to 0x9F, so these bytes go through the table:
          // 0x80 is looked up as 0x20AC, and 0x81, which is undefined, gives glyph 0.
          id = kCp1252High[p[0] - 0x80] ? GlyphOf(face, unicode, kCp1252High[p[0] - 0x80]) : 0;
        } else {
          id = GlyphOf(face, twoByte ? twoByte : unicode, p[0]);
        }
        break;
      case 1:
      case 9: {
        auto unit = [&](uint32_t offset) -> uint32_t {
          return Load<char16_t>(p + offset);
        };
        length = 2;
        // This break leaves the switch and not the loop, so a lone last byte is still recorded as
        // glyph 0.
        if (left < 2) break;
        uint32_t u = unit(0);
        // Joins a surrogate pair: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An
        // unpaired surrogate is looked up as it stands and takes two bytes.
        if (IsHighSurrogate(u) && left >= 4 && IsLowSurrogate(unit(2))) {
          u = 0x10000 + ((u - 0xD800) << 10) + (unit(2) - 0xDC00);
          length = 4;
        }
        id = GlyphOf(face, unicode, u);
        break;
      }
      case 8:
        length = 4;
        if (left >= 4) id = GlyphOf(face, unicode, Load<uint32_t>(p));
        break;
      // Kinds 12 and 13 carry glyph ids already, so no charmap is consulted and only the range
      // test below applies.
      case 12:
        length = 2;
        if (left >= 2) id = Load<uint16_t>(p);
        break;
      case 13:
        length = 4;
        if (left >= 4) id = Load<uint32_t>(p);
        break;
      default:
        break;
    }
    if (id >= glyphCount) id = 0;
    // Trims a cut-off last code to the bytes that exist, so at ends exactly on codeBytes.
    if (length > left) length = left;
    glyphs.push_back(Glyph{id, at, length});
    at += length;
  }
  return glyphs;
}

}  // namespace miv_broker::font_engine
