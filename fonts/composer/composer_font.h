// The composer's font record, its metrics from the engine's font box, and font names as
// multibyte text.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/classic/tl_object_ref.h"

namespace composer {

constexpr uint32_t kComposerFontTag = 0xADEAFBEE;

struct ComposerFont {
  uint32_t tag = 0;                  // kComposerFontTag once filled
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the font's bounding box, ems, y down
  double ascent = 0, descent = 0, width = 0;
  MIVContainerHandle font = nullptr;  // with a reference of the record's own; null when none
};

// Box and metrics from the engine's font box {x0, y0, x1, y1}: ascent -y0 (1.0 when not above 0
// or above 1), descent y1 (0.2 when not above 0 or above 0.5), width x1 - x0 (1.0 when not
// above 0, 3.0 when above 3).
void SetComposerFontBox(ComposerFont* record, const float box[4]);

// Releases the record's font (when it has one) and clears the handle.
void ReleaseComposerFont(ComposerFont* record) noexcept;

// A UTF-16 font name as multibyte text: plain ASCII byte for byte; otherwise through the font's
// code page (for a font that is not Roman-only), else through the font's own script encoding.
// Empty when no translation yields text.
std::string UnicodeNameToMultiByte(const tl_classic::TLFontDictRef& font, const char16_t* name);

// A name getter of the font: fills buffer (256 units), *length in/out, selector; the found flag.
using NameReader = bool (*)(const tl_classic::TLFontDictRef& font, char16_t* buffer, int32_t* length,
                            uint8_t selector);
// Reads a name of font through reader into destination (255 bytes and the terminator). A read
// that fails, or reports a length the buffer cannot hold, is reported ("Unable to acquire name")
// and gives the empty name.
void AcquireNameString(const tl_classic::TLFontDictRef& font, NameReader reader, char* destination);

// The font's family and style names, as readers for AcquireNameString.
bool ReadFamilyName(const tl_classic::TLFontDictRef& font, char16_t* buffer, int32_t* length, uint8_t selector);
bool ReadStyleName(const tl_classic::TLFontDictRef& font, char16_t* buffer, int32_t* length, uint8_t selector);

}  // namespace composer
