/*
 * Turns what the engine reports about a font, its box and its UTF-16 names, into the numbers and
 * bounded byte strings the composer works with. A name goes from a reader callback into a 256-unit
 * buffer, is translated to multibyte text and is then copied to the caller. A filled record owns
 * one font reference, which ReleaseComposerFont gives back.
 */
#include "fonts/composer/composer_font.h"

#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_refs.h"
#include "fonts/classic/font_text.h"
#include "fonts/client/tl_procs_access.h"
#include "platform/tessary/mod_q.h"

namespace composer {
namespace {

constexpr int32_t kNameUnits = 256;
constexpr int32_t kNameBytes = 256;  // 255 and the terminator

// Translates text into the translator's encoding; the bytes, or empty when it yields none.
std::string Translate(const tl_classic::TLTranslatorRef& translator, int32_t source_kind, const char16_t* text,
                      size_t units, TLWord options) {
  if (!translator) return {};
  auto p = tl_client::RequireProc<TLTranslatorTranslateEncodingProc>(gTLTranslatorInterfaceTable,
                                                                      TLTranslatorInterfaceSel::TranslateEncoding);
  tl_classic::TLEncodingRef source = tl_classic::TLEncodingRef::FromPreDefEncoding(source_kind);
  // Four bytes per UTF-16 unit plus four spare, so 10 units get 44 bytes. The engine takes the
  // source length in bytes, hence units * 2 below.
  std::string out(units * 4 + 4, '\0');
  int32_t ok = 0;
  uint32_t consumed = 0, length = 0;
  tl_client::Check(p(translator.Get(), &ok, source.Get(), text, static_cast<TLWord>(units * 2), &consumed, out.data(),
                     out.size(), &length, options));
  if (!ok || length > out.size()) return {};
  out.resize(length);
  return out;
}

}  // namespace

// A box of {-0.25, -0.75, 1.25, 0.25} gives ascent 0.75, descent 0.25 and width 1.5. An ascent or
// descent out of range falls back to its default instead of being clamped, so y1 = 0.75 gives
// descent 0.2.
void SetComposerFontBox(ComposerFont* record, const float box[4]) {
  record->x0 = box[0];
  record->y0 = box[1];
  record->x1 = box[2];
  record->y1 = box[3];
  record->ascent = -record->y0;
  if (record->ascent <= 0 || record->ascent > 1) record->ascent = 1.0;
  record->descent = record->y1;
  if (record->descent <= 0 || record->descent > 0.5) record->descent = 0.2;
  record->width = record->x1 - record->x0;
  if (record->width <= 0) record->width = 1.0;
  else if (record->width > 3) record->width = 3.0;
}

void ReleaseComposerFont(ComposerFont* record) noexcept {
  if (!record || !record->font) return;
  // The unnamed holder is destroyed at the end of this statement. Clearing the handle afterwards
  // makes a second call do nothing.
  tl_classic::TLObjectRef::Adopt(record->font);  // the holder gives the record's reference back
  record->font = nullptr;
}

std::string UnicodeNameToMultiByte(const tl_classic::TLFontDictRef& font, const char16_t* name) {
  size_t units = 0;
  bool ascii = true;
  for (; name[units] != 0; ++units) ascii = ascii && name[units] <= 0x7F;
  if (ascii) return std::string(name, name + units);
  // An empty result or an exception in this branch leads on to the script encoding; an exception
  // from that last attempt reaches the caller.
  if (!tl_classic::HasNoRomanCodePage(font)) {
    try {
      const int32_t code_page = tl_classic::FontDefaultCodePage(font);
      std::string text = Translate(
          tl_classic::TLTranslatorRef::New(tl_classic::TLEncodingRef::FromCodePage(code_page), tl_classic::TLFontDictRef()),
          13, name, units, 0x41);
      if (!text.empty()) return text;
    } catch (...) {
      // The font's own script encoding is tried next.
    }
  }
  return Translate(tl_classic::TLTranslatorRef::New(tl_classic::TLEncodingRef::FromPreDefEncoding(3), font), 9, name,
                   units, 1);
}

void AcquireNameString(const tl_classic::TLFontDictRef& font, NameReader reader, char* destination) {
  char16_t buffer[kNameUnits] = {};
  int32_t length = kNameUnits;
  const bool read = reader(font, buffer, &length, 1);
  // The terminator goes at the reported length, which must leave room for it in the buffer.
  const bool fits = length >= 0 && length < kNameUnits;
  // Length 255 is the longest accepted, since 256 would put the terminator past the buffer.
  if (!read || !fits) Q_ReportFailedVerification(0, 51, 0, "Unable to acquire name");
  buffer[fits ? length : 0] = 0;
  const std::string text = UnicodeNameToMultiByte(font, buffer);
  Q_CopyString(text.c_str(), kNameBytes, destination);
}

bool ReadFamilyName(const tl_classic::TLFontDictRef& font, char16_t* buffer, int32_t* length, uint8_t selector) {
  return ::TLFontDictRef{{font.Get()}}.GetFamilyName(buffer, length, selector);
}

bool ReadStyleName(const tl_classic::TLFontDictRef& font, char16_t* buffer, int32_t* length, uint8_t selector) {
  return ::TLFontDictRef{{font.Get()}}.GetStyleName(buffer, length, selector);
}

}  // namespace composer
