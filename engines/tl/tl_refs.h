// One-word holders of font engine objects and the operations of each. The holders add and drop
// no references themselves; a handle a factory returns belongs to the caller.
#pragma once

#include "engines/core/miv_string.h"
#include "platform/broker/tl_procs.h"

struct TLObjectRef {
  MIVContainerHandle handle = nullptr;
};

struct TLSharedBufferRef {
  MIVSharedBufferHandle handle = nullptr;
};

struct TLComponentFontsRef : TLObjectRef {
  void Add(const TLObjectRef& font, const float* matrix, const TLObjectRef& encoding) const;
};

struct TLFontDictRef : TLObjectRef {
  // Each returns the engine's found flag; the buffer is passed on as it is.
  bool GetFamilyName(char16_t* buffer, int32_t* length, uint8_t selector) const;
  bool GetStyleName(char16_t* buffer, int32_t* length, uint8_t selector) const;
  bool GetFullName(char16_t* buffer, int32_t* length, uint8_t selector) const;
  bool GetPlatformMenuName(char16_t* buffer, int32_t* length, TLWord w3, TLWord w4) const;
  bool GetNthInstalledMMInstanceName(TLWord index, char16_t* buffer, int32_t* length) const;
  void StreamForPDF(const TLObjectRef& stream, TLWord w2, TLWord w3, TLWord w4, TLWord w5,
                    TLWord w6, TLWord w7) const;
};

struct TLEncodingRef : TLObjectRef {
  bool GetCharacterBoundaries(const TLObjectRef& font, TLWord w2, TLWord w3, TLWord w4, TLWord w5,
                              TLWord w6) const;
};

struct TLFontSetRef : TLObjectRef {
  void AddFont(const TLObjectRef& font, uint8_t flag) const;
  void AddCMap(const TLObjectRef& cmap) const;
  void RemoveFont(const TLObjectRef& font) const;
  int32_t GetNumAvailableCMaps(const TLObjectRef& font) const;
  // The font comes back without a reference of its own; name receives the matched name.
  TLObjectRef* FindFontSimple(TLObjectRef* result, TLWord w2, MIVString& name, TLWord w4,
                              TLWord w5, TLWord w6) const;
  TLObjectRef* FindFont(TLObjectRef* result, TLWord w2, TLWord w3, TLWord w4, TLWord w5,
                        TLWord w6, TLWord w7, TLWord w8, MIVString& name, TLWord w10,
                        TLWord w11) const;
  TLObjectRef* FindFontByID(TLObjectRef* result, const TLObjectRef& id) const;
  TLObjectRef* FindCMapFromFontName(TLObjectRef* result, TLWord fontName) const;
  TLObjectRef* FindCMap(TLObjectRef* result, TLWord cmapName) const;
  TLObjectRef* GetNthAvailableCMap(TLObjectRef* result, const TLObjectRef& font,
                                   TLWord index) const;
  int32_t* MemberTest(int32_t* result, const TLObjectRef& font) const;
};

struct TLFamilyRef : TLObjectRef {
  // Font n with a reference of its own; empty when the engine has none or AddRef refuses it.
  TLObjectRef* GetNthFont(TLObjectRef* result, TLWord n) const;
};
