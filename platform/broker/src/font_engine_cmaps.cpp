// The stand-in font engine's CMap names, encodings from cmap subtables and CMaps, encoding
// instances and glyph names (platform/broker/tl_encoding_procs.h).
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Takes ownership of e and sets its kind before wrapping it, so GetWhichPreDefined reports
// TL_NOT_PREDEFINED for every encoding built through here, and IconvNameOf goes by its codePage
// instead of its kind.
MIVErrorHandle NewEncoding(TLOut out, std::unique_ptr<Encoding> e) {
  e->kind = TL_NOT_PREDEFINED;
  return CreateBuiltInContainer(out, "TLEncodingClass", std::move(e));
}

// Keeps the low 32 bits as a signed number, so a word whose low half is 0xFFFFFFFF gives -1
// whatever the upper half holds.
int32_t Word32(TLWord w) { return static_cast<int32_t>(static_cast<intptr_t>(w)); }

// Makes an atom from the CMap's name on every call. A null handle is reported as an error, so
// success means a usable name.
MIVErrorHandle CMapGetName(TLObj cmap, MIVStringAtom* name) {
  CMap* c = Get<CMap>(cmap);
  if (c == nullptr || name == nullptr) return TLError("not a CMap", 3);
  *name = ToHandle(NewAtom(c->name.c_str()));
  return *name ? nullptr : CoreError(1);
}

// Stores the four words in order and checks them against no font. GetSFNTEncoding returns them in
// the same order.
MIVErrorHandle NewFromcmap(TLOut out, TLWord w1, TLWord w2, TLWord w3, TLWord w4) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  // *out is cleared before this test, so a caller that gets an error here finds null and not a
  // stale handle.
  if (MIVErrorHandle e = Armed("TLEncodingNewFromcmapProc")) return e;
  auto e = std::make_unique<Encoding>();
  const TLWord words[4] = {w1, w2, w3, w4};
  for (int i = 0; i < 4; ++i) e->sfnt[i] = Word32(words[i]);
  return NewEncoding(out, std::move(e));
}

MIVErrorHandle NewFromTLCMap(TLOut out, TLObj cmap) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLEncodingNewFromTLCMapProc")) return e;
  if (Get<CMap>(cmap) == nullptr) return TLError("not a CMap", 3);
  auto e = std::make_unique<Encoding>();
  // The handle is stored as it is, so the matching reference has to be added by hand. The type
  // check comes first because no reference may be taken on something that is not a CMap.
  e->cmap.handle = cmap;
  AddRefContainer(cmap);
  return NewEncoding(out, std::move(e));
}

// The CMap is optional: a zero word gives an encoding without one, while a nonzero word must
// resolve to a CMap. The unnamed words are accepted and ignored.
MIVErrorHandle NewEncodingInstance(TLOut out, TLWord cmap, TLWord cmapFlag, TLWord,
                                   TLWord namesFlag, TLWord w5, TLWord w6, TLWord w7, TLWord w8,
                                   TLWord) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLEncodingNewEncodingInstanceProc")) return e;
  auto c = reinterpret_cast<MIVContainerHandle>(cmap);
  if (c && Get<CMap>(c) == nullptr) return TLError("not a CMap", 3);
  auto e = std::make_unique<Encoding>();
  if (c) {
    e->cmap.handle = c;
    AddRefContainer(c);
  }
  // Any nonzero word counts as set, so a flag passed as 4 reads back from UseCMap as 1.
  e->useCMapWithTrueType = cmapFlag != 0;
  e->useGlyphNamesWithTrueType = namesFlag != 0;
  const TLWord words[4] = {w5, w6, w7, w8};
  for (int i = 0; i < 4; ++i) e->sfnt[i] = Word32(words[i]);
  return NewEncoding(out, std::move(e));
}

// The Unicode value of a single-byte code of the encoding, false when it defines none.
bool UnicodeOf(const Encoding& e, uint8_t code, uint32_t* value) {
  // Only encodings where one byte is a whole character qualify. In code pages 932, 936, 949, 950
  // and 65001 a byte may be just the start of a character, and the remaining kinds use codes of
  // two or four bytes.
  const bool singleByte = e.kind == 0 || e.kind == 2 || e.kind == 3 ||
                          (e.kind == TL_NOT_PREDEFINED && e.codePage != TL_NOT_PREDEFINED &&
                           e.codePage != 932 && e.codePage != 936 && e.codePage != 949 &&
                           e.codePage != 950 && e.codePage != 65001);
  const char* from = singleByte ? IconvNameOf(e) : nullptr;
  if (from == nullptr) return false;
  // Code 0 is answered without iconv. GetNthName turns the value 0 into .notdef.
  if (code == 0) {
    *value = 0;
    return true;
  }
  iconv_t cd = iconv_open("UTF-32LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in = static_cast<char>(code);
  // Room for two UTF-32 units, so that a byte converting to more than one character shows up in
  // the length test below instead of failing for lack of space.
  uint8_t outBytes[8];
  char* src = &in;
  size_t srcLeft = 1;
  char* dst = reinterpret_cast<char*>(outBytes);
  size_t dstLeft = sizeof outBytes;
  // Success needs exactly four bytes written: iconv can return without error and still have
  // produced nothing. For CP1252, byte 0x80 gives AC 20 00 00, which is 0x20AC.
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
                  dstLeft == sizeof outBytes - 4;
  iconv_close(cd);
  if (ok) std::memcpy(value, outBytes, 4);
  return ok;
}

// Builds the name from the character and not from the font: in CP1252, code 0x41 gives uni0041 and
// 0x80 gives uni20AC. A code without a value leaves *name null and is no error.
MIVErrorHandle GetNthName(TLObj encoding, TLWord code, MIVStringAtom* name) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || name == nullptr) return TLError("not an encoding", 3);
  *name = nullptr;
  uint32_t value = 0;
  // The range test must come before the cast, which would wrap 256 to 0 and name it .notdef.
  if (code > 255 || !UnicodeOf(*e, static_cast<uint8_t>(code), &value)) return nullptr;
  char text[16];
  if (value == 0)
    std::snprintf(text, sizeof text, ".notdef");
  else
    std::snprintf(text, sizeof text, "uni%04X", static_cast<unsigned>(value));
  *name = ToHandle(NewAtom(text));
  return *name ? nullptr : CoreError(1);
}

MIVErrorHandle UseGlyphNames(TLObj encoding, int32_t* flag) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || flag == nullptr) return TLError("not an encoding", 3);
  *flag = e->useGlyphNamesWithTrueType;
  return nullptr;
}

MIVErrorHandle UseCMap(TLObj encoding, int32_t* flag) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || flag == nullptr) return TLError("not an encoding", 3);
  *flag = e->useCMapWithTrueType;
  return nullptr;
}

// All four addresses are checked before the first is written, so a failing call changes none of
// them.
MIVErrorHandle GetSFNTEncoding(TLObj encoding, int32_t* w1, int32_t* w2, int32_t* w3,
                               int32_t* w4) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || !w1 || !w2 || !w3 || !w4) return TLError("not an encoding", 3);
  *w1 = e->sfnt[0];
  *w2 = e->sfnt[1];
  *w3 = e->sfnt[2];
  *w4 = e->sfnt[3];
  return nullptr;
}

// Adds a reference on behalf of the caller, who has to release it. An encoding without a CMap
// gives null and no error.
MIVErrorHandle GetCMap(TLObj encoding, TLOut cmap) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || cmap == nullptr) return TLError("not an encoding", 3);
  *cmap = e->cmap.handle;
  if (*cmap) AddRefContainer(*cmap);
  return nullptr;
}

}  // namespace

// The form names given here for the creating functions are the same strings those functions pass
// to Armed, so the two must change together.
void RegisterCMaps() {
  Register("TLCMapInterface", "GetName", "TLCMapGetNameProc", P(&CMapGetName));
  const char* en = "TLEncodingInterface";
  Register(en, "NewFromcmap", "TLEncodingNewFromcmapProc", P(&NewFromcmap));
  Register(en, "NewFromTLCMap", "TLEncodingNewFromTLCMapProc", P(&NewFromTLCMap));
  Register(en, "NewEncodingInstance", "TLEncodingNewEncodingInstanceProc",
           P(&NewEncodingInstance));
  Register(en, "GetNthName", "TLEncodingGetNthNameProc", P(&GetNthName));
  Register(en, "UseGlyphNamesWithTrueType", "TLEncodingUseGlyphNamesWithTrueTypeProc",
           P(&UseGlyphNames));
  Register(en, "UseCMapWithTrueType", "TLEncodingUseCMapWithTrueTypeProc", P(&UseCMap));
  Register(en, "GetSFNTEncoding", "TLEncodingGetSFNTEncodingProc", P(&GetSFNTEncoding));
  Register(en, "GetCMap", "TLEncodingGetCMapProc", P(&GetCMap));
}

}  // namespace miv_broker::font_engine
