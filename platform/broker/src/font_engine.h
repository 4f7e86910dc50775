// Inner objects of the stand-in font engine, shared by its source files.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/broker/miv_types.h"
#include "platform/broker/tl_procs.h"
#include "platform/broker/tl_font_value_procs.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/font_engine_text_glyphs.h"

namespace miv_broker::font_engine {

// Every payload of the font engine counts itself, so tests can see that references balance.
struct Counted : Payload {
  Counted();
  ~Counted() override;
};

// A container this object holds one reference on, released with it.
struct HeldContainer {
  MIVContainerHandle handle = nullptr;
  HeldContainer() = default;
  explicit HeldContainer(MIVContainerHandle h);
  HeldContainer(const HeldContainer&) = delete;
  HeldContainer& operator=(const HeldContainer&) = delete;
  HeldContainer(HeldContainer&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  ~HeldContainer();
};

// One component of a composite font (or of a component list): the font, its encoding or none,
// its matrix, and where its glyphs begin among the composite's.
struct FontComponent {
  HeldContainer font, encoding;
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  uint32_t firstGlyph = 0;
};

struct FontDict : Counted {
  FT_Face face = nullptr;  // one FreeType reference of this font's own (faces may be shared)
  std::string path;        // the file it was opened from; empty for a font from a stream
  std::shared_ptr<const std::vector<unsigned char>> bytes;  // data of a font from a stream
  std::string fontName;    // the name a copied, synthetic or faux font was given
  std::map<std::string, uintptr_t> values;  // caller-defined values by key
  HeldContainer shadow;    // the base of a synthetic or faux font
  int32_t syntheticStyle = 0;
  bool faux = false;
  TLFontDesc fauxDesc{};   // what a faux font was made from
  bool shared = false;     // a system font the sets share (see font_engine_font_sets.cpp)
  // A composite font: its CMap, base encoding and components, whose glyphs follow one another
  // in component order; its face is its first component's.
  std::vector<std::unique_ptr<FontComponent>> components;
  HeldContainer cmap, baseEncoding;
  ~FontDict() override;
};

struct Encoding : Counted {
  int32_t kind = 3;               // 0x40000000 for one that is not predefined
  int32_t codePage = 0x40000000;  // the Windows code page it was made from
  int32_t sfnt[4] = {};           // the cmap subtable words it was made from
  HeldContainer cmap;             // the CMap it was made from
  bool useCMapWithTrueType = false;
  bool useGlyphNamesWithTrueType = false;
};

struct CMap : Counted {
  std::string name;
  bool vertical = false;
};

// A font of a set: its names as FreeType reads them and, once handed out, the font itself.
// A named instance of a variable font: the names it is found by and its design coordinates.
struct NamedInstance {
  std::string psName, style;
  std::vector<float> coordinates;  // one per axis of the font
};

struct SetEntry {
  std::string path;
  int32_t faceIndex = 0;
  std::string family, style, psName;
  uint16_t weight = 400, width = 5;
  bool italic = false;
  int32_t script = 0;
  std::vector<NamedInstance> instances;  // a variable font's named instances
  HeldContainer font;  // a system font opened when first handed out, or a font added
};

struct FontSet : Counted {
  std::vector<std::unique_ptr<SetEntry>> entries;
  std::vector<HeldContainer> cmaps;  // CMaps added to the set
};

// A new set (one reference for the caller), holding the system's fonts when withSystemFonts.
MIVErrorHandle NewFontSet(TLOut out, bool withSystemFonts);
// Forgets a shared system font that is going away.
void ForgetSharedFont(const FontDict* dict);
// The writing script of a face (see TLFontDictGetWritingScriptProc).
int32_t WritingScriptOf(FT_Face face);

struct FontInstance : Counted {
  HeldContainer font;
  HeldContainer encoding;
  FT_Face face = nullptr;  // the font's, kept alive by font
  int32_t kind = 3;
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  bool vertical = false;
};

struct PlacedGlyph {
  uint32_t id;
  float x, y;
};

struct Text : Counted {
  HeldContainer font;
  FT_Face face = nullptr;
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  std::vector<PlacedGlyph> glyphs;
  TextGlyphBuffer glyphBuffer;  // what GetGlyphs hands out
  // What the text was made with beyond its glyphs (font_engine_text_lists.cpp reads them).
  HeldContainer encoding;
  uint8_t writingMode = 0;
  int32_t axisCount = 0;
  float design[4] = {};
  TLWord flags = 0;
};
// Keeps the encoding, writing-mode byte, design vector and flags a text was made with.
void KeepTextDetails(Text& text, MIVContainerHandle encoding, uint8_t writingMode,
                     const float* design, TLWord axisCount, TLWord flags);

// The shared bezier path: the ten state words live here, at fixed addresses, and follow the
// vectors as they grow.
struct BezierPath : Counted {
  std::vector<float> points;
  std::vector<int32_t> ops;
  std::vector<int32_t> contours;  // pairs {first op, first point}
  void* words[10] = {};
  void Publish();
};

struct Glyph {
  uint32_t id, offset, length;
};

// Decodes codeBytes bytes of codes in predefined kind `kind` to glyphs of face.
std::vector<Glyph> DecodeCodes(FT_Face face, int32_t kind, const uint8_t* codes,
                               uint32_t codeBytes);
bool KnownKind(int32_t kind);

template <typename T>
T* Get(MIVContainerHandle c) {
  return PayloadOf<T>(c);
}

MIVErrorHandle TLError(const char* message, int32_t id);
// The failure armed for procName by the test controls, as a new error; 0 when none.
MIVErrorHandle Armed(const char* procName);

void RegisterFontObjects();
void RegisterOutlines();
void RegisterEncodings();
void RegisterUnicode();
void RegisterCMaps();
void RegisterNames();
void RegisterMetrics();
void RegisterFeatures();
void RegisterTextLists();
void RegisterDownload();
void RegisterValues();
void RegisterFontSets();
void RegisterNewFonts();
// A font dictionary over face (one FreeType reference taken), one reference for the caller.
MIVErrorHandle NewFontOverFace(TLOut out, FT_Face face, const std::string& path);
FT_Library Library();
// fontconfig's configuration, loaded on first use and given back when the process ends.
bool FontconfigReady();
// The family, style and PostScript names of a face as FreeType reads them ("" when none).
std::string FamilyOf(FT_Face face);
std::string StyleOf(FT_Face face);
std::string PostScriptNameOf(const FontDict& dict);
// The iconv name of an encoding's text form; null for none.
const char* IconvNameOf(const Encoding& e);

}  // namespace miv_broker::font_engine
