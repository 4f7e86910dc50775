// The stand-in font engine's names and paths of fonts, from FreeType
// (platform/broker/tl_encoding_procs.h).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/tl_stand_in_encodings.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Kept apart from the text so that an empty name can be an override too.
bool gNameOverridden = false;
std::u16string gNameOverride;

// Latin-1 or ASCII text from FreeType widened unit by unit; UTF-8 is decoded where it is valid.
std::u16string Widen(const char* text) {
  std::u16string out;
  if (text == nullptr) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // Only two-byte sequences are decoded: C3 A9 becomes 00E9. Other bytes are widened singly. The
    // closing zero fails the continuation test, so the step of 2 cannot jump over the end.
    if (p[0] >= 0xC2 && p[0] < 0xE0 && (p[1] & 0xC0) == 0x80) {
      out.push_back(static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
      p += 2;
    } else {
      out.push_back(*p++);
    }
  }
  return out;
}

enum class Which { Family, Style, Full };

MIVErrorHandle Answer(const std::u16string& name, int32_t* found, char16_t* buffer,
                      int32_t* length) {
  // length carries the buffer's room in and the name's size out, so the room must be read before
  // it is overwritten.
  const int32_t room = *length;
  *length = static_cast<int32_t>(name.size());
  *found = 0;
  // A short or null buffer is no error: room 5 for a 12-unit name gives found 0 and length 12, and
  // the caller can retry with enough room.
  if (room < 0 || name.size() > static_cast<size_t>(room) || (buffer == nullptr && !name.empty()))
    return nullptr;
  // No terminator is written; the caller relies on length.
  name.copy(buffer, name.size());
  *found = 1;
  return nullptr;
}

template <Which W>
MIVErrorHandle GetName(TLObj font, int32_t* found, char16_t* buffer, int32_t* length, uint8_t) {
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || found == nullptr || length == nullptr) return TLError("Bad font", 3);
  std::u16string name;
  // The override stands in for family, style and full name of every font, though the font handle
  // must still be valid. Paths are not affected.
  if (gNameOverridden) {
    name = gNameOverride;
  } else {
    std::u16string family = Widen(dict->face->family_name);
    std::u16string style = Widen(dict->face->style_name);
    // A name FreeType lacks is widened to empty text, and the joining space of the full name
    // remains.
    name = W == Which::Family ? family : W == Which::Style ? style : family + u" " + style;
  }
  return Answer(name, found, buffer, length);
}

MIVErrorHandle GetNthPath(TLObj font, int32_t* found, TLWord index, char16_t* buffer,
                          int32_t* length) {
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || found == nullptr || length == nullptr) return TLError("Bad font", 3);
  // A font has at most one path, at index 0. Length 0 here differs from the needed size reported
  // for a short buffer.
  if (index != 0 || dict->path.empty()) {
    *found = 0;
    *length = 0;
    return nullptr;
  }
  return Answer(Widen(dict->path.c_str()), found, buffer, length);
}

}  // namespace

void RegisterNames() {
  const char* fd = "TLFontDictInterface";
  Register(fd, "GetFamilyName", "TLFontDictGetFamilyNameProc", P(&GetName<Which::Family>));
  Register(fd, "GetStyleName", "TLFontDictGetStyleNameProc", P(&GetName<Which::Style>));
  Register(fd, "GetFullName", "TLFontDictGetFullNameProc", P(&GetName<Which::Full>));
  Register(fd, "GetNthPath", "TLFontDictGetNthPathProc", P(&GetNthPath));
}

}  // namespace miv_broker::font_engine

extern "C" void TLStandInTestOverrideFontName(const char16_t* name, int32_t length) {
  using namespace miv_broker::font_engine;
  // A null name or negative length switches the override off; length 0 with a non-null name
  // overrides with empty text.
  gNameOverridden = length >= 0 && name != nullptr;
  gNameOverride = gNameOverridden ? std::u16string(name, static_cast<size_t>(length)) : u"";
}
