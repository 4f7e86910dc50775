// The stand-in font engine's new fonts: font values, copied, synthetic and faux fonts, fonts
// and CMaps read from a data store, component lists (platform/broker/tl_font_set_procs.h).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/broker/tl_font_set_procs.h"
#include "platform/broker/tl_stand_in.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Makes new font objects and hands them out as containers, through functions that clients reach by
// the names registered at the end. Copied, synthetic and faux fonts share one helper, which lays a
// second FontDict over the original's FreeType face and shares its bytes, while a font from a data
// store opens a new face over bytes read into memory. A composite takes two steps: fonts are
// gathered in a component list, then copied out of it with a glyph range for each. Makers clear
// the result address before their other checks, so an early error leaves null there.
constexpr uint64_t kLargestFont = 64u << 20;

struct FontValues : Counted {
  std::string fontName;
};

struct ComponentFonts : Counted {
  std::vector<std::unique_ptr<FontComponent>> components;
};

// Takes a reference of its own on c. The handle held before is overwritten without being released,
// so held must be empty on entry. Null is allowed and leaves held empty, which is how an optional
// encoding is stored.
void Hold(HeldContainer& held, MIVContainerHandle c) {
  held.handle = c;
  if (c) AddRefContainer(c);
}

MIVErrorHandle NoOut() { return TLError("no result address", 3); }

MIVErrorHandle FontValuesNew(TLOut out) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontValuesNewProc")) return e;
  return CreateBuiltInContainer(out, "TLFontValuesClass", std::make_unique<FontValues>());
}

MIVErrorHandle FontValuesSetFontName(TLObj values, const char* name) {
  FontValues* v = Get<FontValues>(values);
  if (v == nullptr) return TLError("not font values", 3);
  // A null name becomes the empty string, which NewCopy reads as "keep the original's name".
  v->fontName = name ? name : "";
  return nullptr;
}

// A font over the face of original (its data shared), named by values.
MIVErrorHandle NewCopy(TLOut out, const FontDict& original, TLObj values, FontDict** copy) {
  // Null values are fine and mean no renaming, but a handle of another type is an error rather
  // than being ignored.
  FontValues* v = values ? Get<FontValues>(values) : nullptr;
  if (values && v == nullptr) return TLError("not font values", 3);
  if (MIVErrorHandle e = NewFontOverFace(out, original.face, original.path)) return e;
  FontDict* d = Get<FontDict>(*out);
  // FreeType reads a memory face from the caller's buffer without copying it, so a dictionary over
  // such a face must share ownership of the bytes. Without this line the copy's face would point
  // at freed memory once the original went away.
  d->bytes = original.bytes;
  d->fontName = v && !v->fontName.empty() ? v->fontName : original.fontName;
  d->values = original.values;
  *copy = d;
  return nullptr;
}

MIVErrorHandle NewCopiedFont(TLOut out, TLObj font, TLObj values) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontDictNewCopiedFontProc")) return e;
  FontDict* original = Get<FontDict>(font);
  if (original == nullptr) return TLError("Bad font", 3);
  FontDict* copy = nullptr;
  return NewCopy(out, *original, values, &copy);
}

MIVErrorHandle NewSyntheticFont(TLOut out, TLObj base, TLWord kind, TLWord, float, float,
                                TLObj values) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontDictNewSyntheticFontProc")) return e;
  FontDict* original = Get<FontDict>(base);
  if (original == nullptr) return TLError("Bad font", 3);
  FontDict* copy = nullptr;
  if (MIVErrorHandle e = NewCopy(out, *original, values, &copy)) return e;
  // The kind is only recorded here: the face is the base font's own, with its outlines unchanged.
  copy->syntheticStyle = static_cast<int32_t>(kind);
  // The new font keeps the base alive through shadow, so the reference added on the next line must
  // stay paired with this assignment; HeldContainer's destructor gives it back.
  copy->shadow.handle = base;
  AddRefContainer(base);
  return nullptr;
}

MIVErrorHandle NewFauxFont(TLOut out, TLWord descWord, TLWord extraWord, TLObj, TLObj values) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontDictNewFauxFontProc")) return e;
  // Both records arrive as plain words holding addresses. The description is copied by value
  // further down, so the caller's record need not outlive the call; the extra record is merely
  // required to be present.
  const auto* desc = reinterpret_cast<const TLFontDesc*>(descWord);
  const auto* extra = reinterpret_cast<const TLFauxFontExtra*>(extraWord);
  FontValues* v = Get<FontValues>(values);
  if (desc == nullptr || extra == nullptr || v == nullptr) return TLError("bad faux record", 3);
  // The substitute: the installed family of that name, else DejaVu Sans.
  char path[4096];
  // An empty font name finds nothing in this first lookup, so it falls through to DejaVu Sans. A
  // path too long for the buffer also counts as not found.
  if (!TLStandInFindFontFile(v->fontName.c_str(), nullptr, path, sizeof path) &&
      !TLStandInFindFontFile("DejaVu Sans", "Book", path, sizeof path))
    return TLError("no substitute font", 0);
  MIVContainerHandle substitute = nullptr;
  if (MIVErrorHandle e = TLStandInNewFontFromFile(path, 0, &substitute)) return e;
  // Adopts the reference that came with the new substitute, so an error return from NewCopy
  // releases it. On success the same reference moves to copy->shadow, and held is emptied so that
  // it is not released twice.
  HeldContainer held;
  held.handle = substitute;
  FontDict* copy = nullptr;
  if (MIVErrorHandle e = NewCopy(out, *Get<FontDict>(substitute), values, &copy)) return e;
  copy->faux = true;
  copy->fauxDesc = *desc;
  copy->shadow.handle = held.handle;
  held.handle = nullptr;
  return nullptr;
}

// Every byte the data store container hands out.
MIVErrorHandle ReadStore(MIVContainerHandle store, std::vector<unsigned char>* bytes) {
  bool tooLarge = false;
  // The limit is 64 * 1048576 = 67108864 bytes, which also keeps the size within FT_Long where
  // that type has 32 bits. Exceeding it comes back through the flag, not as an error from the
  // copy, so both have to be tested.
  if (MIVErrorHandle e = CopyDataStore(store, kLargestFont, bytes, &tooLarge)) return e;
  return tooLarge ? TLError("font data too large", 0) : nullptr;
}

MIVErrorHandle NewFontFromStore(TLOut out, TLObj store, TLObj, TLObj, TLWord, TLWord) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontDictNewFontProcV2")) return e;
  // Held by a shared pointer because the face refers to this buffer for as long as it is open. The
  // vector must not be resized after the face is created, since that could move the data.
  auto bytes = std::make_shared<std::vector<unsigned char>>();
  if (MIVErrorHandle e = ReadStore(store, bytes.get())) return e;
  FT_Face face = nullptr;
  if (bytes->empty() || Library() == nullptr ||
      FT_New_Memory_Face(Library(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0,
                         &face) != 0)
    return TLError("not a font", 0);
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  MIVErrorHandle e = NewFontOverFace(out, face, "");
  // Drops the reference from opening; the dictionary took its own. If making the dictionary
  // failed, this closes the face while the bytes still exist.
  FT_Done_Face(face);
  // Moving the pointer hands over ownership and leaves the buffer at the address the face knows.
  if (e == nullptr) Get<FontDict>(*out)->bytes = std::move(bytes);
  return e;
}

MIVErrorHandle NewCMapFromStore(TLOut out, TLObj store, TLObj) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLCMapNewCMapProc")) return e;
  std::vector<unsigned char> bytes;
  if (MIVErrorHandle e = ReadStore(store, &bytes)) return e;
  const std::string text(bytes.begin(), bytes.end());
  const std::string key = "/CMapName /";
  // Finds the first name written with exactly one space before its slash. In "/CMapName /Foo-H
  // def" the key is 11 characters long, so the scan starts at 11, stops at the space at 16, and
  // the name is the 5 characters "Foo-H".
  const size_t at = text.find(key);
  if (at == std::string::npos) return TLError("not a CMap", 0);
  size_t end = at + key.size();
  while (end < text.size() && text[end] > ' ' && text[end] != '/' && text[end] < 0x7F) ++end;
  // A key with no name after it is rejected, so a CMap made here has a non-empty name.
  if (end == at + key.size()) return TLError("not a CMap", 0);
  auto c = std::make_unique<CMap>();
  c->name = text.substr(at + key.size(), end - at - key.size());
  // A plain text search: "/WMode 0" or no such entry leaves the CMap horizontal.
  c->vertical = text.find("/WMode 1") != std::string::npos;
  return CreateBuiltInContainer(out, "TLCMapClass", std::move(c));
}

MIVErrorHandle CMapWritingDirection(TLObj cmap, int32_t* direction) {
  CMap* c = Get<CMap>(cmap);
  if (c == nullptr || direction == nullptr) return TLError("not a CMap", 3);
  *direction = c->vertical ? 1 : 0;
  return nullptr;
}

MIVErrorHandle ComponentFontsNew(TLOut out) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  return CreateBuiltInContainer(out, "TLComponentFontsClass", std::make_unique<ComponentFonts>());
}

// Checks both handles before building the entry, so a failed call leaves the list as it was.
// Adding the same font twice gives two entries, each with its own reference.
MIVErrorHandle ComponentFontsAdd(TLObj list, TLObj font, const float* matrix, TLObj encoding) {
  ComponentFonts* l = Get<ComponentFonts>(list);
  if (l == nullptr) return TLError("not a component list", 3);
  if (Get<FontDict>(font) == nullptr) return TLError("Bad font", 3);
  auto c = std::make_unique<FontComponent>();
  Hold(c->font, font);
  Hold(c->encoding, encoding);
  // With no matrix the component keeps the one FontComponent starts with.
  if (matrix) std::memcpy(c->matrix, matrix, sizeof c->matrix);
  l->components.push_back(std::move(c));
  return nullptr;
}

// A composite of the list's fonts as they are now: later additions to the list change nothing.
MIVErrorHandle NewCompositeFont(TLOut out, TLObj cmap, TLObj components, TLObj encoding, TLObj) {
  if (out == nullptr) return NoOut();
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontDictNewCompositeFontProc")) return e;
  CMap* c = Get<CMap>(cmap);
  if (c == nullptr) return TLError("not a CMap", 3);
  ComponentFonts* list = Get<ComponentFonts>(components);
  if (list == nullptr) return TLError("not a component list", 3);
  if (list->components.empty()) return TLError("a composite font needs components", 3);
  if (encoding != nullptr && Get<Encoding>(encoding) == nullptr) return TLError("not an encoding", 3);
  // Checks the entire list before making anything. Refusing fonts that have components themselves
  // keeps composites one level deep.
  for (const auto& component : list->components) {
    const FontDict* f = Get<FontDict>(component->font.handle);
    if (f == nullptr || !f->components.empty()) return TLError("a component must be a plain font", 3);
  }
  const FontDict* first = Get<FontDict>(list->components.front()->font.handle);
  // Built in a local handle and stored in out at the end, so the caller does not see a half-filled
  // font. No step after its creation returns an error, so there is no path that has to release it.
  MIVContainerHandle made = nullptr;
  if (MIVErrorHandle e = NewFontOverFace(&made, first->face, first->path)) return e;
  FontDict* d = Get<FontDict>(made);
  d->bytes = first->bytes;
  const char* ps = FT_Get_Postscript_Name(first->face);
  // The first component gives the base name, falling back to its PostScript name: "Foo" with CMap
  // "Identity-H" becomes "Foo-Identity-H".
  d->fontName = (!first->fontName.empty() ? first->fontName : std::string(ps ? ps : "")) + "-" + c->name;
  uint32_t next = 0;
  for (const auto& component : list->components) {
    auto copy = std::make_unique<FontComponent>();
    Hold(copy->font, component->font.handle);
    Hold(copy->encoding, component->encoding.handle);
    std::memcpy(copy->matrix, component->matrix, sizeof copy->matrix);
    // Gives the components adjoining glyph ranges in list order: with fonts of 100 and 50 glyphs
    // the first starts at 0 and the second at 100. Reordering the list therefore changes the glyph
    // numbers.
    copy->firstGlyph = next;
    next += static_cast<uint32_t>(Get<FontDict>(component->font.handle)->face->num_glyphs);
    d->components.push_back(std::move(copy));
  }
  Hold(d->cmap, cmap);
  Hold(d->baseEncoding, encoding);
  *out = made;
  return nullptr;
}

}  // namespace

// The third argument is the proc name. Where a function calls Armed, it passes the same string, so
// the two must be changed together or an armed failure no longer reaches that function.
void RegisterNewFonts() {
  const char* fd = "TLFontDictInterface";
  Register(fd, "FontValuesNew", "TLFontValuesNewProc", P(&FontValuesNew));
  Register(fd, "FontValuesSetFontName", "TLFontValuesSetFontNameProc", P(&FontValuesSetFontName));
  Register(fd, "NewCopiedFont", "TLFontDictNewCopiedFontProc", P(&NewCopiedFont));
  Register(fd, "NewSyntheticFont", "TLFontDictNewSyntheticFontProc", P(&NewSyntheticFont));
  Register(fd, "NewFauxFont", "TLFontDictNewFauxFontProc", P(&NewFauxFont));
  Register(fd, "NewFont", "TLFontDictNewFontProcV2", P(&NewFontFromStore));
  Register(fd, "ComponentFontsNew", "TLComponentFontsNewProc", P(&ComponentFontsNew));
  Register(fd, "ComponentFontsAdd", "TLComponentFontsAddProc", P(&ComponentFontsAdd));
  Register(fd, "NewCompositeFont", "TLFontDictNewCompositeFontProc", P(&NewCompositeFont));
  Register("TLCMapInterface", "NewCMap", "TLCMapNewCMapProc", P(&NewCMapFromStore));
  Register("TLCMapInterface", "GetWritingDirection", "TLCMapGetWritingDirectionProc",
           P(&CMapWritingDirection));
}

}  // namespace miv_broker::font_engine
