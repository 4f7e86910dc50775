// Direct calls of the font engine's font-dictionary and font-set procs for the classic calls:
// each makes sure its table is current, calls the proc on the held handle and throws its error.
#pragma once

#include <cstdint>
#include <utility>

#include "engines/generated/tl_tables.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_procs_access.h"
#include "platform/broker/tl_font_set_procs.h"

namespace tl_classic {

// The proc at selector of the font-dictionary table, called with font first; throws its error.
template <typename F, typename... Args>
void CallFontDict(int32_t selector, MIVContainerHandle font, Args&&... args) {
  auto p = tl_client::RequireProc<F>(gTLFontDictInterfaceTable, selector);
  tl_client::Check(p(font, std::forward<Args>(args)...));
}
template <typename F, typename... Args>
void CallFontSet(int32_t selector, MIVContainerHandle set, Args&&... args) {
  auto p = tl_client::RequireProc<F>(gTLFontSetInterfaceTable, selector);
  tl_client::Check(p(set, std::forward<Args>(args)...));
}

inline int32_t DictWord(const TLFontDictRef& font, int32_t selector) {
  int32_t value = 0;
  CallFontDict<TLFontDictGetWordProc>(selector, font.Get(), &value);
  return value;
}
inline uint16_t DictShort(const TLFontDictRef& font, int32_t selector) {
  uint16_t value = 0;
  CallFontDict<TLFontDictGetShortProc>(selector, font.Get(), &value);
  return value;
}
inline MIVString DictAtom(const TLFontDictRef& font, int32_t selector) {
  MIVStringAtom atom = nullptr;
  CallFontDict<TLFontDictGetAtomProc>(selector, font.Get(), &atom);
  return MIVString(atom, true);
}
inline MIVString DictNthAtom(const TLFontDictRef& font, int32_t selector, int32_t index) {
  MIVStringAtom atom = nullptr;
  CallFontDict<TLFontDictGetNthAtomProc>(selector, font.Get(), static_cast<TLWord>(index), &atom);
  return MIVString(atom, true);
}
// A Get proc handing out a reference: the holder adopts it.
inline TLObjectRef DictObject(const TLFontDictRef& font, int32_t selector) {
  MIVContainerHandle object = nullptr;
  CallFontDict<TLFontDictGetObjectProc>(selector, font.Get(), &object);
  return TLObjectRef::Adopt(object);
}
inline TLFontDictRef GetShadowFont(const TLFontDictRef& font) {
  return AdoptAs<TLFontDictRef>(
      DictObject(font, TLFontDictInterfaceSel::GetShadowFont).Detach());
}

// New empty font values (one reference of the holder's own).
TLFontValuesRef NewFontValues();

// Caller-defined values under a key atom.
inline void SetDictValue(const TLFontDictRef& font, const MIVString& key, TLWord value) {
  CallFontDict<TLFontDictSetValueProc>(TLFontDictInterfaceSel::SetValue, font.Get(), key.Atom(),
                                       &value, TLWord{0}, TLWord{0});
}

}  // namespace tl_classic
