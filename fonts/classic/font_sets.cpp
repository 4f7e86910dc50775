// Font sets: the default and temporary sets, families and their fonts, finding fonts and CMaps
// by name, the PostScript name behind a menu name, font directories and composite fonts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/classic_helpers.h"
#include "fonts/classic/font_dict_queries.h"
#include "fonts/classic/font_set_queries.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/client/font_client_state.h"
#include "fonts/client/tl_holders.h"

namespace tl_classic {

namespace FS = TLFontSetInterfaceSel;

// Each call with a null handle makes a separate set, unlike ResolveFontSet, which keeps one. A
// bare handle taken from the temporary set must pass through KeepIfTemporary before the holder
// goes out of scope.
TLFontSetRef SetOrTemporary(MIVContainerHandle fontSet) {
  return fontSet ? TLFontSetRef(fontSet) : TLFontSetRef::New(1);
}

// Holds one reference to the object in the client state. Null is ignored, and an object already in
// the list is not referenced again, so repeated finds of one font do not pile up references. The
// list is created on first use.
void KeepUntilCachesFreed(MIVContainerHandle object) {
  if (object == nullptr) return;
  auto& kept = tl_client::ClientState().keptObjects;
  if (kept == nullptr) kept = new std::vector<MIVContainerHandle>();
  if (std::find(kept->begin(), kept->end(), object) != kept->end()) return;
  kept->reserve(kept->size() + 1);  // may throw before the reference is taken
  // With the room reserved, push_back cannot fail after the reference was taken, which would lose
  // it. A null result from TLAddRef is not stored.
  if (MIVContainerHandle held = tl_client::TLAddRef(object)) kept->push_back(held);
}

// Returns found unchanged in both cases. For a set of the caller's own nothing is kept, and the
// font stays valid only as long as that set holds it.
MIVContainerHandle KeepIfTemporary(MIVContainerHandle given, MIVContainerHandle found) {
  if (given == nullptr) KeepUntilCachesFreed(found);
  return found;
}

TLFamilyListRef TLFamilyListRef::New(const TLFontSetRef& set, uint32_t grouping) {
  auto p = tl_client::RequireProc<TLFamilyListNewListProc>(gTLFamilyListInterfaceTable,
                                                          TLFamilyListInterfaceSel::NewList);
  MIVContainerHandle list = nullptr;
  tl_client::Check(p(&list, set.Get(), grouping));
  return AdoptAs<TLFamilyListRef>(list);
}

int32_t TLFamilyListRef::GetNumFamilies() const {
  auto p = tl_client::RequireProc<TLObjCountProc>(gTLFamilyListInterfaceTable,
                                                 TLFamilyListInterfaceSel::GetNumFamilies);
  int32_t count = 0;
  tl_client::Check(p(handle_, &count));
  return count;
}

// The family handle comes without a reference and the holder takes its own. That lets the family
// outlive the list, as in TLGetNthFamilyName, where the list is a temporary that ends with the
// statement.
TLFamilyRef TLFamilyListRef::GetNthFamily(int32_t index) const {
  auto p = tl_client::RequireProc<TLFamilyListGetNthFamilyProc>(
      gTLFamilyListInterfaceTable, TLFamilyListInterfaceSel::GetNthFamily);
  MIVContainerHandle family = nullptr;
  tl_client::Check(p(handle_, static_cast<TLWord>(index), &family));
  return TLFamilyRef(family);
}

int32_t TLFamilyRef::GetNumFonts() const {
  auto p = tl_client::RequireProc<TLObjCountProc>(gTLFamilyInterfaceTable,
                                                 TLFamilyInterfaceSel::GetNumFonts);
  int32_t count = 0;
  tl_client::Check(p(handle_, &count));
  return count;
}

TLFontDictRef TLFamilyRef::GetNthFont(int32_t index) const {
  auto p = tl_client::RequireProc<TLFamilyGetNthFontProc>(gTLFamilyInterfaceTable,
                                                          TLFamilyInterfaceSel::GetNthFont);
  // This proc reads the index through a pointer, whereas GetNthFamily passes it by value.
  const TLWord n = static_cast<TLWord>(index);
  MIVContainerHandle font = nullptr;
  tl_client::Check(p(handle_, &n, &font));
  return TLFontDictRef(font);  // a reference of its own; the family keeps the font
}

// Returns the font as a bare handle, null when nothing matched. The name atom does come with a
// reference, which matched takes over, replacing what it held before. designVector and axisCount
// may be null when the caller has no use for them.
MIVContainerHandle TLFontSetRef::FindFontSimple(const char* name, MIVString& matched,
                                                float* designVector, int32_t* axisCount,
                                                TLWord kind) const {
  MIVContainerHandle font = nullptr;
  MIVStringAtom atom = nullptr;
  CallFontSet<TLFontSetFindFontSimpleProc>(
      FS::FindFontSimple, handle_, reinterpret_cast<TLWord>(name), &font, &atom,
      reinterpret_cast<TLWord>(designVector), reinterpret_cast<TLWord>(axisCount), kind);
  matched = MIVString(atom, true);
  return font;
}

MIVContainerHandle TLFontSetRef::FindFont(const char* name, int32_t script, const int32_t* kinds,
                                          int32_t kindCount, const TLWord* values,
                                          int32_t valueCount, int32_t* exact, MIVString& matched,
                                          float* designVector, int32_t* axisCount) const {
  MIVContainerHandle font = nullptr;
  MIVStringAtom atom = nullptr;
  // CallFontSet does not fit here, because it passes the set as the first argument and this proc
  // wants the font output first and the set second. The name goes last, although it is the first
  // parameter of the method.
  auto p = tl_client::RequireProc<TLFontSetFindFontProc>(gTLFontSetInterfaceTable, FS::FindFont);
  // script is widened through intptr_t, so a negative value keeps its sign in the wider word.
  tl_client::Check(p(&font, handle_, static_cast<TLWord>(static_cast<intptr_t>(script)),
                     reinterpret_cast<TLWord>(kinds), static_cast<TLWord>(kindCount),
                     reinterpret_cast<TLWord>(values), static_cast<TLWord>(valueCount),
                     reinterpret_cast<TLWord>(exact), &atom,
                     reinterpret_cast<TLWord>(designVector), reinterpret_cast<TLWord>(axisCount),
                     reinterpret_cast<TLWord>(name)));
  matched = MIVString(atom, true);
  return font;
}

// An empty string means that no font fits the menu name. Callers pass 700 or 400 as weight and 1
// or 0 as italic, derived from their style pair.
MIVString TLFontSetRef::FindPSNamePlat(const char* menuName, TLWord nameLength, TLWord platform,
                                       TLWord weight, TLWord italic, TLWord w6, TLWord w7,
                                       TLWord w8) const {
  MIVStringAtom atom = nullptr;
  CallFontSet<TLFontSetFindPSNamePlatProc>(FS::FindPSNamePlat, handle_, &atom,
                                           reinterpret_cast<TLWord>(menuName), nameLength,
                                           platform, weight, italic, w6, w7, w8);
  return MIVString(atom, true);
}

TLEncodingRef EncodingFromCMap(const TLCMapRef& cmap) {
  auto p = tl_client::RequireProc<TLObjFactoryProc>(gTLEncodingInterfaceTable,
                                                    TLEncodingInterfaceSel::NewFromTLCMap);
  MIVContainerHandle encoding = nullptr;
  tl_client::Check(p(&encoding, cmap.Get()));
  return TLEncodingRef(encoding, true);
}

// The entries point to path text that belongs to the caller, so the arrays behind them must last
// until this returns. A null extra stands for no extra path.
void AddDirectories(const TLFontSetRef& set, const TLDirectoryEntry* entries, int32_t count,
                    const char16_t* extra) {
  CallFontSet<TLFontSetAddDirectoriesProc>(FS::AddDirectories, set.Get(), entries,
                                           static_cast<TLWord>(count), extra);
}

}  // namespace tl_classic

using namespace tl_classic;

// The default set is made on first need and stays in the client state, so later calls with null
// get the same one. Its reference belongs to the state; the caller gets a bare handle and must not
// release it. If making it fails, the holder stays null and the next call tries again.
MIVContainerHandle tl_classic::ResolveFontSet(MIVContainerHandle fontSet) noexcept {
  if (fontSet) return fontSet;
  auto& holder = tl_client::ClientState().defaultFontSet;
  if (holder) return holder->fontSet;
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    TLFontSetRef set = TLFontSetRef::New(1);
    if (!set) return nullptr;
    holder = new tl_client::DefaultFontSetHolder{set.Detach()};
    return holder->fontSet;
  });
}

// Takes a reference only for a set of the caller's own. Null comes back for a null set and for the
// default set, whose lifetime the client state controls, so a null result means there is no
// reference to release.
MIVContainerHandle TLRetainFontSet(MIVContainerHandle fontSet) noexcept {
  auto* holder = tl_client::ClientState().defaultFontSet;
  if (fontSet == nullptr || (holder && holder->fontSet == fontSet)) return nullptr;
  return tl_client::TLAddRef(fontSet);
}

MIVContainerHandle TLNewFontSet() noexcept {
  // Detach hands the reference to the caller, who has to release the set.
  return GuardedCall<MIVContainerHandle>(nullptr, [] { return TLFontSetRef::New(1).Detach(); });
}

// The set and the list last for this call only. TLGetNthFamilyName builds its own list when it
// misses the cache, so the grouping key has to be the same there for the indexes to correspond.
int32_t TLGetNumFamilies(MIVContainerHandle fontSet, const char* groupingKey) noexcept {
  return GuardedCall<int32_t>(0, [&] {
    TLFontSetRef set = SetOrTemporary(fontSet);
    return TLFamilyListRef::New(set, GroupingOf(groupingKey)).GetNumFamilies();
  });
}

int32_t TLGetNumFontsInFamily(MIVContainerHandle, MIVContainerHandle family) noexcept {
  return GuardedCall<int32_t>(0, [&] { return TLFamilyRef(family).GetNumFonts(); });
}

MIVContainerHandle TLGetNthFontInFamily(MIVContainerHandle, MIVContainerHandle family,
                                        int32_t index) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&] {
    return TLFamilyRef(family).GetNthFont(index).Get();  // the family keeps it
  });
}

int32_t TLIsCMapAvailable(MIVContainerHandle fontSet, const char* cmapName) noexcept {
  return GuardedCall<int32_t>(0, [&] {
    TLFontSetRef set = SetOrTemporary(fontSet);
    return set.FindCMap(cmapName) ? 1 : 0;
  });
}

MIVContainerHandle TLFindFont(MIVContainerHandle fontSet, const char* name, int32_t kind) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (name == nullptr) return nullptr;
    TLFontSetRef set = SetOrTemporary(fontSet);
    MIVString matched;
    // kind is widened with its sign, like the script in FindFont. The matched CMap name is dropped
    // here; TLFindFontSimple is the call that reports it.
    MIVContainerHandle font = set.FindFontSimple(name, matched, nullptr, nullptr,
                                             static_cast<TLWord>(static_cast<intptr_t>(kind)));
    return KeepIfTemporary(fontSet, font);
  });
}

// A find of kind 2 in a set that exists for this call only.
MIVContainerHandle TLFindFontInNewSet(const char* name) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    TLFontSetRef set = TLFontSetRef::New(1);
    const int32_t kinds[1] = {2};
    const TLWord values[1] = {0x40000000};
    int32_t exact = 0, axisCount = 0;
    MIVString matched;
    MIVContainerHandle font =
        set.FindFont(name, 0, kinds, 1, values, 1, &exact, matched, nullptr, &axisCount);
    // The set here is a local one, so null is passed as the given set. That makes the client keep
    // the font after the set's release, until the caches are freed.
    return KeepIfTemporary(nullptr, font);
  });
}

// *length is the capacity on entry and the name's length on return. A null output gives the needed
// length with kClassicTooSmall, so a caller can ask for the size first. For a 10-byte name, 9 is
// too small, 10 fits without a terminator and 11 gets one.
uint8_t TLGetPSNameFromMenuName(MIVContainerHandle fontSet, const char* menuName,
                                const int32_t* nameLength, const int32_t* style, char* output,
                                int32_t* length, uintptr_t platform, uintptr_t,
                                uintptr_t last) noexcept {
  return ClassicCall("TLGetPSNameFromMenuName", [&]() -> ClassicResultCode {
    if (length == nullptr) return kTLErrOther;
    TLFontSetRef set = SetOrTemporary(fontSet);
    const bool bold = style && style[0] != 0, italic = style && style[1] != 0;
    // A null nameLength is passed as 0, and a negative one is raised to 0 so that it does not
    // reach the engine as a meaningless word.
    MIVString name = set.FindPSNamePlat(
        menuName, nameLength ? static_cast<TLWord>(std::max(*nameLength, 0)) : 0, platform,
        bold ? 700 : 400, italic ? 1 : 0, 0, last, 0);
    if (name.Empty()) return kClassicNothingFound;
    const auto n = static_cast<int32_t>(std::strlen(name.Text()));
    if (n > *length || output == nullptr) {
      *length = n;
      return kClassicTooSmall;
    }
    std::memcpy(output, name.Text(), static_cast<size_t>(n));
    // Terminated whenever the buffer has room; an exact fit is the caller's length-counted text.
    if (n < *length) output[n] = 0;
    *length = n;
    return kTLNoErr;
  });
}

void TLAddCurrentDirectory(MIVContainerHandle fontSet, uintptr_t kind) noexcept {
  GuardedCall([&] {
    // There is no temporary set in this case: a directory added to one would be gone with it when
    // the call ends.
    if (fontSet == nullptr) return;
    TLFontSetRef set(fontSet);
    char16_t path[TLNameList::kNameCharacters];
    if (!CurrentDirectoryW(TLNameList::kNameCharacters, path)) return;
    // entry borrows the local path array, which lasts beyond the AddDirectories call that reads
    // it.
    const TLDirectoryEntry entry{kind, path};
    AddDirectories(set, &entry, 1, nullptr);
  });
}

namespace {
// *path widened into 260 characters with its terminator; false when absent, ill-formed or too
// long.
bool WidenPath(const char* const* path, char16_t (&out)[TLNameList::kNameCharacters]) {
  return path != nullptr && *path != nullptr &&
         WidenUTF8(*path, out, TLNameList::kNameCharacters) != 0;
}
}  // namespace

int32_t TLAddFontDirectory(MIVContainerHandle fontSet, uintptr_t kind, uintptr_t,
                           const char* const* path, const char* const* secondPath) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    if (fontSet == nullptr || path == nullptr) return 0;
    TLFontSetRef set(fontSet);
    char16_t first[TLNameList::kNameCharacters], second[TLNameList::kNameCharacters];
    if (!WidenPath(path, first)) return 0;
    // A second path is optional, but one that is given and cannot be widened refuses the whole
    // call. Both conversions come before AddDirectories, so a refusal leaves the set unchanged.
    if (secondPath != nullptr && !WidenPath(secondPath, second)) return 0;
    const TLDirectoryEntry entry{kind, first};
    AddDirectories(set, &entry, 1, secondPath ? second : nullptr);
    return 1;
  });
}

int32_t TLAddFontDirectories(MIVContainerHandle fontSet, const TLNameSource* records,
                             int32_t count, const char* const* extraPath) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    // Null records are accepted with a count of 0; the call then passes on just the extra path, if
    // there is one.
    if (fontSet == nullptr || count < 0 || (records == nullptr && count > 0)) return 0;
    TLFontSetRef set(fontSet);
    TLNameList list(count);
    char16_t extra[TLNameList::kNameCharacters];
    if (extraPath != nullptr && !WidenPath(extraPath, extra)) return 0;
    // One record that cannot be appended refuses them all, before anything has reached the set.
    for (int32_t i = 0; i < count; ++i)
      if (!list.Append(records[i])) return 0;
    std::vector<TLDirectoryEntry> entries;
    // The entries point to names stored inside list. They are taken only once the list is
    // complete, and list must stay alive and unchanged until AddDirectories returns.
    for (int32_t i = 0; i < list.Count(); ++i) entries.push_back({list[i].value, list[i].name});
    AddDirectories(set, entries.data(), list.Count(), extraPath ? extra : nullptr);
    return 1;
  });
}

// Builds a component list of font, matrix and encoding for each name, then makes a composite font
// from it and the named CMap and adds that to the set. An unknown CMap, or a component with no
// font, ends the call with null before the set is changed.
MIVContainerHandle TLNewCompositeFontFromNames(MIVContainerHandle fontSet, const char* cmapName,
                                               const char* const* names,
                                               const int32_t* const* matrices,
                                               const TLEncodingRecord* const* encodings,
                                               int32_t count) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (fontSet == nullptr || count <= 0 || names == nullptr) return nullptr;
    TLFontSetRef set(fontSet);
    auto newList = tl_client::RequireProc<TLNewEmptyProc>(
        gTLFontDictInterfaceTable, TLFontDictInterfaceSel::ComponentFontsNew);
    MIVContainerHandle rawList = nullptr;
    tl_client::Check(newList(&rawList));
    TLObjectRef list = TLObjectRef::Adopt(rawList);
    TLCMapRef cmap = set.FindCMap(cmapName);
    if (!cmap) return nullptr;
    TLEncodingRef base;
    for (int32_t i = 0; i < count; ++i) {
      MIVString matched;
      TLFontDictRef font;
      // The kinds are tried in this order and the first hit wins, so kind 1 is used only when 0, 2
      // and 3 found nothing. matched is replaced at each try and therefore belongs to the font
      // that was taken.
      for (TLWord kind : {TLWord{0}, TLWord{2}, TLWord{3}, TLWord{1}}) {
        font = TLFontDictRef(set.FindFontSimple(names[i], matched, nullptr, nullptr, kind));
        if (font) break;
      }
      if (!font) return nullptr;
      TLEncodingRef encoding;
      // A component name that includes a CMap takes its encoding from that CMap, and the caller's
      // record for it is ignored. Otherwise the record is used, and without one the encoding stays
      // empty.
      if (matched.Empty()) {
        if (encodings && encodings[i]) encoding = TLEncodingRef(EncodingHandleOfRecord(encodings[i]));
      } else {
        TLCMapRef componentCMap = set.FindCMap(matched.Text());
        if (!componentCMap) return nullptr;
        encoding = EncodingFromCMap(componentCMap);
      }
      // The encoding of the first component, which may be empty, also becomes the base encoding of
      // the composite font.
      if (i == 0) base = encoding;
      // The identity matrix, used for a component without a matrix. Given matrices hold
      // fixed-point numbers: 65536 becomes 1.0, so 32768 in places 0 and 3 halves the component's
      // size.
      float matrix[6] = {1, 0, 0, 1, 0, 0};
      if (matrices && matrices[i])
        for (int k = 0; k < 6; ++k) matrix[k] = tl_client::FloatFromFixed(matrices[i][k]);
      CallFontDict<TLComponentFontsAddProc>(TLFontDictInterfaceSel::ComponentFontsAdd, list.Get(),
                                            font.Get(), matrix, encoding.Get());
    }
    auto newComposite = tl_client::RequireProc<TLFontDictNewCompositeFontProc>(
        gTLFontDictInterfaceTable, TLFontDictInterfaceSel::NewCompositeFont);
    MIVContainerHandle raw = nullptr;
    tl_client::Check(newComposite(&raw, cmap.Get(), list.Get(), base.Get(), nullptr));
    TLFontDictRef composite = AdoptAs<TLFontDictRef>(raw);
    if (!composite) return nullptr;
    // The set must hold the font before the return, because the local holder then releases its
    // reference and the caller gets a bare handle.
    CallFontSet<TLFontSetAddFontProc>(FS::AddFont, set.Get(), composite.Get(), uint8_t{0});
    return composite.Get();  // the set keeps it
  });
}
