// One-word holders of font engine objects for the classic calls. Each owns one reference of its
// own on the handle it holds (null when AddRef refuses) and releases it when it goes, also when
// an exception passes. Members call one engine proc each on the held handle and throw the
// proc's error.
#pragma once

#include <cstdint>

#include "engines/core/miv_string.h"
#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/tl_instance_procs.h"

namespace tl_classic {

class TLObjectRef {
 public:
  TLObjectRef() noexcept = default;
  // Takes a reference of its own on handle.
  explicit TLObjectRef(MIVContainerHandle handle) noexcept;
  // Takes handle over without a reference: for a handle a New or Get proc handed out with one.
  static TLObjectRef Adopt(MIVContainerHandle handle) noexcept;
  TLObjectRef(const TLObjectRef& other) noexcept;
  TLObjectRef(TLObjectRef&& other) noexcept;
  // The new handle gets its reference before the old one is released, so assigning a holder
  // to itself keeps the handle.
  TLObjectRef& operator=(const TLObjectRef& other) noexcept;
  TLObjectRef& operator=(TLObjectRef&& other) noexcept;
  ~TLObjectRef();

  MIVContainerHandle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }
  // Hands the reference to the caller.
  MIVContainerHandle Detach() noexcept;
  // Releases the held reference (if any) and takes over handle without a new one.
  void Reset(MIVContainerHandle adopted = nullptr) noexcept;

 protected:
  MIVContainerHandle handle_ = nullptr;
};

// A holder of kind T adopting handle.
template <typename T>
T AdoptAs(MIVContainerHandle handle) noexcept {
  T holder;
  holder.Reset(handle);
  return holder;
}

class TLFontDictRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  int32_t GetFontTechnology() const;
  int32_t GetWritingScript() const;
  int32_t GetNumCodePages() const;
  void GetNthCodePage(int32_t index, TLCodePageRecord* record) const;
  // The font's bounding box {x0, y0, x1, y1} in ems.
  void GetFontBBox(float box[4]) const;
  // The font's PostScript name (empty when it has none).
  MIVString GetFontName() const;
};

class TLCMapRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  // The CMap's name (empty when it has none).
  MIVString GetName() const;
};

class TLEncodingRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  TLEncodingRef(MIVContainerHandle handle, bool adopt) noexcept;
  // A new encoding of a Windows code page; empty when the engine gives none.
  static TLEncodingRef FromCodePage(int32_t codePage);
  static TLEncodingRef FromPreDefEncoding(int32_t kind);
  // The predefined kind, TL_NOT_PREDEFINED for others.
  int32_t GetWhichPreDefined() const;
  int32_t GetCodePage() const;
  bool UseGlyphNamesWithTrueType() const;
  bool UseCMapWithTrueType() const;
  // The glyph name of code; empty when it has none.
  MIVString GetNthName(int32_t code) const;
  // The CMap the encoding uses (adopted), empty when none.
  TLCMapRef GetCMap() const;
  // The four sfnt words of the encoding.
  void GetSFNTEncoding(int32_t words[4]) const;
};

class TLTranslatorRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  TLTranslatorRef(MIVContainerHandle handle, bool adopt) noexcept;
  // A translator between encoding and font (either may be empty).
  static TLTranslatorRef New(const TLEncodingRef& encoding, const TLFontDictRef& font);
  // The translator's encoding with a reference of its own.
  TLEncodingRef GetEncoding() const;
};

// Holders of the other engine objects the classic calls keep alive for their duration.
class TLFontSetRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  static TLFontSetRef New(uint8_t flag);
  // The CMap of that name (adopted), empty when the set has none.
  TLCMapRef FindCMap(const char* name) const;
  // The font name finds under the name kind, without a reference (the set keeps it), or 0;
  // matched receives the matched name (platform/broker/tl_font_set_procs.h).
  MIVContainerHandle FindFontSimple(const char* name, MIVString& matched, float* designVector,
                                    int32_t* axisCount, TLWord kind) const;
  MIVContainerHandle FindFont(const char* name, int32_t script, const int32_t* kinds,
                              int32_t kindCount, const TLWord* values, int32_t valueCount,
                              int32_t* exact, MIVString& matched, float* designVector,
                              int32_t* axisCount) const;
  // The PostScript name behind a menu name (empty when none).
  MIVString FindPSNamePlat(const char* menuName, TLWord nameLength, TLWord platform,
                           TLWord weight, TLWord italic, TLWord w6, TLWord w7, TLWord w8) const;
};
class TLFamilyRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  int32_t GetNumFonts() const;
  // Font index with a reference of the holder's own (the family keeps the font too).
  TLFontDictRef GetNthFont(int32_t index) const;
};
class TLFamilyListRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  // The families of set, grouped by family name (0) or native family name (1).
  static TLFamilyListRef New(const TLFontSetRef& set, uint32_t grouping);
  int32_t GetNumFamilies() const;
  TLFamilyRef GetNthFamily(int32_t index) const;
};
// The eleven words of a feature request, in the order the engine takes them.
struct FeatureRequestWords {
  TLWord mode, featureCount, tag;
  const uint32_t* ranges;
  const uint32_t* tags;
  TLWord script;
  const char* language;
  TLMarkGlyphClassProc markClass;
  TLMarkGlyphClassFromProc markFrom;
  TLWord reserved;
  void* classRecord;
};

class TLFontInstanceRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  // The glyph of GetGlyphIDProcV2 (instance, glyph, a, b, c, d), the glyph word primed with d.
  uint32_t GetGlyphID(TLWord a, TLWord b, int32_t* c, TLWord d) const;
  // The engine's found flag of ApplyFeaturesProcV2 over the run glyphs (*count glyphs, room
  // for *capacity), the request, and the two further words.
  bool ApplyFeatures(TLFeatureGlyph* glyphs, uint32_t* count, uint32_t* capacity,
                     const FeatureRequestWords& request, float* endDelta, TLWord last) const;
  // The instance's font, held with a reference of its own.
  TLFontDictRef GetFont() const;
};
class TLFontValuesRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
  // The font name new fonts made with these values take.
  void SetFontName(const char* name) const;
};
class TLGlyphAccessRef : public TLObjectRef {
 public:
  using TLObjectRef::TLObjectRef;
};

// The ok flag of TLUniSupportConvertUTFProc after the nine words of its arguments.
bool ConvertUTFChecked(TLWord from, TLWord to, TLWord sourceLength, uint32_t* consumed,
                       const void* source, void* destination, TLWord capacity,
                       uint32_t* produced, TLWord mode);
int32_t TLGetUniSupportVersion();

}  // namespace tl_classic
