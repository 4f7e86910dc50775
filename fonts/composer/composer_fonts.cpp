/*
 * Finds installed fonts and loads them into ComposerFont records, keeping one shared font set and
 * the family list made from it. Searches and menus read the engine through a FamilyCatalog
 * adapter, which brings the shared list up to date as it is queried. Helpers let engine errors out
 * as exceptions, and the operations that use them run inside ComposerCall, which turns those into
 * codes. A record filled here owns its font, so it is released separately from the shared caches.
 */
#include "fonts/composer/composer_fonts.h"

#include <cstring>
#include <string>

#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_refs.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/composer/composer_errors.h"
#include "platform/tessary/gp_suites.h"

namespace composer {
namespace {

using tl_client::Check;
using tl_client::RequireProc;

// Engine procs as the composer calls them.
using FontSetNewFn = MIVErrorHandle (*)(TLOut out, uint8_t flag);
using FontSetSyncFn = MIVErrorHandle (*)(TLObj set, int32_t* count, TLWord flag);
using FamilyListNewFn = MIVErrorHandle (*)(TLOut out, TLObj set, TLWord grouping);
using CountFn = MIVErrorHandle (*)(TLObj object, int32_t* count);
using NthFamilyFn = MIVErrorHandle (*)(TLObj list, TLWord index, TLOut family);

constexpr TLWord kAnyNameKind = 0x40000000;
// Returned as a plain code, not thrown, so FindComposerFont hands it to its caller like any other
// error.
constexpr int32_t kNoFont = 3;
const char* const kSection = "Font Preferences";
const char* const kFamilyKey = "Standard Font Family";
const char* const kStyleKey = "Standard Font Style";

// families is built from set, and synced is the font count it was built for. The three change
// together: a list without its matching count would be taken as current or rebuilt needlessly.
struct FontState {
  tl_classic::TLObjectRef set;
  tl_classic::TLObjectRef families;
  int32_t synced = -1;
};
FontState& State() {
  static FontState state;
  return state;
}

// The engine hands over a new reference, so it is adopted without taking another.
tl_classic::TLObjectRef NewFontSet() {
  auto p = RequireProc<FontSetNewFn>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::NewProc);
  MIVContainerHandle set = nullptr;
  Check(p(&set, 1));
  return tl_classic::TLObjectRef::Adopt(set);
}

// The family list, made again when the set's font count changed since it was made.
MIVContainerHandle GetInstalledFamilies() {
  // The returned handle still belongs to the shared state. It must not be released by the caller
  // or kept across a later call, which may replace the list.
  FontState& s = State();
  if (!s.set) s.set = NewFontSet();
  auto sync = RequireProc<FontSetSyncFn>(gTLFontSetInterfaceTable, TLFontSetInterfaceSel::Sync);
  int32_t count = 0;
  Check(sync(s.set.Get(), &count, 0));
  // With a list made at 120 fonts, a sync that reports 120 reuses it and one that reports 121
  // builds a new one.
  if (s.families && count == s.synced) return s.families.Get();
  // Dropped before the new list is requested, so if that request fails the state holds no list and
  // the next call tries again.
  s.families.Reset();
  auto make = RequireProc<FamilyListNewFn>(gTLFamilyListInterfaceTable, TLFamilyListInterfaceSel::NewList);
  MIVContainerHandle list = nullptr;
  Check(make(&list, s.set.Get(), 1));
  s.families.Reset(list);
  s.synced = count;
  return list;
}

// The index is a position in the current list. A rebuild can shift positions, so an index should
// be used soon after the search that gave it.
MIVContainerHandle Family(int32_t m) {
  auto p = RequireProc<NthFamilyFn>(gTLFamilyListInterfaceTable, TLFamilyListInterfaceSel::GetNthFamily);
  MIVContainerHandle family = nullptr;
  Check(p(GetInstalledFamilies(), static_cast<TLWord>(m), &family));
  return family;
}

// Font n of family m with a reference of the holder's own (empty when the engine has none).
tl_classic::TLFontDictRef FamilyFont(int32_t m, int32_t n) {
  ::TLObjectRef font;
  ::TLFamilyRef{{Family(m)}}.GetNthFont(&font, static_cast<TLWord>(n));
  tl_classic::TLFontDictRef held;
  held.Reset(font.handle);
  return held;
}

std::string NameOf(const tl_classic::TLFontDictRef& font, NameReader reader) {
  char name[kNameBufferBytes] = {};
  AcquireNameString(font, reader, name);
  return name;
}

// Has no data of its own; each query goes through GetInstalledFamilies, so it syncs the font set
// first. Queries can throw, so callers need a ComposerCall around them.
class EngineFamilies : public FamilyCatalog {
 public:
  int32_t FamilyCount() const override {
    auto p = RequireProc<CountFn>(gTLFamilyListInterfaceTable, TLFamilyListInterfaceSel::GetNumFamilies);
    int32_t count = 0;
    Check(p(GetInstalledFamilies(), &count));
    return count;
  }
  int32_t FontCount(int32_t m) const override {
    auto p = RequireProc<CountFn>(gTLFamilyInterfaceTable, TLFamilyInterfaceSel::GetNumFonts);
    int32_t count = 0;
    Check(p(Family(m), &count));
    return count;
  }
  std::string FamilyName(int32_t m, int32_t n) const override { return NameOf(FamilyFont(m, n), &ReadFamilyName); }
  std::string StyleName(int32_t m, int32_t n) const override { return NameOf(FamilyFont(m, n), &ReadStyleName); }
  bool MenuExcluded(int32_t m, int32_t n) const override { return IsMenuExcludedFont(FamilyFont(m, n)); }
};

void ComposerFontMetrics(ComposerFont* record) {
  // Zeros are a usable starting point: SetComposerFontBox turns an all-zero box into ascent 1.0,
  // descent 0.2 and width 1.0.
  float box[4] = {0, 0, 0, 0};
  tl_classic::TLFontDictRef(record->font).GetFontBBox(box);
  SetComposerFontBox(record, box);
}

// Font n of family m into the record; 3 when the family has no such font.
QXErr LoadComposerFont(int32_t m, int32_t n, ComposerFont* record) {
  // The tag is written before the font is known to exist, so success is judged by the return code
  // or the handle, not by the tag.
  record->tag = kComposerFontTag;
  record->font = FamilyFont(m, n).Detach();
  if (!record->font) return kNoFont;
  ComposerFontMetrics(record);
  return 0;
}

// The installed font of that name (any name kind) into the record; false when there is none.
bool FindFontByName(const char* name, ComposerFont* record) {
  // A separate set made for this search, so the shared set, its family list and the synced count
  // stay as they are.
  const tl_classic::TLObjectRef set = NewFontSet();
  ::TLObjectRef font;
  MIVString matched;
  ::TLFontSetRef{{set.Get()}}.FindFontSimple(&font, reinterpret_cast<TLWord>(name), matched, 0, 0, kAnyNameKind);
  if (!font.handle) return false;
  record->tag = kComposerFontTag;
  // Detach passes the holder's reference to the record, which keeps the font after the local set
  // is gone.
  record->font = tl_classic::TLObjectRef(font.handle).Detach();
  if (!record->font) return false;
  ComposerFontMetrics(record);
  return true;
}

std::string FontNameText(const tl_classic::TLFontDictRef& font) {
  const MIVString name = font.GetFontName();
  return name.Text() ? name.Text() : "";
}

// Building a std::string from a null pointer is undefined, so optional arguments pass through here
// and null becomes empty.
std::string Text(const char* text) { return text ? text : ""; }

QXErr ComposerFontName(const ComposerFont& record, char* name) {
  return ComposerCall([&]() -> QXErr {
    Q_CopyString(FontNameText(tl_classic::TLFontDictRef(record.font)).c_str(), kNameBufferBytes, name);
    return 0;
  });
}

QXErr ComposerFontFamilyName(const ComposerFont& record, char* family) {
  return ComposerCall([&]() -> QXErr {
    AcquireNameString(tl_classic::TLFontDictRef(record.font), &ReadFamilyName, family);
    return 0;
  });
}

QXErr ComposerFontStyleName(const ComposerFont& record, char* style) {
  return ComposerCall([&]() -> QXErr {
    AcquireNameString(tl_classic::TLFontDictRef(record.font), &ReadStyleName, style);
    return 0;
  });
}

}  // namespace

// The catalogue object lives until the program ends and stays valid after FreeComposerFontCaches,
// because the engine objects are kept in State().
const FamilyCatalog& InstalledFamilies() {
  static const EngineFamilies families;
  return families;
}

bool IsMenuExcludedFont(const tl_classic::TLFontDictRef& font) {
  if (!font) return false;
  if (font.GetFontTechnology() == 3) return true;
  const std::string name = FontNameText(font);
  // Whole names are compared, case included, so "KorvaneSansMM-Bold" would not match here.
  return name == "KorvaneSansMM" || name == "KorvaneSerifMM";
}

// The record should come in without a font, since loading overwrites the handle without releasing
// it. A given font name that is not installed leads straight to the defaults; family and style are
// consulted just when the name is null or empty.
QXErr FindComposerFont(const EffectInData*, const char* font_name, const char* family, const char* style,
                       const char* default_family, const char* default_style, uint8_t* found, ComposerFont* record) {
  bool matched = false;
  const QXErr err = ComposerCall([&]() -> QXErr {
    if (font_name && font_name[0]) {
      if (FindFontByName(font_name, record)) {
        matched = true;
        return 0;
      }
      ReleaseComposerFont(record);
    } else {
      const FontChoice choice = FindFontByFamilyStyle(InstalledFamilies(), Text(family), Text(style), "");
      if (choice.found) {
        // Set before loading, so found tells that the search matched, while the return code tells
        // whether the font was loaded.
        matched = true;
        return LoadComposerFont(choice.family, choice.font, record);
      }
    }
    FontChoice fallback = FindFontByFamilyStyle(InstalledFamilies(), Text(default_family), Text(default_style), "");
    // A negative family means the defaults matched nothing, and font 0 of family 0 is taken
    // instead.
    if (fallback.family < 0) fallback.family = fallback.font = 0;
    return LoadComposerFont(fallback.family, fallback.font, record);
  });
  // Runs after ComposerCall has turned exceptions into codes, so a failed call leaves no font in
  // the record and found is still written.
  if (err) ReleaseComposerFont(record);
  if (found) *found = matched ? 1 : 0;
  return err;
}

QXErr FontNameForFamilyStyle(const EffectInData* in, const char* family, const char* style, const char* default_family,
                             const char* default_style, uint8_t* found, char* name) {
  // Emptied first so that a failed search leaves an empty name.
  name[0] = '\0';
  ComposerFont record;
  QXErr err = FindComposerFont(in, nullptr, family, style, default_family, default_style, found, &record);
  if (!err) err = ComposerFontName(record, name);
  ReleaseComposerFont(&record);
  return err;
}

QXErr FamilyStyleForFontName(const EffectInData* in, const char* font_name, const char* default_family,
                             const char* default_style, uint8_t* found, char* family, char* style) {
  family[0] = style[0] = '\0';
  ComposerFont record;
  // The defaults also stand in for the wanted family and style. With an empty font name they are
  // searched as a request, so found can be 1; with an unknown name they are the fallback and found
  // is 0.
  QXErr err = FindComposerFont(in, font_name, default_family, default_style, default_family, default_style, found,
                               &record);
  if (!err) err = ComposerFontFamilyName(record, family);
  if (!err) err = ComposerFontStyleName(record, style);
  ReleaseComposerFont(&record);
  return err;
}

QXErr ReadFontPreferences(const EffectInData* in, EffectOutData* out, const char* family_key, const char* style_key,
                          const char* default_family, const char* default_style, char* family, char* style) {
  // The defaults go in first, so each later exit leaves usable names in both buffers.
  Q_CopyString(Text(default_family).c_str(), kNameBufferBytes, family);
  Q_CopyString(Text(default_style).c_str(), kNameBufferBytes, style);
  const void* acquired = nullptr;
  if (QXErr err = SuiteAcquire(in, out, QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION, nullptr,
                               &acquired))
    return err;
  const auto* suite = static_cast<const QXGP_PersistentDataSuite1*>(acquired);
  const char* fkey = family_key ? family_key : kFamilyKey;
  const char* skey = style_key ? style_key : kStyleKey;
  QXGP_PersistentBlobH blob = nullptr;
  uint8_t has_family = 0, has_style = 0;
  char stored_family[kNameBufferBytes] = {}, stored_style[kNameBufferBytes] = {};
  QXErr err = suite->GetApplicationBlob(&blob);
  if (!err) err = suite->DoesKeyExist(blob, kSection, fkey, &has_family);
  if (!err) err = suite->DoesKeyExist(blob, kSection, skey, &has_style);
  // Both keys are required, so a stored family is never combined with a default style.
  if (!err && has_family && has_style) {
    err = suite->GetString(blob, kSection, fkey, nullptr, kNameBufferBytes, stored_family, nullptr);
    if (!err) err = suite->GetString(blob, kSection, skey, nullptr, kNameBufferBytes, stored_style, nullptr);
    if (!err) {
      ComposerFont record;
      uint8_t found = 0;
      // The return code is not looked at; found alone decides. The stored strings are then copied
      // as they are, not the names of the font that was loaded.
      FindComposerFont(in, nullptr, stored_family, stored_style, default_family, default_style, &found, &record);
      if (found) {
        Q_CopyString(stored_family, kNameBufferBytes, family);
        Q_CopyString(stored_style, kNameBufferBytes, style);
      }
      ReleaseComposerFont(&record);
    }
  }
  SuiteRelease(in, out, QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION, nullptr);
  // Host errors while reading end here as 0 with the defaults kept; a failed suite acquisition is
  // the one error returned.
  return 0;
}

QXErr WriteFontPreferences(const EffectInData* in, EffectOutData* out, const char* family_key, const char* style_key,
                           const char* family, const char* style) {
  const void* acquired = nullptr;
  if (SuiteAcquire(in, out, QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION, nullptr, &acquired))
    return 0;
  const auto* suite = static_cast<const QXGP_PersistentDataSuite1*>(acquired);
  QXGP_PersistentBlobH blob = nullptr;
  // Host calls return 0 on success, so each step runs after the previous one worked, and a failed
  // family write skips the style.
  if (!suite->GetApplicationBlob(&blob) &&
      !suite->SetString(blob, kSection, family_key ? family_key : kFamilyKey, Text(family).c_str()))
    suite->SetString(blob, kSection, style_key ? style_key : kStyleKey, Text(style).c_str());
  SuiteRelease(in, out, QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION, nullptr);
  return 0;
}

// Nothing is returned, so a host error code is dropped here; a broker error has been shown by
// ComposerCall.
void FillFamilyMenu(WinComboBoxH box) {
  ComposerCall([&]() -> QXErr {
    composer::FillFamilyMenu(InstalledFamilies(), box);
    return 0;
  });
}

void FillStyleMenu(const char* family, const char* empty_style_text, WinComboBoxH box) {
  ComposerCall([&]() -> QXErr {
    composer::FillStyleMenu(InstalledFamilies(), Text(family), Text(empty_style_text), box);
    return 0;
  });
}

QXErr FreeComposerFontCaches() {
  return ComposerCall([]() -> QXErr {
    // The list goes before the set it was made from, and -1 marks that no count is recorded.
    // Loaded ComposerFont records hold their own references and are not affected.
    FontState& s = State();
    s.families.Reset();
    s.set.Reset();
    s.synced = -1;
    return 0;
  });
}

}  // namespace composer
