// 16-bit font names handed to callers as 8-bit text: plain ASCII as it is, other text through
// the font's Windows code page; the code-page queries of a font; a list of widened names.
#pragma once

#include <cstdint>

#include "fonts/classic/tl_object_ref.h"

namespace tl_classic {

// The code page of the first code-page record flagged as the default (flag bit 2); 1252 when
// none is or the font has none. Throws what the engine throws.
int32_t FontDefaultCodePage(const TLFontDictRef& font);
// True for a Roman-script font (script 0) without code page 1252 or -10000, or without code
// pages at all. Throws what the engine throws.
bool HasNoRomanCodePage(const TLFontDictRef& font);

// text (length characters) as 8-bit text into output of *size bytes, with a NUL when
// terminate is set. Output null: *size gets the bytes needed. *size too small: *size gets the
// bytes needed and the result is 0 (nothing written). Otherwise *size gets the bytes written
// (with the NUL). 0 also when the text cannot be narrowed for this font.
int32_t NarrowFontText(char* output, int32_t* size, const TLFontDictRef& font,
                       const char16_t* text, int32_t length, bool terminate) noexcept;

// The name keys a font's name value is read for: "familyname", "familynameNative", "fullname",
// "fullnameNative", "stylename", "stylenameNative", "fullpath".
enum class FontNameKey : int32_t {
  kFamilyName, kFamilyNameNative, kFullName, kFullNameNative, kStyleName, kStyleNameNative,
  kFullPath,
};
// The font's name (or path pathIndex) as NarrowFontText gives it; 0 when the engine has none or
// it cannot be narrowed. A name the engine first refuses with a length below 256 makes the
// buffer resize throw "cannot resize holder to be smaller" (the calling classic call catches).
int32_t GetFontNameValue(FontNameKey key, int32_t pathIndex, const TLFontDictRef& font,
                         char* output, int32_t* size, bool terminate);

// Names the classic calls collect: up to capacity entries {value, 260-character UTF-16 buffer}.
struct TLNameEntry {
  uintptr_t value;
  char16_t* name;  // 260 characters in broker memory, NUL-terminated
};
// A record whose word 0 is the value and word 2 the 8-bit (UTF-8) text of a name.
struct TLNameSource {
  uintptr_t value;
  uintptr_t unused;
  const char* text;
};
class TLNameList {
 public:
  static constexpr int32_t kNameCharacters = 260;
  explicit TLNameList(int32_t capacity);  // std::bad_alloc when there is no memory
  TLNameList(const TLNameList&) = delete;
  TLNameList& operator=(const TLNameList&) = delete;
  ~TLNameList();
  // 1 when the name was added; 0 when the list is full or the text cannot be widened (or is
  // longer than 259 characters).
  int32_t Append(const TLNameSource& source) noexcept;
  int32_t Count() const noexcept { return used_; }
  const TLNameEntry& operator[](int32_t i) const noexcept { return entries_[i]; }

 private:
  int32_t capacity_;
  TLNameEntry* entries_;
  int32_t used_ = 0;
};

}  // namespace tl_classic
