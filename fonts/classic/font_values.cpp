// Writing font values, font copies in sets, a font's status and its shadow font.
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/font_dict_queries.h"
#include "fonts/classic/tl_font_calls.h"

namespace tl_classic {
namespace {

namespace Sel = TLFontDictInterfaceSel;

// A null values handle is passed on to the engine as it is; TLReplaceFontWithCopy depends on that
// when its caller gives no values.
TLFontDictRef NewCopiedFont(const TLFontDictRef& font, MIVContainerHandle values) {
  auto p = tl_client::RequireProc<TLObjObjFactoryProc>(gTLFontDictInterfaceTable,
                                                       Sel::NewCopiedFont);
  MIVContainerHandle copy = nullptr;
  tl_client::Check(p(&copy, font.Get(), values));
  // The returned reference owns the new handle, so callers need no release of their own on any
  // path out.
  return AdoptAs<TLFontDictRef>(copy);
}

void AddFontToSet(const TLFontSetRef& set, const TLFontDictRef& font) {
  CallFontSet<TLFontSetAddFontProc>(TLFontSetInterfaceSel::AddFont, set.Get(), font.Get(),
                                    uint8_t{0});
}
void RemoveFontFromSet(const TLFontSetRef& set, const TLFontDictRef& font) {
  CallFontSet<TLFontSetObjProc>(TLFontSetInterfaceSel::RemoveFont, set.Get(), font.Get());
}

}  // namespace

TLFontValuesRef NewFontValues() {
  auto p = tl_client::RequireProc<TLNewEmptyProc>(gTLFontDictInterfaceTable, Sel::FontValuesNew);
  MIVContainerHandle values = nullptr;
  tl_client::Check(p(&values));
  return AdoptAs<TLFontValuesRef>(values);
}

void TLFontValuesRef::SetFontName(const char* name) const {
  auto p = tl_client::RequireProc<TLFontValuesSetFontNameProc>(gTLFontDictInterfaceTable,
                                                              Sel::FontValuesSetFontName);
  tl_client::Check(p(handle_, name));
}

}  // namespace tl_classic

using namespace tl_classic;

// Only caller-defined keys can be written. A key from the known table gets 0, because TLGetValue
// answers those from the font's properties and would not read a stored value back.
int32_t TLSetFontValue(MIVContainerHandle font, const char* key, uintptr_t value) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    TLFontDictRef held(font);
    if (key == nullptr || FontValueKeyIndex(key) < kFontValueKeyCount) return 0;
    SetDictValue(held, MIVString(key), value);
    return 1;
  });
}

// Applies the same key filter as TLSetFontValue, so a known key or a null key leaves the font
// unchanged.
void TLUndefineFontValue(MIVContainerHandle font, const char* key) noexcept {
  GuardedCall([&] {
    TLFontDictRef held(font);
    if (key == nullptr || FontValueKeyIndex(key) < kFontValueKeyCount) return;
    MIVString atom(key);
    CallFontDict<TLFontDictUndefineKeyProc>(Sel::UndefineKey, held.Get(), atom.Atom());
  });
}

// Unlike the two writers, this passes known keys on to the engine too. It also tells a stored 0
// from a missing key, which TLGetValue reports alike.
bool TLIsFontValueDefined(MIVContainerHandle font, const char* key) noexcept {
  return GuardedCall<bool>(false, [&]() -> bool {
    TLFontDictRef held(font);
    if (key == nullptr) return false;
    MIVString atom(key);
    int32_t defined = 0;
    CallFontDict<TLFontDictIsKeyDefinedProc>(Sel::IsKeyDefined, held.Get(), &defined,
                                             atom.Atom());
    return defined != 0;
  });
}

// values points to a handle and is not the handle itself; both a null pointer and a null handle
// lead to a copy made without values.
MIVContainerHandle TLReplaceFontWithCopy(MIVContainerHandle fontSet, MIVContainerHandle font,
                                         const MIVContainerHandle* values) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (fontSet == nullptr) return nullptr;
    TLFontSetRef set(fontSet);
    TLFontDictRef original(font);
    TLFontDictRef copy = NewCopiedFont(original, values ? *values : nullptr);
    // The copy goes in before the original comes out, so an exception while copying or adding
    // leaves the original in the set.
    AddFontToSet(set, copy);
    RemoveFontFromSet(set, original);
    return copy.Get();  // the set keeps it
  });
}

// Leaves the original in the set's care and adds a second font beside it. The copy is made with a
// newly created values object, where TLReplaceFontWithCopy may pass null. The handle returned is
// borrowed from the set, because the local reference ends with the call.
MIVContainerHandle TLAddFontCopy(MIVContainerHandle fontSet, MIVContainerHandle font) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (fontSet == nullptr) return nullptr;
    TLFontSetRef set(fontSet);
    TLFontDictRef original(font);
    TLFontValuesRef values = NewFontValues();
    TLFontDictRef copy = NewCopiedFont(original, values.Get());
    AddFontToSet(set, copy);
    return copy.Get();
  });
}

void TLRemoveFont(MIVContainerHandle fontSet, MIVContainerHandle font) noexcept {
  GuardedCall([&] {
    // Both handles are tested before any reference is built, so a null argument makes the call do
    // nothing.
    if (fontSet == nullptr || font == nullptr) return;
    TLFontSetRef set(fontSet);
    TLFontDictRef held(font);
    RemoveFontFromSet(set, held);
  });
}

int32_t TLGetFontStatus(MIVContainerHandle font) noexcept {
  // 0x7fffffff is both the fallback given to GuardedCall and the answer for a status outside 0 to
  // 3, so a caller cannot tell the two cases apart.
  return GuardedCall<int32_t>(0x7fffffff, [&]() -> int32_t {
    TLFontDictRef held(font);
    const int32_t status = DictWord(held, Sel::GetFontStatus);
    return status >= 0 && status <= 3 ? status : 0x7fffffff;
  });
}

MIVContainerHandle TLGetShadowFont(MIVContainerHandle font) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    TLFontDictRef held(font);
    return GetShadowFont(held).Get();  // the font keeps its shadow
  });
}
