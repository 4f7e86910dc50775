// Family names by index (cached), family lookup by name, syncing a font set, font lookup with
// CMap and design values, writing scripts, platform menu names and the names behind a menu name.
#include <cstring>

#include "fonts/classic/cache_maps.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/font_dict_queries.h"
#include "fonts/classic/font_set_queries.h"
#include "fonts/classic/stack_or_heap_holder.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/numeric/fixed_saturate.h"

namespace tl_classic {
namespace {

namespace FS = TLFontSetInterfaceSel;
// Stands for no particular script. TLFindScript reports it until a script is found, and as a
// scriptFilter it switches off the comparison with the font's writing script.
constexpr int32_t kAnyScript = 0x40000000;

// A cached family can have a null name, when it has no fonts or no readable name. Callers are
// given "" then, so a null text after TLGetNthFamilyName means that the call itself failed.
const char* OrEmpty(const char* text) { return text ? text : ""; }

int32_t CMapDirection(const TLCMapRef& cmap) {
  auto p = tl_client::RequireProc<TLCMapGetWritingDirectionProc>(
      gTLCMapInterfaceTable, TLCMapInterfaceSel::GetWritingDirection);
  int32_t direction = 0;
  tl_client::Check(p(cmap.Get(), &direction));
  return direction;
}

// The engine hands out the CMap with a reference, which the holder adopts and releases. The holder
// can be empty, so callers test it before asking for the CMap's name.
TLCMapRef CMapFromFontName(const TLFontSetRef& set, const char* name) {
  MIVContainerHandle cmap = nullptr;
  CallFontSet<TLFontSetFindCMapProc>(FS::FindCMapFromFontName, set.Get(), &cmap,
                                     reinterpret_cast<TLWord>(name));
  return AdoptAs<TLCMapRef>(cmap);
}

// The name's bytes written into a field of the names record (terminated when there is room).
void PutField(ClassicResultCode& result, TLFontNameField& field, const char* text, int32_t n) {
  // A null buffer means the caller does not want this name; the field is left as it is and cannot
  // cause kClassicTooSmall.
  if (field.buffer == nullptr) return;
  // field.length is the capacity on entry and the text's length on return. For a 10-byte name, a
  // capacity of 11 gives the text and a terminator, 10 gives the text with no terminator, and 9
  // copies nothing, sets kClassicTooSmall and still returns 10, the length needed.
  if (n > field.length) {
    result = kClassicTooSmall;
  } else {
    std::memcpy(field.buffer, text, static_cast<size_t>(n));
    if (n < field.length) field.buffer[n] = 0;
  }
  field.length = n;
}

// Fills one field from the font's name value. A failed read has two meanings, told apart by size:
// a size grown beyond the capacity is the room needed and is passed back with kClassicTooSmall,
// while any other failure counts as a missing name and gives length 0 without touching result.
void CopyFontNameToField(ClassicResultCode& result, FontNameKey key, TLFontNameField& field,
                         const TLFontDictRef& font) {
  if (field.buffer == nullptr) return;
  const int32_t capacity = field.length;
  int32_t size = capacity;
  if (GetFontNameValue(key, 0, font, field.buffer, &size, false)) {
    field.length = size;
  } else if (size > capacity) {
    result = kClassicTooSmall;
    field.length = size;
  } else {
    field.length = 0;
  }
}

// The same for a wide name from FindNames, which first has to be narrowed for the font. When the
// room is too small, length goes back to the capacity, so here the needed size is not passed on.
void CopyNarrowedNameToField(ClassicResultCode& result, const char16_t* name, int32_t length,
                             TLFontNameField& field, const TLFontDictRef& font) {
  if (field.buffer == nullptr) return;
  const int32_t capacity = field.length;
  int32_t size = capacity;
  if (NarrowFontText(field.buffer, &size, font, name, length, false)) {
    field.length = size;
  } else if (size > capacity) {
    result = kClassicTooSmall;
    field.length = capacity;
  } else {
    field.length = 0;
  }
}

// Asks the set for the family and style names behind a menu name. Both lengths go in as the
// capacity of 256 characters and come back as the lengths of the names, which are counted text: a
// name of 256 characters fills its array and leaves no place for a terminator.
bool FindNames(const TLFontSetRef& set, const char16_t* text, int32_t length, uint32_t selector,
               char16_t (&family)[256], int32_t* familyLength, char16_t (&style)[256],
               int32_t* styleLength) {
  auto p = tl_client::RequireProc<TLFontSetFindNamesProc>(gTLFontSetInterfaceTable,
                                                         FS::FindNames);
  int32_t found = 0;
  MIVStringAtom atom = nullptr;
  *familyLength = 256;
  *styleLength = 256;
  tl_client::Check(p(set.Get(), &found, text, static_cast<TLWord>(length), selector, &atom,
                     family, familyLength, style, styleLength, 0, 0));
  // The PostScript name is not used here. The holder takes over the atom so that its reference is
  // released.
  MIVString ps(atom, true);
  // The lengths are checked against the arrays before callers use them to read the names; one
  // outside 0 to 256 makes the whole lookup count as not found.
  return found != 0 && *familyLength >= 0 && *familyLength <= 256 && *styleLength >= 0 &&
         *styleLength <= 256;
}

}  // namespace
}  // namespace tl_classic

using namespace tl_classic;

// Answers from the cache when it can. Otherwise it builds a family list, reads the name from the
// family's first font and stores family and name under grouping, set and index. The key is the
// caller's handle, so all calls with a null set share entries although each miss works on a new
// temporary set.
MIVContainerHandle TLGetNthFamilyName(MIVContainerHandle fontSet, const char* groupingKey,
                                      int32_t index, const char** name) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    const uint32_t kind = GroupingOf(groupingKey);
    if (auto* node = FindFontNameNode(kind, fontSet, index)) {
      if (name) *name = OrEmpty(node->name);
      return node->family;
    }
    TLFontSetRef set = SetOrTemporary(fontSet);
    TLFamilyRef family = TLFamilyListRef::New(set, kind).GetNthFamily(index);
    const char* text = nullptr;
    if (family.GetNumFonts() >= 1) {
      TLFontDictRef font = family.GetNthFont(0);
      char buffer[256];
      int32_t size = sizeof buffer;
      // For grouping 1 the native family name is tried first and the plain one is the fallback.
      // For grouping 0 the plain name is the only attempt.
      bool ok = GetFontNameValue(kind == 1 ? FontNameKey::kFamilyNameNative
                                           : FontNameKey::kFamilyName,
                                 0, font, buffer, &size, true) != 0;
      if (!ok && kind == 1) {
        // The failed call may have changed size, so the capacity is set again before the second
        // attempt.
        size = sizeof buffer;
        ok = GetFontNameValue(FontNameKey::kFamilyName, 0, font, buffer, &size, true) != 0;
      }
      // The buffer ends with this block while the cache node goes on pointing to the name, so the
      // interned text is stored.
      if (ok) text = InternCString(buffer);
    }
    // Detach passes the holder's reference to the cache, so the returned family outlives the
    // temporary set and list. The node is added even when text is null, which saves asking the
    // engine again for a nameless family.
    auto* node = InsertFontName(kind, fontSet, index, family.Detach(), text);
    if (name) *name = OrEmpty(node->name);
    return node->family;
  });
}

// A linear search through TLGetNthFamilyName, so one call also fills the name cache up to the
// match. The comparison is exact and case-sensitive, and the lowest index wins when two families
// share a name. Without a match, *index is not written.
MIVContainerHandle TLGetFamilyIndex(MIVContainerHandle fontSet, const char* groupingKey,
                                    const char* name, int32_t* index) noexcept {
  if (name == nullptr) return nullptr;
  const int32_t count = TLGetNumFamilies(fontSet, groupingKey);
  for (int32_t i = 0; i < count; ++i) {
    const char* text = nullptr;
    MIVContainerHandle family = TLGetNthFamilyName(fontSet, groupingKey, i, &text);
    if (family && text && std::strcmp(text, name) == 0) {
      if (index) *index = i;
      return family;
    }
  }
  return nullptr;
}

int32_t TLSyncFontSet(MIVContainerHandle fontSet, uintptr_t, uint32_t flag) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    TLFontSetRef set = SetOrTemporary(fontSet);
    int32_t count = 0;
    // Just the lowest bit of flag reaches the engine: 3 is passed as 1, and 2 as 0.
    CallFontSet<TLFontSetSyncProc>(FS::Sync, set.Get(), &count, TLWord{flag & 1u});
    // The count of the last sync is remembered per caller's handle. The first sync of a set merely
    // records its count; a later one that returns a different count also drops the cached family
    // names. Those are stored by index, and an index may stand for another family once the set has
    // changed.
    auto* node = FindFontSetSyncNode(fontSet);
    if (node == nullptr) {
      InsertFontSetSync(fontSet, static_cast<uintptr_t>(static_cast<intptr_t>(count)));
    } else if (static_cast<int32_t>(node->syncCount) != count) {
      node->syncCount = static_cast<uintptr_t>(static_cast<intptr_t>(count));
      FreeFontNameCacheNodes();
    }
    return count;
  });
}

MIVContainerHandle TLFindFontSimple(MIVContainerHandle fontSet, const char* name, uintptr_t flags,
                                    const char** cmapName, int32_t* direction,
                                    int32_t* designVector, int32_t* axisCount) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (name == nullptr) return nullptr;
    TLFontSetRef set = SetOrTemporary(fontSet);
    MIVString matched;
    float values[4] = {};
    int32_t axes = 0;
    MIVContainerHandle font = set.FindFontSimple(name, matched, values, &axes, flags);
    // Design values are handed out only with a vector to put them in. Without one, *axisCount
    // becomes 0 even if the font has axes. With one, all four entries are written whatever the
    // axis count, so the caller's array needs room for four.
    if (axes != 0 && designVector != nullptr) {
      if (axisCount) *axisCount = axes;
      for (int i = 0; i < 4; ++i) {
        const double v = values[i] * 65536.0;
        // Rounds to the nearest 1/65536, halves away from zero, since the conversion itself
        // truncates. A value of 1.5 gives 98304 + 0.5, cut to 98304; -1.5 gives -98304 - 0.5, cut
        // to -98304. Values beyond the range saturate.
        designVector[i] = SaturateTruncToInt32(v < 0 ? v - 0.5 : v + 0.5);
      }
    } else if (axisCount) {
      *axisCount = 0;
    }
    TLCMapRef cmap;
    // The matched name is the CMap part the engine found in the requested name. It is empty for a
    // plain font name, and then cmapName and direction are cleared.
    if (!matched.Empty()) cmap = set.FindCMap(matched.Text());
    if (cmap) {
      if (cmapName) *cmapName = InternString(cmap.GetName());
      if (direction) *direction = CMapDirection(cmap);
    } else {
      if (cmapName) *cmapName = nullptr;
      if (direction) *direction = 0;
    }
    // This must run while set is still alive: a font from a temporary set gets its extra reference
    // before the set is released at the end of the lambda.
    return KeepIfTemporary(fontSet, font);
  });
}

void TLFindScript(MIVContainerHandle fontSet, const char* name, uintptr_t word, int32_t* script,
                  const char** cmapName) noexcept {
  // Both outputs get their defaults before anything can throw, so a failed lookup still leaves
  // them defined.
  if (script) *script = kAnyScript;
  if (cmapName) *cmapName = nullptr;
  GuardedCall([&] {
    TLFontSetRef set = SetOrTemporary(fontSet);
    int32_t found = kAnyScript;
    CallFontSet<TLFontSetFindScriptProc>(FS::FindScript, set.Get(), &found,
                                         reinterpret_cast<TLWord>(name), word);
    if (script) *script = found;
    TLCMapRef cmap = CMapFromFontName(set, name);
    if (cmap && cmapName) *cmapName = InternString(cmap.GetName());
  });
}

// Gets the menu name as wide text and narrows it into the caller's buffer. *size is the capacity
// on entry. It is zeroed early and set again only after the narrowing, so each earlier way out
// reports a length of 0 with kClassicNothingFound.
uint8_t TLGetPlatformMenuName(MIVContainerHandle font, char* buffer, int32_t* size, uintptr_t w1,
                              uintptr_t w2) noexcept {
  if (size == nullptr) return kClassicNothingFound;
  const int32_t capacity = *size;
  *size = 0;
  uint8_t result = kClassicNothingFound;
  GuardedCall([&] {
    TLFontDictRef held(font);
    auto p = tl_client::RequireProc<TLFontDictGetPlatformMenuNameProc>(
        gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetPlatformMenuName);
    StackOrHeapHolder<char16_t, 1536> name;
    int32_t length = static_cast<int32_t>(name.Capacity()), found = 0;
    tl_client::Check(p(held.Get(), &found, name.Data(), &length, w1, w2));
    // The first try uses the holder's initial capacity. If it finds nothing, the length that came
    // back sizes the buffer for exactly one more try; a negative length cannot be a size and ends
    // the call.
    if (!found) {
      if (length < 0) return;
      name.Resize(static_cast<size_t>(length));
      length = static_cast<int32_t>(name.Capacity());
      tl_client::Check(p(held.Get(), &found, name.Data(), &length, w1, w2));
      if (!found) return;
    }
    // The length comes from the engine, so it is checked against the buffer before that many
    // characters are read.
    if (length <= 0 || static_cast<size_t>(length) > name.Capacity()) return;
    int32_t written = capacity;
    const bool ok = NarrowFontText(buffer, &written, held, name.Data(), length, false) != 0;
    *size = written;
    result = ok ? uint8_t{kTLNoErr} : kClassicTooSmall;
  });
  return result;
}

// Finds the PostScript name for a menu name, then the font, then fills the wanted fields. A field
// that is too small sets result and the others are still filled. Returns after the PostScript name
// that skip the other fields leave their lengths at the caller's capacities, and the code can
// still be kTLNoErr.
uint8_t TLGetFontNamesFromMenuName(MIVContainerHandle fontSet, const char* menuName,
                                   const int32_t* nameLength, const int32_t* style,
                                   TLFontNamesRecord* names, uintptr_t platform,
                                   int32_t scriptFilter, uintptr_t word) noexcept {
  ClassicResultCode result = kTLNoErr;
  const ClassicResultCode code = ClassicCall("TLGetFontNamesFromMenuName", [&]() -> ClassicResultCode {
    if (menuName == nullptr || names == nullptr) return kClassicNothingFound;
    TLFontSetRef set = SetOrTemporary(fontSet);
    // A positive *nameLength is an upper limit: "Arial" with 3 gives 3, and with 10 gives 5. A
    // null, zero or negative length means the text runs to its terminator.
    const int32_t length = nameLength && *nameLength > 0
                               ? static_cast<int32_t>(strnlen(menuName, static_cast<size_t>(*nameLength)))
                               : static_cast<int32_t>(std::strlen(menuName));
    const bool bold = style && style[0] != 0, italic = style && style[1] != 0;
    MIVString ps = set.FindPSNamePlat(menuName, static_cast<TLWord>(length), platform,
                                  bold ? 700 : 400, italic ? 1 : 0, 0, word, 0);
    if (ps.Empty()) return kClassicNothingFound;
    PutField(result, names->psName, ps.Text(), static_cast<int32_t>(std::strlen(ps.Text())));
    MIVString matched;
    TLFontDictRef font(set.FindFontSimple(ps.Text(), matched, nullptr, nullptr, kAnyScript));
    if (font) {
      if (scriptFilter != kAnyScript && font.GetWritingScript() != scriptFilter) return result;
      CopyFontNameToField(result, FontNameKey::kFamilyName, names->family, font);
      CopyFontNameToField(result, FontNameKey::kStyleName, names->style, font);
      CopyFontNameToField(result, FontNameKey::kFamilyNameNative, names->nativeFamily, font);
      CopyFontNameToField(result, FontNameKey::kStyleNameNative, names->nativeStyle, font);
      return result;
    }
    // No font came from the simple find. The looser find below is accepted only for writing script
    // 0, so a filter for another script ends here with just the PostScript name filled.
    if (scriptFilter != 0 && scriptFilter != kAnyScript) return result;
    const int32_t kinds[2] = {2, 3};
    const TLWord values[1] = {0x40000000};
    font = TLFontDictRef(set.FindFont(ps.Text(), 0, kinds, 2, values, 1, nullptr, matched,
                                  nullptr, nullptr));
    if (!font || font.GetWritingScript() != 0) return result;
    char16_t wide[1024];
    if (length > 1024) return result;
    for (int32_t i = 0; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(menuName[i]);
      // Widening byte by byte is right for ASCII only, where byte and UTF-16 unit are equal. A
      // name with any higher byte is not looked up further.
      if (byte >= 0x80) return result;
      wide[i] = byte;
    }
    char16_t family[256], styleName[256];
    int32_t familyLength = 0, styleLength = 0;
    if (names->psName.buffer || names->family.buffer || names->style.buffer) {
      // Selector 0 asks for the plain names and selector 1, below, for the native ones. Both calls
      // use the same arrays, so the plain names are copied out before the second call overwrites
      // them.
      if (!FindNames(set, wide, length, 0, family, &familyLength, styleName, &styleLength))
        return result;
      CopyNarrowedNameToField(result, family, familyLength, names->family, font);
      CopyNarrowedNameToField(result, styleName, styleLength, names->style, font);
    }
    if (names->nativeFamily.buffer || names->nativeStyle.buffer) {
      if (!FindNames(set, wide, length, 1, family, &familyLength, styleName, &styleLength))
        return result;
      CopyNarrowedNameToField(result, family, familyLength, names->nativeFamily, font);
      CopyNarrowedNameToField(result, styleName, styleLength, names->nativeStyle, font);
    }
    return result;
  });
  return code;
}
