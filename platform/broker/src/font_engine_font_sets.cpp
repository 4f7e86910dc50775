// The stand-in font engine's font sets over the system's fonts (fontconfig lists them once per
// process, FreeType reads their names), families, font search and CMaps in sets
// (platform/broker/tl_font_set_procs.h).
#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/tl_font_set_procs.h"
#include "platform/broker/tl_stand_in.h"
#include "platform/broker/tl_stand_in_values.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// A CMap that sets offer without one having been added.
struct KnownCMap {
  const char* name;
  bool vertical;
};
// The order counts: NthAvailableCMap numbers these first, ahead of the set's own.
constexpr KnownCMap kCMaps[] = {{"Identity-H", false}, {"Identity-V", true}};

// The list holds its families and a family its fonts, so handles given out by NthFamily and
// NthFont stay good while the holder lives.
struct FamilyList : Counted {
  std::vector<HeldContainer> families;
};
struct Family : Counted {
  std::vector<HeldContainer> fonts;
};

MIVErrorHandle NoOut() { return TLError("no result address", 3); }
MIVErrorHandle NotASet() { return TLError("not a font set", 3); }

// The named instances of a variable face (face index `index` of the file at path), each read
// by FreeType as a face of its own.
std::vector<NamedInstance> NamedInstancesOf(FT_Face face, const std::string& path, FT_Long index) {
  std::vector<NamedInstance> out;
  FT_MM_Var* var = nullptr;
  if (!FT_HAS_MULTIPLE_MASTERS(face) || FT_Get_MM_Var(face, &var) != 0) return out;
  // Both counts are copied out because the next line frees the structure they are read from.
  const FT_UInt axes = var->num_axis, named = var->num_namedstyles;
  FT_Done_MM_Var(Library(), var);
  std::vector<FT_Fixed> coordinates(axes);
  for (FT_UInt i = 0; i < named; ++i) {
    FT_Face instance = nullptr;
    // FreeType takes a named instance as a number from bit 16 up, counted from 1 since 0 means the
    // plain face. The second instance (i = 1) of face 0 is opened as 0x20000.
    if (FT_New_Face(Library(), path.c_str(), (static_cast<FT_Long>(i + 1) << 16) | index,
                    &instance) != 0)
      continue;
    NamedInstance n;
    const char* ps = FT_Get_Postscript_Name(instance);
    n.psName = ps ? ps : "";
    n.style = instance->style_name ? instance->style_name : "";
    // Coordinates are 16.16 fixed point: 0x02BC0000 divided by 65536 is a weight of 700.
    if (axes > 0 && FT_Get_Var_Design_Coordinates(instance, axes, coordinates.data()) == 0)
      for (FT_Fixed c : coordinates) n.coordinates.push_back(static_cast<float>(c / 65536.0));
    FT_Done_Face(instance);
    // An instance whose coordinates could not be read has fewer values than the font has axes and
    // is dropped.
    if (n.coordinates.size() == axes) out.push_back(std::move(n));
  }
  return out;
}

// The names of every face of the file at path, appended to entries.
void ReadFaces(const std::string& path, std::vector<SetEntry>& entries) {
  FT_Library library = Library();
  if (library == nullptr) return;
  // The true number of faces is known once the first is open, so the loop starts with 1 and
  // corrects itself.
  FT_Long count = 1;
  for (FT_Long index = 0; index < count; ++index) {
    FT_Face face = nullptr;
    // A file FreeType cannot open adds nothing, which lets AddDirectory pass whatever files it
    // finds. A failure at a later face keeps the ones before it.
    if (FT_New_Face(library, path.c_str(), index, &face) != 0) return;
    count = face->num_faces;
    SetEntry e;
    e.path = path;
    e.faceIndex = static_cast<int32_t>(index);
    e.family = FamilyOf(face);
    e.style = StyleOf(face);
    const char* ps = FT_Get_Postscript_Name(face);
    e.psName = ps ? ps : "";
    // Version 0xFFFF is FreeType's mark for a font without an OS/2 table. Then just the bold flag
    // is left to tell the weight, and otherwise the entry keeps its defaults.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
      e.weight = os2->usWeightClass;
      e.width = os2->usWidthClass;
    } else if (face->style_flags & FT_STYLE_FLAG_BOLD) {
      e.weight = 700;
    }
    e.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    e.script = WritingScriptOf(face);
    e.instances = NamedInstancesOf(face, path, index);
    FT_Done_Face(face);
    // Checked after the face is closed, so a face without a family name is left out without
    // staying open.
    if (!e.family.empty()) entries.push_back(std::move(e));
  }
}

// The system's fonts, listed once per process (plain names; no engine object is kept).
const std::vector<SetEntry>& SystemFaces() {
  // Built by the first caller and not freed, so the reference stays valid for the whole process.
  // Fonts installed later do not show up, and if fontconfig was not ready at that moment the list
  // stays empty.
  static const std::vector<SetEntry>* faces = [] {
    auto* list = new std::vector<SetEntry>();
    if (!FontconfigReady()) return list;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::vector<std::string> files;
    if (set)
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        // The string belongs to the pattern, so it is copied before the set is destroyed.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
          files.emplace_back(reinterpret_cast<const char*>(file));
      }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // A collection file is listed once for each of its faces, while ReadFaces walks a file's faces
    // itself, so paths must be unique. Sorting is what makes std::unique work, and it gives the
    // entries a fixed order, which settles ties in RegularOf.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (const std::string& f : files) ReadFaces(f, *list);
    return list;
  }();
  return *faces;
}

// Copies names and traits but not the font handle, so the new entry starts unopened whatever the
// source holds. A field added to SetEntry has to be added here to reach the sets.
std::unique_ptr<SetEntry> CopyEntry(const SetEntry& e) {
  auto copy = std::make_unique<SetEntry>();
  copy->path = e.path;
  copy->faceIndex = e.faceIndex;
  copy->family = e.family;
  copy->style = e.style;
  copy->psName = e.psName;
  copy->weight = e.weight;
  copy->width = e.width;
  copy->italic = e.italic;
  copy->script = e.script;
  copy->instances = e.instances;
  return copy;
}

// The system fonts some set holds open, by file and face: every set hands out the same font for
// the same face while one holds it. No reference is kept here; a font leaves when it goes.
using FaceKey = std::pair<std::string, int32_t>;
// The dict stands beside the handle so that ForgetSharedFont can find the record of a font from
// its dict.
struct SharedFont {
  MIVContainerHandle handle;
  const FontDict* dict;
};
// Not destroyed at exit, so a font released late can still be taken out.
std::map<FaceKey, SharedFont>& SharedFonts() {
  static auto* fonts = new std::map<FaceKey, SharedFont>();
  return *fonts;
}

// The entry's font, opened when first handed out; the set keeps it.
MIVErrorHandle Open(SetEntry& e, MIVContainerHandle* font) {
  // Tries the entry's own handle, then a font another set has open, then the file. The caller
  // receives the set's handle with no reference added for it.
  if (e.font.handle == nullptr) {
    const FaceKey key(e.path, e.faceIndex);
    auto shared = SharedFonts().find(key);
    // The record holds no reference, so one must be gained here before the handle is used. If
    // AddRefContainer refuses, the file is opened afresh and the new font replaces the record.
    if (shared != SharedFonts().end() && AddRefContainer(shared->second.handle)) {
      e.font.handle = shared->second.handle;
    } else {
      MIVContainerHandle opened = nullptr;
      if (MIVErrorHandle error = TLStandInNewFontFromFile(e.path.c_str(), e.faceIndex, &opened))
        return error;
      e.font.handle = opened;  // the reference of the open
      // An empty path does not identify a file, so such a font is not offered to other sets.
      if (FontDict* dict = Get<FontDict>(opened); dict && !e.path.empty()) {
        dict->shared = true;
        SharedFonts()[key] = SharedFont{opened, dict};
      }
    }
  }
  *font = e.font.handle;
  return nullptr;
}

// Compares byte by byte. The casts are needed because tolower is undefined for negative values,
// which a plain char above 0x7F may be.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The regular face of family among entries: weight nearest 400, upright, width nearest 5.
SetEntry* RegularOf(FontSet& set, const std::string& family, int32_t weight, bool italic) {
  SetEntry* best = nullptr;
  // Lower is better. One step of weight costs 100, the wrong slant 10000 and one width class 1.
  // Asked for 400 upright, a 400 italic scores 10000 and a 700 upright 30000, so the italic wins.
  auto score = [&](const SetEntry& e) {
    return std::abs(e.weight - weight) * 100 + (e.italic != italic ? 10000 : 0) +
           std::abs(e.width - 5);
  };
  // The strict comparison leaves a tie with the earlier entry, and AddFont puts its fonts in
  // front.
  for (auto& e : set.entries)
    if (e->family == family && (best == nullptr || score(*e) < score(*best))) best = e.get();
  return best;
}

// Kind 0 compares the PostScript name, 1 the family and style joined by a space, 2 the family
// alone, 3 the PostScript name without regard to case. Another number matches nothing. exact is
// false for kind 3 and is written even when no entry is found.
SetEntry* FindByKind(FontSet& set, const std::string& name, int32_t kind, int32_t script,
                     bool* exact) {
  auto scriptOk = [&](const SetEntry& e) {
    return script == TL_NOT_PREDEFINED || e.script == script;
  };
  *exact = kind != 3;
  if (kind == 2) {
    // The script is tested on the regular face picked, and the family is not searched again for a
    // face that would fit it.
    SetEntry* e = RegularOf(set, name, 400, false);
    return e && scriptOk(*e) ? e : nullptr;
  }
  for (auto& e : set.entries) {
    if (!scriptOk(*e)) continue;
    if ((kind == 0 && e->psName == name) || (kind == 1 && e->family + " " + e->style == name) ||
        (kind == 3 && EqualIgnoringCase(e->psName, name)))
      return e.get();
  }
  return nullptr;
}

// Tells whether CMapOf would find the name; both look at the same two lists and compare case.
bool KnowsCMap(const FontSet& set, const std::string& name) {
  for (const KnownCMap& k : kCMaps)
    if (name == k.name) return true;
  for (const HeldContainer& c : set.cmaps)
    if (CMap* m = Get<CMap>(c.handle); m && m->name == name) return true;
  return false;
}

// The entry name finds under the kinds in turn, also as "<font>-<CMap>"; the CMap name of such a
// name in *cmap.
SetEntry* Find(FontSet& set, const std::string& name, const int32_t* kinds, size_t kindCount,
               int32_t script, bool* exact, std::string* cmap) {
  cmap->clear();
  // The whole name goes first, so a font whose own name ends like a CMap is not split.
  for (size_t i = 0; i < kindCount; ++i)
    if (SetEntry* e = FindByKind(set, name, kinds[i], script, exact)) return e;
  // Dashes are tried from the left until a suffix is a known CMap. For "Foo-Bold-Identity-H" the
  // suffix "Bold-Identity-H" is unknown, then "Identity-H" fits and "Foo-Bold" is searched for.
  for (size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1)) {
    const std::string suffix = name.substr(dash + 1);
    if (!KnowsCMap(set, suffix)) continue;
    const std::string prefix = name.substr(0, dash);
    for (size_t i = 0; i < kindCount; ++i)
      if (SetEntry* e = FindByKind(set, prefix, kinds[i], script, exact)) {
        *cmap = suffix;
        return e;
      }
  }
  return nullptr;
}

// The entry of the variable font one of whose named instances name names under the kinds in
// turn (its PostScript name for kinds 0 and 3, family and instance style for kind 1), and that
// instance in *instance.
SetEntry* FindInstance(FontSet& set, const std::string& name, const std::vector<int32_t>& kinds,
                       const NamedInstance** instance) {
  // The order of kinds outranks the order of entries: a match of the first kind late in the set
  // beats one of the second kind at its start. The pointer handed back lies inside the entry, so
  // it is good while the set keeps that entry.
  for (int32_t kind : kinds)
    for (auto& e : set.entries)
      for (const NamedInstance& n : e->instances)
        if ((kind == 0 && !n.psName.empty() && n.psName == name) ||
            (kind == 1 && e->family + " " + n.style == name) ||
            (kind == 3 && !n.psName.empty() && EqualIgnoringCase(n.psName, name))) {
          *instance = &n;
          return e.get();
        }
  return nullptr;
}

constexpr int32_t kAllKinds[] = {0, 1, 2, 3};

// The kinds a single kind word stands for.
std::vector<int32_t> KindsOf(TLWord kind) {
  // Trying the exact PostScript name first and the one without case last lets an exact match win.
  if (kind == TL_ANY_NAME_KIND) return {0, 1, 2, 3};
  return {static_cast<int32_t>(kind)};
}

// Empty text is no failure: the caller gets a null atom and no error.
MIVErrorHandle NewAtomOf(const std::string& text, MIVStringAtom* out) {
  *out = nullptr;
  if (text.empty()) return nullptr;
  *out = ToHandle(NewAtom(text.c_str()));
  return *out ? nullptr : CoreError(1);
}

MIVErrorHandle FontSetNew(TLOut out, uint8_t flag) { return NewFontSet(out, flag != 0); }

MIVErrorHandle NewCMapNamed(const std::string& name, bool vertical, TLOut out) {
  auto c = std::make_unique<CMap>();
  c->name = name;
  c->vertical = vertical;
  return CreateBuiltInContainer(out, "TLCMapClass", std::move(c));
}

// The CMap name of the set (a new one for a known name, the set's own with a reference).
MIVErrorHandle CMapOf(FontSet& set, const std::string& name, TLOut cmap) {
  // The set's own CMaps come first, so an added one named Identity-H is used in place of the
  // built-in. The caller gets a reference of its own either way. An unknown name writes nothing,
  // so callers clear the result beforehand.
  for (const HeldContainer& c : set.cmaps)
    if (CMap* m = Get<CMap>(c.handle); m && m->name == name) {
      AddRefContainer(c.handle);
      *cmap = c.handle;
      return nullptr;
    }
  for (const KnownCMap& k : kCMaps)
    if (name == k.name) return NewCMapNamed(k.name, k.vertical, cmap);
  return nullptr;
}

// The name arrives as a pointer in a word. A null or unknown name is answered with a null CMap and
// no error.
MIVErrorHandle FindCMap(TLObj set, TLOut cmap, TLWord name) {
  if (cmap == nullptr) return NoOut();
  *cmap = nullptr;
  if (MIVErrorHandle e = Armed("TLFontSetFindCMapProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  const char* text = reinterpret_cast<const char*>(name);
  return text ? CMapOf(*s, text, cmap) : nullptr;
}

MIVErrorHandle FindCMapFromFontName(TLObj set, TLOut cmap, TLWord name) {
  if (cmap == nullptr) return NoOut();
  *cmap = nullptr;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  const char* text = reinterpret_cast<const char*>(name);
  if (text == nullptr) return nullptr;
  const std::string n = text;
  // Looks just at what follows a dash and does not ask whether the font exists:
  // "Nothing-Identity-V" yields Identity-V.
  for (size_t dash = n.find('-'); dash != std::string::npos; dash = n.find('-', dash + 1))
    if (KnowsCMap(*s, n.substr(dash + 1))) return CMapOf(*s, n.substr(dash + 1), cmap);
  return nullptr;
}

// Finds and opens a font by name. What comes back in matched is the CMap part of the name, or null
// when it had none.
MIVErrorHandle FindFontSimple(TLObj set, TLWord name, TLOut font, MIVStringAtom* matched,
                              TLWord designVector, TLWord axisCount, TLWord kind) {
  if (font == nullptr || matched == nullptr) return NoOut();
  *font = nullptr;
  *matched = nullptr;
  if (MIVErrorHandle e = Armed("TLFontSetFindFontSimpleProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  auto* count = reinterpret_cast<int32_t*>(axisCount);
  // Zeroed before the search, so a count of 0 says that no named instance was involved.
  if (count) *count = 0;
  const char* text = reinterpret_cast<const char*>(name);
  if (text == nullptr) return nullptr;
  const std::vector<int32_t> kinds = KindsOf(kind);
  bool exact = false;
  std::string cmap;
  SetEntry* e = Find(*s, text, kinds.data(), kinds.size(), TL_NOT_PREDEFINED, &exact, &cmap);
  const NamedInstance* instance = nullptr;
  // Named instances are a second choice, tried when no face fits the name. The font opened is then
  // the variable face itself, and the instance shows in the coordinates.
  if (e == nullptr) e = FindInstance(*s, text, kinds, &instance);
  if (e == nullptr) return nullptr;
  if (MIVErrorHandle error = Open(*e, font)) return error;
  if (instance) {
    if (count) *count = static_cast<int32_t>(instance->coordinates.size());
    // At most four coordinates are written, while the count gives the number of axes.
    if (auto* vector = reinterpret_cast<float*>(designVector))
      for (size_t a = 0; a < instance->coordinates.size() && a < 4; ++a)
        vector[a] = instance->coordinates[a];
  }
  return NewAtomOf(cmap, matched);
}

MIVErrorHandle FindFont(TLOut font, TLObj set, TLWord script, TLWord kinds, TLWord kindCount,
                        TLWord, TLWord, TLWord exactOut, MIVStringAtom* matched,
                        TLWord designVector, TLWord axisCount, TLWord name) {
  if (font == nullptr || matched == nullptr) return NoOut();
  *font = nullptr;
  *matched = nullptr;
  if (MIVErrorHandle e = Armed("TLFontSetFindFontProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  // Named instances are not searched in this function, so the axis count is 0 in any result.
  if (auto* count = reinterpret_cast<int32_t*>(axisCount)) *count = 0;
  (void)designVector;
  const char* text = reinterpret_cast<const char*>(name);
  const auto* kindList = reinterpret_cast<const int32_t*>(kinds);
  // A null name means nothing was found. With a name, the kind list must be present unless its
  // length is 0, and hold no more than 64 kinds; an empty list finds nothing.
  if (text == nullptr || (kindList == nullptr && kindCount != 0) || kindCount > 64)
    return text ? TLError("bad match kinds", 3) : nullptr;
  bool exact = false;
  std::string cmap;
  SetEntry* e = Find(*s, text, kindList, kindCount,
                     static_cast<int32_t>(static_cast<intptr_t>(script)), &exact, &cmap);
  if (e == nullptr) return nullptr;
  if (MIVErrorHandle error = Open(*e, font)) return error;
  // The address is optional. It gets 0 when the name matched without regard to case and 1
  // otherwise.
  if (auto* x = reinterpret_cast<int32_t*>(exactOut)) *x = exact ? 1 : 0;
  return NewAtomOf(cmap, matched);
}

MIVErrorHandle FindPSNamePlat(TLObj set, MIVStringAtom* psName, TLWord menuName,
                              TLWord nameLength, TLWord, TLWord weight, TLWord italic, TLWord,
                              TLWord, TLWord) {
  if (psName == nullptr) return NoOut();
  *psName = nullptr;
  if (MIVErrorHandle e = Armed("TLFontSetFindPSNamePlatProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  const char* text = reinterpret_cast<const char*>(menuName);
  if (text == nullptr) return nullptr;
  // A length of 0 means the name runs to its terminator. Otherwise the length is an upper limit,
  // and a terminator before it still ends the name.
  const std::string family =
      nameLength ? std::string(text, strnlen(text, nameLength)) : std::string(text);
  // Weight and slant come from the caller and pick the nearest face of the family, so a request
  // for bold yields a name even if the family has no bold. The font is not opened.
  SetEntry* e = RegularOf(*s, family, static_cast<int32_t>(weight), italic != 0);
  return e ? NewAtomOf(e->psName, psName) : nullptr;
}

// Latin-1 text to UTF-16 into buffer (room in, length out); false when it does not fit.
bool PutName(const std::string& text, char16_t* buffer, int32_t* length) {
  // Length is read as the room before it is overwritten with the length needed, so after a false
  // result the caller knows how much to provide. No terminator is written.
  const int32_t room = *length;
  *length = static_cast<int32_t>(text.size());
  if (buffer == nullptr || room < *length) return false;
  // The cast stops sign extension: byte 0xE9 becomes U+00E9 and not U+FFE9.
  for (size_t i = 0; i < text.size(); ++i)
    buffer[i] = static_cast<unsigned char>(text[i]);
  return true;
}

MIVErrorHandle FindNames(TLObj set, int32_t* found, const char16_t* text, TLWord length, TLWord,
                         MIVStringAtom* psName, char16_t* family, int32_t* familyLength,
                         char16_t* style, int32_t* styleLength, TLWord, TLWord) {
  if (found == nullptr || psName == nullptr || familyLength == nullptr || styleLength == nullptr)
    return NoOut();
  *found = 0;
  *psName = nullptr;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  if (text == nullptr || length > 4096) return nullptr;
  std::string name;
  for (TLWord i = 0; i < length; ++i) {
    // Names are held one byte to a character here, so text beyond Latin-1 cannot match and is
    // answered as not found.
    if (text[i] > 0xFF) return nullptr;
    name.push_back(static_cast<char>(text[i]));
  }
  SetEntry* e = RegularOf(*s, name, 400, false);
  if (e == nullptr) return nullptr;
  // Stored first and tested afterwards so that the style is handled even when the family does not
  // fit, and one call reports both lengths.
  const bool fits = PutName(e->family, family, familyLength);
  if (!PutName(e->style, style, styleLength) || !fits) return nullptr;
  *found = 1;
  return NewAtomOf(e->psName, psName);
}

MIVErrorHandle FindScript(TLObj set, int32_t* script, TLWord name, TLWord) {
  if (script == nullptr) return NoOut();
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  *script = TL_NOT_PREDEFINED;
  const char* text = reinterpret_cast<const char*>(name);
  if (text == nullptr) return nullptr;
  bool exact = false;
  std::string cmap;
  // Tries the four kinds with no demand on the script, as the script is what is being asked for.
  // Without a match the value set above stays.
  if (SetEntry* e = Find(*s, text, kAllKinds, 4, TL_NOT_PREDEFINED, &exact, &cmap))
    *script = e->script;
  return nullptr;
}

MIVErrorHandle Sync(TLObj set, int32_t* count, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontSetSyncProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr || count == nullptr) return NotASet();
  *count = static_cast<int32_t>(s->entries.size());
  return nullptr;
}

// Null text gives an empty string. U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC.
std::string Utf8Of(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) {
    const char16_t c = *text;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

void AddDirectory(FontSet& set, const char16_t* path) {
  const std::string dir = Utf8Of(path);
  // An empty path or a directory that cannot be opened adds nothing and is not reported.
  DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> files;
  while (dirent* entry = readdir(d)) {
    const std::string file = dir + "/" + entry->d_name;
    struct stat st {};
    // The dot test skips hidden files along with "." and "..". stat follows links, so a link to a
    // font file counts, and subdirectories are not entered.
    if (entry->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back(file);
  }
  closedir(d);
  // readdir promises no order; sorting keeps the order of entries, and so the outcome of searches,
  // the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<SetEntry> faces;
  for (const std::string& f : files) ReadFaces(f, faces);
  // Appended behind what the set has, so an earlier entry wins over one of the same name from
  // here.
  for (const SetEntry& e : faces) set.entries.push_back(CopyEntry(e));
}

MIVErrorHandle AddDirectories(TLObj set, const TLDirectoryEntry* entries, TLWord count,
                              const char16_t* extra) {
  if (MIVErrorHandle e = Armed("TLFontSetAddDirectoriesProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  if (entries == nullptr && count != 0) return TLError("no directories", 3);
  for (TLWord i = 0; i < count; ++i) AddDirectory(*s, entries[i].path);
  if (extra) AddDirectory(*s, extra);
  return nullptr;
}

// Describes an open font by the same traits ReadFaces takes from a file, and adds it as an entry
// that already has its handle, so Open returns it without touching the file.
MIVErrorHandle AddFont(TLObj set, TLObj font, uint8_t) {
  if (MIVErrorHandle e = Armed("TLFontSetAddFontProc")) return e;
  FontSet* s = Get<FontSet>(set);
  FontDict* d = Get<FontDict>(font);
  if (s == nullptr) return NotASet();
  if (d == nullptr) return TLError("Bad font", 3);
  // Adding the same font again changes nothing, neither its place in the set nor its references.
  for (const auto& e : s->entries)
    if (e->font.handle == font) return nullptr;
  auto e = std::make_unique<SetEntry>();
  e->path = d->path;
  e->family = FamilyOf(d->face);
  e->style = StyleOf(d->face);
  e->psName = PostScriptNameOf(*d);
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(d->face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF) {
    e->weight = os2->usWeightClass;
    e->width = os2->usWidthClass;
  }
  e->italic = (d->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  e->script = WritingScriptOf(d->face);
  e->font.handle = font;
  // The handle was assigned directly, so the entry's own reference is taken here.
  AddRefContainer(font);
  // Added fonts come first, so a font put in place of another is the one found by its name.
  s->entries.insert(s->entries.begin(), std::move(e));
  return nullptr;
}

MIVErrorHandle RemoveFont(TLObj set, TLObj font) {
  if (MIVErrorHandle e = Armed("TLFontSetRemoveFontProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  auto& v = s->entries;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const std::unique_ptr<SetEntry>& e) {
                           // Entries not yet opened have a null handle. Without the first test, a
                           // null font would remove them all.
                           return font != nullptr && e->font.handle == font;
                         }),
          v.end());
  return nullptr;
}

// The entry of the set holding font: an entry that has handed it out or was added with it, or
// a system font of the set not handed out yet that another set holds open.
SetEntry* EntryHolding(FontSet& set, TLObj font) {
  // Unopened entries have a null handle, so a null font would otherwise match the first of them.
  if (font == nullptr) return nullptr;
  for (auto& e : set.entries) {
    if (e->font.handle == font) return e.get();
    // An entry that holds a font of its own has been compared already, and one without a path
    // cannot be in the shared table.
    if (e->font.handle != nullptr || e->path.empty()) continue;
    // Nothing is opened by this search. A hit means that Open would hand out this same font for
    // the entry, so it counts as a member.
    auto shared = SharedFonts().find(FaceKey(e->path, e->faceIndex));
    if (shared != SharedFonts().end() && shared->second.handle == font) return e.get();
  }
  return nullptr;
}

MIVErrorHandle MemberTest(TLObj set, TLObj font, int32_t* out) {
  if (MIVErrorHandle e = Armed("TLFontSetMemberTestProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  if (out == nullptr) return NoOut();
  *out = EntryHolding(*s, font) != nullptr ? 1 : 0;
  return nullptr;
}

MIVErrorHandle FindFontByID(TLOut font, TLObj set, TLObj id) {
  if (font == nullptr) return NoOut();
  *font = nullptr;
  if (MIVErrorHandle e = Armed("TLFontSetFindFontByIDProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  if (Get<FontDict>(id) == nullptr) return TLError("Bad font", 3);
  // Goes through Open so that an entry matched by way of another set takes its own reference and
  // keeps the font from then on.
  SetEntry* entry = EntryHolding(*s, id);
  return entry ? Open(*entry, font) : nullptr;
}

MIVErrorHandle AddCMap(TLObj set, TLObj cmap) {
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  if (Get<CMap>(cmap) == nullptr) return TLError("not a CMap", 3);
  // Names are not compared, so a set can hold two CMaps of one name; CMapOf then finds the one
  // added first.
  s->cmaps.emplace_back(cmap);
  return nullptr;
}

// The font is checked for being one but does not narrow the count: the built-in CMaps and the
// set's own are counted for it.
MIVErrorHandle NumAvailableCMaps(TLObj set, TLObj font, int32_t* count) {
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr || count == nullptr) return NotASet();
  if (Get<FontDict>(font) == nullptr) return TLError("Bad font", 3);
  *count = static_cast<int32_t>(std::size(kCMaps) + s->cmaps.size());
  return nullptr;
}

MIVErrorHandle NthAvailableCMap(TLObj set, TLObj font, TLWord index, TLOut cmap) {
  if (cmap == nullptr) return NoOut();
  *cmap = nullptr;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  if (Get<FontDict>(font) == nullptr) return TLError("Bad font", 3);
  if (index < std::size(kCMaps))
    return NewCMapNamed(kCMaps[index].name, kCMaps[index].vertical, cmap);
  // Past the built-ins, the index counts from the set's own list: with two built-ins, index 2 is
  // cmaps[0].
  index -= std::size(kCMaps);
  if (index >= s->cmaps.size()) return TLError("no such CMap", 3);
  *cmap = s->cmaps[index].handle;
  // Gives the caller a reference, in line with the built-in branch, which hands over a new CMap.
  AddRefContainer(*cmap);
  return nullptr;
}

// Holds -1 until NewFamilyList is first called, and is read through
// TLStandInTestLastFamilyGrouping.
int32_t gLastGrouping = -1;

// The grouping word is recorded before the checks, so a call that fails leaves its value too. It
// has no influence on the list, which is grouped by family name.
MIVErrorHandle NewFamilyList(TLOut out, TLObj set, TLWord grouping) {
  gLastGrouping = static_cast<int32_t>(grouping);
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFamilyListNewListProc")) return e;
  FontSet* s = Get<FontSet>(set);
  if (s == nullptr) return NotASet();
  // The map sorts families by the bytes of their names, which fixes the index NthFamily takes;
  // within a family the fonts keep the set's order.
  std::map<std::string, std::vector<SetEntry*>> byFamily;
  for (auto& e : s->entries) byFamily[e->family].push_back(e.get());
  auto list = std::make_unique<FamilyList>();
  for (auto& [name, members] : byFamily) {
    auto family = std::make_unique<Family>();
    for (SetEntry* e : members) {
      MIVContainerHandle font = nullptr;
      // Every entry of the set is opened here, so on a set with the system fonts this reads many
      // files. One font that fails to open fails the call, and the partly built list is released
      // on return.
      if (MIVErrorHandle error = Open(*e, &font)) return error;
      family->fonts.emplace_back(font);
    }
    MIVContainerHandle f = nullptr;
    if (MIVErrorHandle error = CreateBuiltInContainer(&f, "TLFamilyClass", std::move(family)))
      return error;
    // Assigned with no further reference: the one from the family's creation passes to the list.
    list->families.emplace_back();
    list->families.back().handle = f;
  }
  return CreateBuiltInContainer(out, "TLFamilyListClass", std::move(list));
}

MIVErrorHandle NumFamilies(TLObj list, int32_t* count) {
  FamilyList* l = Get<FamilyList>(list);
  if (l == nullptr || count == nullptr) return TLError("not a family list", 3);
  *count = static_cast<int32_t>(l->families.size());
  return nullptr;
}

// Unlike NthAvailableCMap this adds no reference; the handle is the list's own and lasts as long
// as the list holds it.
MIVErrorHandle NthFamily(TLObj list, TLWord index, TLOut family) {
  if (family == nullptr) return NoOut();
  *family = nullptr;
  FamilyList* l = Get<FamilyList>(list);
  if (l == nullptr) return TLError("not a family list", 3);
  if (index >= l->families.size()) return TLError("no such family", 3);
  *family = l->families[index].handle;
  return nullptr;
}

MIVErrorHandle NumFonts(TLObj family, int32_t* count) {
  Family* f = Get<Family>(family);
  if (f == nullptr || count == nullptr) return TLError("not a family", 3);
  *count = static_cast<int32_t>(f->fonts.size());
  return nullptr;
}

// The index comes through a pointer, unlike in NthFamily, and the font is handed out without a
// reference of its own.
MIVErrorHandle NthFont(TLObj family, const TLWord* index, TLOut font) {
  if (font == nullptr || index == nullptr) return NoOut();
  *font = nullptr;
  Family* f = Get<Family>(family);
  if (f == nullptr) return TLError("not a family", 3);
  if (*index >= f->fonts.size()) return TLError("no such font", 3);
  *font = f->fonts[*index].handle;
  return nullptr;
}

}  // namespace

// Searches by dict and not by file, because Open may have replaced the record for that file with a
// newer font, which must stay when the older one goes.
void ForgetSharedFont(const FontDict* dict) {
  auto& fonts = SharedFonts();
  for (auto it = fonts.begin(); it != fonts.end(); ++it)
    if (it->second.dict == dict) {
      // Erasing makes the iterator invalid, so the loop has to be left at once.
      fonts.erase(it);
      return;
    }
}

MIVErrorHandle NewFontSet(TLOut out, bool withSystemFonts) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontSetNewProc")) return e;
  auto set = std::make_unique<FontSet>();
  // Copies descriptions and opens no font. The first set made this way also pays for listing the
  // system's fonts.
  if (withSystemFonts)
    for (const SetEntry& e : SystemFaces()) set->entries.push_back(CopyEntry(e));
  return CreateBuiltInContainer(out, "TLFontSetClass", std::move(set));
}

// P strips the signatures, so a caller's function type must match the one defined above. The last
// name equals the one passed to Armed in functions that ask it.
void RegisterFontSets() {
  const char* fs = "TLFontSetInterface";
  Register(fs, "NewProc", "TLFontSetNewProc", P(&FontSetNew));
  Register(fs, "FindCMap", "TLFontSetFindCMapProc", P(&FindCMap));
  Register(fs, "FindCMapFromFontName", "TLFontSetFindCMapFromFontNameProc",
           P(&FindCMapFromFontName));
  Register(fs, "FindFontSimple", "TLFontSetFindFontSimpleProc", P(&FindFontSimple));
  Register(fs, "FindFont", "TLFontSetFindFontProc", P(&FindFont));
  Register(fs, "FindPSNamePlat", "TLFontSetFindPSNamePlatProc", P(&FindPSNamePlat));
  Register(fs, "FindNames", "TLFontSetFindNamesProc", P(&FindNames));
  Register(fs, "FindScript", "TLFontSetFindScriptProc", P(&FindScript));
  Register(fs, "Sync", "TLFontSetSyncProc", P(&Sync));
  Register(fs, "AddDirectories", "TLFontSetAddDirectoriesProc", P(&AddDirectories));
  Register(fs, "AddFont", "TLFontSetAddFontProc", P(&AddFont));
  Register(fs, "RemoveFont", "TLFontSetRemoveFontProc", P(&RemoveFont));
  Register(fs, "AddCMap", "TLFontSetAddCMapProc", P(&AddCMap));
  Register(fs, "MemberTest", "TLFontSetMemberTestProc", P(&MemberTest));
  Register(fs, "FindFontByID", "TLFontSetFindFontByIDProc", P(&FindFontByID));
  Register(fs, "GetNumAvailableCMaps", "TLFontSetGetNumAvailableCMapsProc",
           P(&NumAvailableCMaps));
  Register(fs, "GetNthAvailableCMap", "TLFontSetGetNthAvailableCMapProc", P(&NthAvailableCMap));
  const char* fl = "TLFamilyListInterface";
  Register(fl, "NewList", "TLFamilyListNewListProc", P(&NewFamilyList));
  Register(fl, "GetNumFamilies", "TLFamilyListGetNumFamsProc", P(&NumFamilies));
  Register(fl, "GetNthFamily", "TLFamilyListGetNthFamilyProc", P(&NthFamily));
  Register("TLFamilyInterface", "GetNumFonts", "TLFamilyGetNumFontsProc", P(&NumFonts));
  Register("TLFamilyInterface", "GetNthFont", "TLFamilyGetNthFontProc", P(&NthFont));
}

}  // namespace miv_broker::font_engine

extern "C" int32_t TLStandInTestLastFamilyGrouping(void) {
  return miv_broker::font_engine::gLastGrouping;
}
