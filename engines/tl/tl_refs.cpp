/*
 * Implements the holders' methods by passing the held handle to engine procs found by selector in
 * the interface tables. Out values are collected in locals that start at zero, Check throws if the
 * proc reports an error, and only then is anything copied to the caller, so a failed call leaves
 * result holders and names as they were. Methods that find a font or character map return it
 * through a holder the caller supplies, and some first refresh the table that later calls on it
 * will use.
 */
#include "engines/tl/tl_refs.h"

#include <utility>

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/generated/tl_tables.h"

namespace {

// Holder operations call through the table as loaded during this connection; only the rows
// that say so reload a stale table first.
const MIVProcPtr* Loaded(MIVProcTable& table) {
  // This path does not ask whether the table is stale; that is what separates Proc from FreshProc.
  if (MIVIsConnectedTable(table)) return table.procs;
  return MIVRequireTable(table);
}

// There is no null path as in the factories: the table is indexed at once, so this relies on
// MIVRequireTable to yield a table or not return.
template <typename F>
F Proc(MIVProcTable& table, int32_t index) {
  return MIVProcAs<F>(Loaded(table)[index]);
}

// Skips the shortcut in Loaded and goes through MIVRequireTable on each call, for methods that
// must not use a stale table.
template <typename F>
F FreshProc(MIVProcTable& table, int32_t index) {
  return MIVProcAs<F>(MIVRequireTable(table)[index]);
}

// Out values may be read only after this returns, since an error leaves by exception.
void Check(MIVErrorHandle error) {
  if (error) ThrowMIVErrorHandle(error);
}

// Tells a missing name from a failure: a zero found word gives false, an engine error throws. Any
// other found word counts as true, so 2 gives true just as 1 does.
bool GetName(int32_t selector, MIVContainerHandle font, char16_t* buffer, int32_t* length,
             uint8_t which, bool reload) {
  auto p = reload ? FreshProc<TLFontDictGetNameProc>(gTLFontDictInterfaceTable, selector)
                  : Proc<TLFontDictGetNameProc>(gTLFontDictInterfaceTable, selector);
  int32_t found = 0;
  Check(p(font, &found, buffer, length, which));
  return found != 0;
}

// The atom the engine wrote moves into the caller's name; its previous atom is released.
void TakeName(MIVStringAtom atom, MIVString& name) { name = MIVString(atom, true); }

}  // namespace

// The proc sits in the font dictionary's table, not in one of its own, so it depends on that table
// being loaded.
void TLComponentFontsRef::Add(const TLObjectRef& font, const float* matrix,
                              const TLObjectRef& encoding) const {
  auto p = Proc<TLComponentFontsAddProc>(gTLFontDictInterfaceTable,
                                         TLFontDictInterfaceSel::ComponentFontsAdd);
  Check(p(handle, font.handle, matrix, encoding.handle));
}

bool TLFontDictRef::GetFamilyName(char16_t* buffer, int32_t* length, uint8_t selector) const {
  return GetName(TLFontDictInterfaceSel::GetFamilyName, handle, buffer, length, selector, false);
}

bool TLFontDictRef::GetStyleName(char16_t* buffer, int32_t* length, uint8_t selector) const {
  return GetName(TLFontDictInterfaceSel::GetStyleName, handle, buffer, length, selector, false);
}

// The one name getter here that passes true for reload, so its table is brought up to date before
// the call.
bool TLFontDictRef::GetFullName(char16_t* buffer, int32_t* length, uint8_t selector) const {
  return GetName(TLFontDictInterfaceSel::GetFullName, handle, buffer, length, selector, true);
}

// Cannot go through GetName, because its proc takes two trailing words instead of one byte.
bool TLFontDictRef::GetPlatformMenuName(char16_t* buffer, int32_t* length, TLWord w3,
                                        TLWord w4) const {
  auto p = Proc<TLFontDictGetPlatformMenuNameProc>(gTLFontDictInterfaceTable,
                                                   TLFontDictInterfaceSel::GetPlatformMenuName);
  int32_t found = 0;
  Check(p(handle, &found, buffer, length, w3, w4));
  return found != 0;
}

bool TLFontDictRef::GetNthInstalledMMInstanceName(TLWord index, char16_t* buffer,
                                                  int32_t* length) const {
  auto p = Proc<TLFontDictGetNthMMInstanceNameProc>(
      gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetNthInstalledMMInstanceName);
  int32_t found = 0;
  // The index goes after the found word, ahead of the buffer, so this proc needs a type of its
  // own.
  Check(p(handle, &found, index, buffer, length));
  return found != 0;
}

void TLFontDictRef::StreamForPDF(const TLObjectRef& stream, TLWord w2, TLWord w3, TLWord w4,
                                 TLWord w5, TLWord w6, TLWord w7) const {
  auto p = Proc<TLFontDictStreamForPDFProc>(gTLFontDictInterfaceTable,
                                            TLFontDictInterfaceSel::StreamForPDF);
  Check(p(handle, stream.handle, w2, w3, w4, w5, w6, w7));
}

bool TLEncodingRef::GetCharacterBoundaries(const TLObjectRef& font, TLWord w2, TLWord w3,
                                           TLWord w4, TLWord w5, TLWord w6) const {
  auto p = Proc<TLEncodingGetCharacterBoundariesProc>(
      gTLEncodingInterfaceTable, TLEncodingInterfaceSel::GetCharacterBoundaries);
  int32_t found = 0;
  Check(p(handle, &found, font.handle, w2, w3, w4, w5, w6));
  return found != 0;
}

void TLFontSetRef::AddFont(const TLObjectRef& font, uint8_t flag) const {
  auto p = Proc<TLFontSetAddFontProc>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::AddFont);
  Check(p(handle, font.handle, flag));
}

void TLFontSetRef::AddCMap(const TLObjectRef& cmap) const {
  auto p = Proc<TLFontSetObjProc>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::AddCMap);
  Check(p(handle, cmap.handle));
}

// Has the same proc type as AddCMap; only the selector makes this a removal.
void TLFontSetRef::RemoveFont(const TLObjectRef& font) const {
  auto p = Proc<TLFontSetObjProc>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::RemoveFont);
  Check(p(handle, font.handle));
}

int32_t TLFontSetRef::GetNumAvailableCMaps(const TLObjectRef& font) const {
  auto p = Proc<TLFontSetGetNumAvailableCMapsProc>(gTLFontSetInterfaceTable,
                                                   TLFontSetInterfaceSel::GetNumAvailableCMaps);
  int32_t count = 0;
  Check(p(handle, font.handle, &count));
  return count;
}

// The name is output only: what it held is not sent to the engine, and on success it is replaced
// by the atom written there. The handle already in result is overwritten without being released.
TLObjectRef* TLFontSetRef::FindFontSimple(TLObjectRef* result, TLWord w2, MIVString& name,
                                          TLWord w4, TLWord w5, TLWord w6) const {
  auto p = Proc<TLFontSetFindFontSimpleProc>(gTLFontSetInterfaceTable,
                                             TLFontSetInterfaceSel::FindFontSimple);
  MIVContainerHandle font = nullptr;
  MIVStringAtom matched = nullptr;
  Check(p(handle, w2, &font, &matched, w4, w5, w6));
  // Taken straight after the check, so the atom has an owner before any further call is made.
  TakeName(matched, name);
  // Most later calls on the font go through Proc, which does not reload a stale table, so the
  // table is brought up to date here.
  MIVRefreshIfStale(gTLFontDictInterfaceTable);
  result->handle = font;
  return result;
}

TLObjectRef* TLFontSetRef::FindFont(TLObjectRef* result, TLWord w2, TLWord w3, TLWord w4,
                                    TLWord w5, TLWord w6, TLWord w7, TLWord w8, MIVString& name,
                                    TLWord w10, TLWord w11) const {
  auto p = Proc<TLFontSetFindFontProc>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::FindFont);
  MIVContainerHandle font = nullptr;
  MIVStringAtom matched = nullptr;
  // The order differs from the declaration: the font's out pointer leads and w3 goes last. With w2
  // to w8 as 2 to 8 and w10, w11 as 10, 11, the proc gets font, handle, 2, 4, 5, 6, 7, 8, matched,
  // 10, 11, 3.
  Check(p(&font, handle, w2, w4, w5, w6, w7, w8, &matched, w10, w11, w3));
  TakeName(matched, name);
  MIVRefreshIfStale(gTLFontDictInterfaceTable);
  result->handle = font;
  return result;
}

// Takes no name and leaves the font dictionary's table as it is, unlike FindFont.
TLObjectRef* TLFontSetRef::FindFontByID(TLObjectRef* result, const TLObjectRef& id) const {
  auto p = Proc<TLFontSetFindFontByIDProc>(gTLFontSetInterfaceTable,
                                           TLFontSetInterfaceSel::FindFontByID);
  MIVContainerHandle font = nullptr;
  Check(p(&font, handle, id.handle));
  result->handle = font;
  return result;
}

TLObjectRef* TLFontSetRef::FindCMapFromFontName(TLObjectRef* result, TLWord fontName) const {
  auto p = Proc<TLFontSetFindCMapProc>(gTLFontSetInterfaceTable,
                                       TLFontSetInterfaceSel::FindCMapFromFontName);
  MIVContainerHandle cmap = nullptr;
  Check(p(handle, &cmap, fontName));
  // A character map is used through its own interface, so that table is refreshed and not the font
  // dictionary's.
  MIVRefreshIfStale(gTLCMapInterfaceTable);
  result->handle = cmap;
  return result;
}

TLObjectRef* TLFontSetRef::FindCMap(TLObjectRef* result, TLWord cmapName) const {
  auto p = Proc<TLFontSetFindCMapProc>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::FindCMap);
  MIVContainerHandle cmap = nullptr;
  Check(p(handle, &cmap, cmapName));
  MIVRefreshIfStale(gTLCMapInterfaceTable);
  result->handle = cmap;
  return result;
}

TLObjectRef* TLFontSetRef::GetNthAvailableCMap(TLObjectRef* result, const TLObjectRef& font,
                                               TLWord index) const {
  auto p = Proc<TLFontSetGetNthAvailableCMapProc>(gTLFontSetInterfaceTable,
                                                  TLFontSetInterfaceSel::GetNthAvailableCMap);
  MIVContainerHandle cmap = nullptr;
  Check(p(handle, font.handle, index, &cmap));
  MIVRefreshIfStale(gTLCMapInterfaceTable);
  result->handle = cmap;
  return result;
}

// Gives back the engine's word unchanged instead of a bool, and writes it only after the check, so
// an error leaves the caller's word alone.
int32_t* TLFontSetRef::MemberTest(int32_t* result, const TLObjectRef& font) const {
  auto p = Proc<TLFontSetMemberTestProc>(gTLFontSetInterfaceTable,
                                         TLFontSetInterfaceSel::MemberTest);
  int32_t out = 0;
  Check(p(handle, font.handle, &out));
  *result = out;
  return result;
}

TLObjectRef* TLFamilyRef::GetNthFont(TLObjectRef* result, TLWord n) const {
  auto p = FreshProc<TLFamilyGetNthFontProc>(gTLFamilyInterfaceTable,
                                             TLFamilyInterfaceSel::GetNthFont);
  MIVContainerHandle font = nullptr;
  // The engine gets the address of this method's own copy of n, so a change made through it would
  // not reach the caller.
  Check(p(handle, &n, &font));
  MIVRefreshIfStale(gTLFontDictInterfaceTable);
  result->handle = font;
  // The find methods keep the handle as the engine returned it, but here the holder takes a
  // reference of its own. A null font skips this step and is returned as it is.
  if (font != nullptr) {
    auto addRef =
        FreshProc<TLBaseAddRefProc>(gTLBaseInterfaceTable, TLBaseInterfaceSel::AddRef);
    // AddRef returns a number, not an error handle, so Check does not apply; 0 means no reference
    // was gained, and the holder is emptied.
    if (addRef(font) == 0) result->handle = nullptr;
  }
  return result;
}
