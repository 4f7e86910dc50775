/*
 * Owns engine object handles by reference count and wraps engine procs as typed methods that throw
 * on error. The base holder keeps one reference per non-null handle: building from a handle adds
 * one, adopting takes over the caller's, and the destructor gives it back. Apart from the two
 * encoding factories, the engine methods share one path: RequireProc finds the proc by table and
 * selector, the proc fills a local or the caller's buffer, and Check throws before a result is
 * returned. What needs care is whether a handle coming out of the engine is adopted or gets an
 * extra reference, since a mismatch leaks the object or releases it too early.
 */
#include "fonts/classic/tl_object_ref.h"

#include <utility>

#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_factories.h"
#include "fonts/client/tl_holders.h"
#include "fonts/client/tl_procs_access.h"
#include "platform/broker/tl_download_procs.h"
#include "platform/broker/tl_font_value_procs.h"

namespace tl_classic {

using tl_client::Check;
using tl_client::RequireProc;
using tl_client::TLAddRef;
using tl_client::TLRelease;

// The holder takes a reference of its own; the caller's reference stays the caller's to release.
TLObjectRef::TLObjectRef(MIVContainerHandle handle) noexcept : handle_(TLAddRef(handle)) {}

// Starts from an empty holder and stores the handle without adding a reference. The caller must
// own the reference it passes in, because the destructor will release it.
TLObjectRef TLObjectRef::Adopt(MIVContainerHandle handle) noexcept {
  TLObjectRef holder;
  holder.handle_ = handle;
  return holder;
}

TLObjectRef::TLObjectRef(const TLObjectRef& other) noexcept : handle_(TLAddRef(other.handle_)) {}

// The reference moves across with the count unchanged, and the source is left null.
TLObjectRef::TLObjectRef(TLObjectRef&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

// The new reference is taken before the old one is released. On self-assignment the count goes
// from 1 to 2 and back to 1; releasing first would drop it to 0 and destroy the object still in
// use.
TLObjectRef& TLObjectRef::operator=(const TLObjectRef& other) noexcept {
  MIVContainerHandle next = TLAddRef(other.handle_);
  MIVContainerHandle old = std::exchange(handle_, next);
  TLRelease(old);
  return *this;
}

// The source is emptied before Reset releases the object held so far, so exactly one holder owns
// the moved reference at the end.
TLObjectRef& TLObjectRef::operator=(TLObjectRef&& other) noexcept {
  if (this != &other) Reset(std::exchange(other.handle_, nullptr));
  return *this;
}

// A holder that was moved from or detached arrives here with null.
TLObjectRef::~TLObjectRef() { TLRelease(handle_); }

// Gives up ownership without releasing: the caller now has the reference and must release it or
// adopt it elsewhere.
MIVContainerHandle TLObjectRef::Detach() noexcept { return std::exchange(handle_, nullptr); }

// Takes over the reference passed in and adds none. The new handle is stored before the old one is
// released, so the holder already shows its new state while the release runs. Passing the holder's
// own Get() would give away its reference while keeping the handle.
void TLObjectRef::Reset(MIVContainerHandle adopted) noexcept {
  TLRelease(std::exchange(handle_, adopted));
}

int32_t TLFontDictRef::GetFontTechnology() const {
  auto p = RequireProc<TLFontDictGetFontTechnologyProc>(gTLFontDictInterfaceTable,
                                                         TLFontDictInterfaceSel::GetFontTechnology);
  int32_t technology = 0;
  Check(p(handle_, &technology));
  return technology;
}

// The engine writes straight into the caller's array, which must have room for four floats.
void TLFontDictRef::GetFontBBox(float box[4]) const {
  auto p = RequireProc<TLFontDictGetBoxProc>(gTLFontDictInterfaceTable,
                                             TLFontDictInterfaceSel::GetFontBBox);
  Check(p(handle_, box));
}

// Check runs before the string is built, so a failed call never wraps an atom.
MIVString TLFontDictRef::GetFontName() const {
  auto p = RequireProc<TLFontDictGetAtomProc>(gTLFontDictInterfaceTable,
                                              TLFontDictInterfaceSel::GetFontName);
  MIVStringAtom atom = nullptr;
  Check(p(handle_, &atom));
  return MIVString(atom, true);
}

int32_t TLFontDictRef::GetWritingScript() const {
  auto p = RequireProc<TLFontDictGetWritingScriptProc>(gTLFontDictInterfaceTable,
                                                        TLFontDictInterfaceSel::GetWritingScript);
  int32_t script = 0;
  Check(p(handle_, &script));
  return script;
}

int32_t TLFontDictRef::GetNumCodePages() const {
  auto p = RequireProc<TLFontDictGetNumCodePagesProc>(gTLFontDictInterfaceTable,
                                                       TLFontDictInterfaceSel::GetNumCodePages);
  int32_t count = 0;
  Check(p(handle_, &count));
  return count;
}

// The index is not range-checked here, and a negative one is sign-extended into the word. The
// record is filled in place by the engine.
void TLFontDictRef::GetNthCodePage(int32_t index, TLCodePageRecord* record) const {
  auto p = RequireProc<TLFontDictGetNthCodePageProc>(gTLFontDictInterfaceTable,
                                                      TLFontDictInterfaceSel::GetNthCodePage);
  Check(p(handle_, static_cast<TLWord>(index), record));
}

// When adopting, the base is given null so that it adds no reference, and the handle is then
// stored directly. Otherwise the base adds one: an object with count 1 stays at 1 when adopted and
// goes to 2 when not.
TLEncodingRef::TLEncodingRef(MIVContainerHandle handle, bool adopt) noexcept
    : TLObjectRef(adopt ? nullptr : handle) {
  if (adopt) handle_ = handle;
}

// The factory's result is adopted, so its reference belongs to the returned holder. In a 64-bit
// word, -10000 travels as 0xFFFFFFFFFFFFD8F0.
TLEncodingRef TLEncodingRef::FromCodePage(int32_t codePage) {
  // Negative code pages (-10000, Macintosh Roman) travel sign-extended in the word.
  return TLEncodingRef(
      TLEncodingNewFromCodePage(static_cast<TLWord>(static_cast<intptr_t>(codePage))), true);
}

TLEncodingRef TLEncodingRef::FromPreDefEncoding(int32_t kind) {
  return TLEncodingRef(TLEncodingNewFromPreDefEncoding(static_cast<TLWord>(kind)), true);
}

// The local starts as TL_NOT_PREDEFINED, not 0, so a call that succeeds without writing a kind
// reads as "not predefined" rather than as kind 0.
int32_t TLEncodingRef::GetWhichPreDefined() const {
  auto p = RequireProc<TLEncodingGetWhichPreDefinedProc>(
      gTLEncodingInterfaceTable, TLEncodingInterfaceSel::GetWhichPreDefined);
  int32_t kind = TL_NOT_PREDEFINED;
  Check(p(handle_, &kind));
  return kind;
}

// Uses the same TL_NOT_PREDEFINED start value as GetWhichPreDefined, so callers compare with that
// constant and not with 0.
int32_t TLEncodingRef::GetCodePage() const {
  auto p = RequireProc<TLEncodingGetCodePageProc>(gTLEncodingInterfaceTable,
                                                  TLEncodingInterfaceSel::GetCodePage);
  int32_t codePage = TL_NOT_PREDEFINED;
  Check(p(handle_, &codePage));
  return codePage;
}

// Shares the proc type of UseCMapWithTrueType; only the selector differs, so swapping the two
// would compile without complaint. Any non-zero word counts as true.
bool TLEncodingRef::UseGlyphNamesWithTrueType() const {
  auto p = RequireProc<TLEncodingGetFlagProc>(gTLEncodingInterfaceTable,
                                              TLEncodingInterfaceSel::UseGlyphNamesWithTrueType);
  int32_t flag = 0;
  Check(p(handle_, &flag));
  return flag != 0;
}

bool TLEncodingRef::UseCMapWithTrueType() const {
  auto p = RequireProc<TLEncodingGetFlagProc>(gTLEncodingInterfaceTable,
                                              TLEncodingInterfaceSel::UseCMapWithTrueType);
  int32_t flag = 0;
  Check(p(handle_, &flag));
  return flag != 0;
}

MIVString TLEncodingRef::GetNthName(int32_t code) const {
  auto p = RequireProc<TLEncodingGetNthNameProc>(gTLEncodingInterfaceTable,
                                                 TLEncodingInterfaceSel::GetNthName);
  MIVStringAtom atom = nullptr;
  Check(p(handle_, static_cast<TLWord>(code), &atom));
  return MIVString(atom, true);
}

// The CMap handle is adopted, unlike the results of TLTranslatorRef::GetEncoding and
// TLFontInstanceRef::GetFont, which get a reference added.
TLCMapRef TLEncodingRef::GetCMap() const {
  auto p = RequireProc<TLEncodingGetCMapProc>(gTLEncodingInterfaceTable,
                                              TLEncodingInterfaceSel::GetCMap);
  MIVContainerHandle cmap = nullptr;
  Check(p(handle_, &cmap));
  return AdoptAs<TLCMapRef>(cmap);
}

// The engine takes four separate pointers, so the order of words is the order of its output
// arguments.
void TLEncodingRef::GetSFNTEncoding(int32_t words[4]) const {
  auto p = RequireProc<TLEncodingGetSFNTEncodingProc>(gTLEncodingInterfaceTable,
                                                      TLEncodingInterfaceSel::GetSFNTEncoding);
  Check(p(handle_, &words[0], &words[1], &words[2], &words[3]));
}

MIVString TLCMapRef::GetName() const {
  auto p = RequireProc<TLCMapGetNameProc>(gTLCMapInterfaceTable, TLCMapInterfaceSel::GetName);
  MIVStringAtom atom = nullptr;
  Check(p(handle_, &atom));
  return MIVString(atom, true);
}

TLFontSetRef TLFontSetRef::New(uint8_t flag) {
  auto p = RequireProc<TLFontSetNewProc>(gTLFontSetInterfaceTable,
                                         TLFontSetInterfaceSel::NewProc);
  MIVContainerHandle out = nullptr;
  Check(p(&out, flag));
  return AdoptAs<TLFontSetRef>(out);
}

// The name travels as a pointer in a word and must stay valid during the call. If the engine
// reports no error but sets no CMap, the holder comes back empty.
TLCMapRef TLFontSetRef::FindCMap(const char* name) const {
  auto p = RequireProc<TLFontSetFindCMapProc>(gTLFontSetInterfaceTable,
                                              TLFontSetInterfaceSel::FindCMap);
  MIVContainerHandle cmap = nullptr;
  Check(p(handle_, &cmap, reinterpret_cast<TLWord>(name)));
  return AdoptAs<TLCMapRef>(cmap);
}

// Follows the same adopt-or-add rule as the TLEncodingRef constructor.
TLTranslatorRef::TLTranslatorRef(MIVContainerHandle handle, bool adopt) noexcept
    : TLObjectRef(adopt ? nullptr : handle) {
  if (adopt) handle_ = handle;
}

// Both arguments are only lent to the engine through Get(); the new translator is adopted.
TLTranslatorRef TLTranslatorRef::New(const TLEncodingRef& encoding, const TLFontDictRef& font) {
  auto p = RequireProc<TLTranslatorNewTranslatorProc>(gTLTranslatorInterfaceTable,
                                                      TLTranslatorInterfaceSel::NewTranslator);
  MIVContainerHandle out = nullptr;
  Check(p(&out, encoding.Get(), font.Get()));
  return TLTranslatorRef(out, true);
}

// Passing false adds a reference for the returned holder. Adopting here would release a reference
// this call did not take for itself.
TLEncodingRef TLTranslatorRef::GetEncoding() const {
  auto p = RequireProc<TLTranslatorGetEncodingProc>(gTLTranslatorInterfaceTable,
                                                    TLTranslatorInterfaceSel::GetEncoding);
  MIVContainerHandle out = nullptr;
  Check(p(handle_, &out));
  return TLEncodingRef(out, false);
}

// The last argument does double duty: its low 32 bits are the glyph value before the call, so they
// come back if the engine writes none, and the whole word is also passed on. The flag pointer c
// goes to the engine unchecked.
uint32_t TLFontInstanceRef::GetGlyphID(TLWord a, TLWord b, int32_t* c, TLWord d) const {
  auto p = RequireProc<TLFontInstanceGetGlyphIDProc>(gTLFontInstanceInterfaceTable,
                                                     TLFontInstanceInterfaceSel::GetGlyphID);
  auto glyph = static_cast<uint32_t>(d);
  Check(p(handle_, &glyph, a, b, c, d));
  return glyph;
}

// Spreads the request words over the engine's argument list, whose order differs from a plain
// reading: tag and ranges come before the tag array. The glyph count and capacity are pointers the
// engine may update. An engine error throws, so false means the call went through but reported
// nothing found. Everything r points to, such as classRecord, must live until the call returns.
bool TLFontInstanceRef::ApplyFeatures(TLFeatureGlyph* glyphs, uint32_t* count,
                                      uint32_t* capacity, const FeatureRequestWords& r,
                                      float* endDelta, TLWord last) const {
  auto p = RequireProc<TLFontInstanceApplyFeaturesProc>(gTLFontInstanceInterfaceTable,
                                                        TLFontInstanceInterfaceSel::ApplyFeatures);
  int32_t found = 0;
  Check(p(handle_, &found, glyphs, count, capacity, r.mode, r.featureCount, r.tag, r.ranges,
          r.tags, r.script, r.language, r.markClass, r.markFrom, r.reserved, r.classRecord,
          endDelta, last));
  return found != 0;
}

// Wrapped through the constructor rather than AdoptAs, so the returned holder has its own
// reference and can outlive this instance holder.
TLFontDictRef TLFontInstanceRef::GetFont() const {
  auto p = RequireProc<TLFontInstanceGetFontProc>(gTLFontInstanceInterfaceTable,
                                                  TLFontInstanceInterfaceSel::GetFont);
  MIVContainerHandle font = nullptr;
  Check(p(handle_, &font));
  return TLFontDictRef(font);
}

// Has two ways to report trouble: an engine error throws, while a conversion the engine answers
// with 0 returns false. Callers must therefore test the result as well. Lengths and capacity go to
// the engine unchanged.
bool ConvertUTFChecked(TLWord from, TLWord to, TLWord sourceLength, uint32_t* consumed,
                       const void* source, void* destination, TLWord capacity,
                       uint32_t* produced, TLWord mode) {
  auto p = RequireProc<TLUniSupportConvertUTFProc>(gTLUniSupportInterfaceTable,
                                                   TLUniSupportInterfaceSel::ConvertUTF);
  int32_t ok = 0;
  Check(p(&ok, from, to, sourceLength, consumed, source, destination, capacity, produced, mode));
  return ok != 0;
}

int32_t TLGetUniSupportVersion() {
  auto p = RequireProc<TLUniSupportGetSupportedVersionProc>(
      gTLUniSupportInterfaceTable, TLUniSupportInterfaceSel::GetSupportedVersion);
  int32_t version = 0;
  Check(p(&version));
  return version;
}

}  // namespace tl_classic
