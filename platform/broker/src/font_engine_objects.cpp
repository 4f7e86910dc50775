// The stand-in font engine's font dictionaries, predefined encodings and font instances, on
// FreeType (faces) and fontconfig (finding installed fonts by family and style).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MULTIPLE_MASTERS_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/broker/tl_procs.h"
#include "platform/broker/tl_stand_in.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Opens fonts, makes encodings and font instances, and answers glyph and width queries on them. A
// font is found by path or through fontconfig, opened by FreeType and wrapped in a FontDict; an
// instance then adds a matrix, an encoding and a direction, and holds the font so that its face
// stays open. Clients count glyphs first, then fetch them into a shared buffer, and ask for widths
// by glyph number. The object count and the axis override are process-wide state that the test
// functions at the end read or set.
int32_t gLiveObjects = 0;
// Negative means no override, so 0 can be used to make a font report no axes.
int32_t gAxesOverride = -1;

template <typename T>
MIVErrorHandle NewObject(MIVContainerHandle* out, const char* className, std::unique_ptr<T> p) {
  return CreateBuiltInContainer(out, className, std::move(p));
}

// Opens one face of a file and wraps it in a font. Fonts by name and substitutes for faux fonts
// come through here too, so a failure armed under this name stops them as well.
MIVErrorHandle OpenFace(const char* path, int32_t faceIndex, MIVContainerHandle* out) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLStandInNewFontFromFile")) return e;
  FT_Library library = Library();
  FT_Face face = nullptr;
  // A negative index is refused here because FreeType takes it as a request to inspect the file,
  // not to open a face for use.
  if (library == nullptr || path == nullptr || faceIndex < 0 ||
      FT_New_Face(library, path, faceIndex, &face) != 0)
    return TLError("cannot open font file", 0);
  // Unicode first; fonts without one keep FreeType's choice.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  MIVErrorHandle e = NewFontOverFace(out, face, path);
  FT_Done_Face(face);  // the font took a reference of its own
  return e;
}

// Returns the file of an installed font, or an empty string when the family is missing or
// fontconfig could not start. The style steers the match but is not compared afterwards, so a
// family without that style still gives a file.
std::string MatchFile(const char* family, const char* style) {
  if (family == nullptr || *family == 0 || !FontconfigReady()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (style && *style) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  // Both substitutions have to come before the match, which expects a pattern with the
  // configuration's rules and the defaults filled in.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  // The strings read from the match belong to it, so the path is copied out before the match is
  // destroyed.
  std::string path;
  if (match) {
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    // fontconfig always answers with some font; only the asked family counts as found.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        FcStrCmpIgnoreCase(found, reinterpret_cast<const FcChar8*>(family)) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

int32_t AddRefObject(TLObj object) { return AddRefContainer(object); }
void ReleaseObject(TLObj object) { ReleaseContainer(object); }

MIVErrorHandle GetNumDesignAxes(TLObj font, int32_t* count) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNumDesignAxesProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || count == nullptr) return TLError("Bad font", 3);
  *count = 0;
  // Tested after the font check, so a bad handle is an error even while an override is set.
  if (gAxesOverride >= 0) {
    *count = gAxesOverride;
    return nullptr;
  }
  FT_MM_Var* var = nullptr;
  // The flag is tested first because a font without axes is an ordinary case: it gives a count of
  // 0 and no error.
  if (FT_HAS_MULTIPLE_MASTERS(dict->face) && FT_Get_MM_Var(dict->face, &var) == 0) {
    *count = static_cast<int32_t>(var->num_axis);
    FT_Done_MM_Var(Library(), var);
  }
  return nullptr;
}

MIVErrorHandle NewFromPreDefEncoding(TLOut out, TLWord kind) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLEncodingNewFromPreDefEncodingProc")) return e;
  // The range test comes before the narrowing: a word such as 0x100000005 would be cut to 5 by the
  // cast and could pass for a known kind.
  if (kind > 0xFFFF || !KnownKind(static_cast<int32_t>(kind)))
    return TLError("unknown predefined encoding", 2);
  auto encoding = std::make_unique<Encoding>();
  encoding->kind = static_cast<int32_t>(kind);
  return NewObject(out, "TLEncodingClass", std::move(encoding));
}

MIVErrorHandle NewFontInstance(TLOut out, TLObj font, const float* matrix, int32_t vertical,
                               TLObj encoding, const float* designVector, int32_t axisCount,
                               int32_t, int32_t, int32_t, TLWord) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLFontInstanceNewFontInstanceProcV3")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr) return TLError("Bad font", 3);
  Encoding* enc = encoding ? Get<Encoding>(encoding) : nullptr;
  if (encoding && enc == nullptr) return TLError("not an encoding", 3);
  // A count of 0 needs no vector, but a positive count without one is refused.
  if (axisCount < 0 || (axisCount > 0 && designVector == nullptr))
    return TLError("bad design vector", 3);
  auto instance = std::make_unique<FontInstance>();
  // The references are taken once the arguments have passed their checks, so the error returns
  // above leave the counts alone. From here the instance owns them, and its destructor gives them
  // back if the container cannot be made.
  instance->font.handle = font;
  AddRefContainer(font);
  if (encoding) {
    instance->encoding.handle = encoding;
    AddRefContainer(encoding);
    instance->kind = enc->kind;
  }
  // Borrowed without a FreeType reference; it stays valid because the instance holds the font that
  // owns it.
  instance->face = dict->face;
  if (matrix)
    for (int i = 0; i < 6; ++i) instance->matrix[i] = matrix[i];
  instance->vertical = vertical != 0;
  return NewObject(out, "TLFontInstanceClass", std::move(instance));
}

// Runs the same decoding as GetGlyphIDs and keeps just the number, so for the same codes it tells
// how many 12-byte records the buffer needs. The two must go on decoding alike.
MIVErrorHandle GetNumGlyphIDs(TLObj instance, uint32_t* count, const void* codes,
                              uint32_t codeBytes, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetNumGlyphIDsProcV2")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || count == nullptr) return TLError("not a font instance", 3);
  if (codes == nullptr && codeBytes != 0) return TLError("no codes", 3);
  *count = static_cast<uint32_t>(
      DecodeCodes(fi->face, fi->kind, static_cast<const uint8_t*>(codes), codeBytes).size());
  return nullptr;
}

MIVErrorHandle GetGlyphIDs(TLObj instance, const void* codes, uint32_t codeBytes,
                           MIVSharedBufferHandle records, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetGlyphIDsProcV2")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr) return TLError("not a font instance", 3);
  if (codes == nullptr && codeBytes != 0) return TLError("no codes", 3);
  std::vector<Glyph> glyphs =
      DecodeCodes(fi->face, fi->kind, static_cast<const uint8_t*>(codes), codeBytes);
  uint32_t size = 0;
  auto* memory = static_cast<uint8_t*>(SharedBufferMemory(records, &size));
  // No glyphs is a success, decided before the buffer is looked at, so an empty text needs no
  // buffer.
  if (glyphs.empty()) return nullptr;
  // Dividing the size avoids the overflow that multiplying the glyph count could bring. For 3
  // glyphs, 40 bytes pass (40 / 12 = 3) and 35 fail (35 / 12 = 2). The test precedes the loop, so
  // a short buffer is not partly filled.
  if (memory == nullptr || size / 12 < glyphs.size()) return TLError("glyph buffer too small", 2);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Record layout: glyph number, offset and length, 4 bytes each. Copying with memcpy asks no
    // alignment of the buffer.
    const uint32_t words[3] = {glyphs[i].id, glyphs[i].offset, glyphs[i].length};
    std::memcpy(memory + i * 12, words, sizeof words);
  }
  return nullptr;
}

// Writes two floats, so width must have room for both. The advance is taken in design units,
// divided by the units per em and then put through the instance's matrix; its translation plays no
// part.
MIVErrorHandle GetWidth(TLObj instance, float* width, uint32_t glyphId, uint8_t, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetWidthProc")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || width == nullptr) return TLError("not a font instance", 3);
  FT_Face face = fi->face;
  // Glyph numbers run from 0 to num_glyphs - 1. The test keeps larger ones away from FreeType.
  if (glyphId >= static_cast<uint32_t>(face->num_glyphs)) return TLError("no such glyph", 1);
  FT_Fixed advance = 0;
  if (fi->vertical) {
    // The advance of the glyph's own vertical metrics (synthesised by FreeType for fonts
    // without them), the one its vertical outline is placed by.
    if (FT_Load_Glyph(face, glyphId, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      return TLError("no advance", 1);
    // The glyph slot belongs to the face, which other fonts and instances may share, so the metric
    // has to be read before another glyph is loaded.
    advance = face->glyph->metrics.vertAdvance;
  } else if (FT_Get_Advance(face, glyphId, FT_LOAD_NO_SCALE, &advance) != 0) {
    return TLError("no advance", 1);
  }
  // An advance of 1024 in a font of 2048 units per em gives 0.5 em; with the matrix 12 0 0 12 0 0
  // the horizontal width is then 6 and 0.
  const double em = static_cast<double>(advance) / face->units_per_EM;
  const float* m = fi->matrix;
  if (fi->vertical) {
    // The order is turned round for vertical text: the y part goes first and the x part second.
    // One em at 12 0 0 12 0 0 gives 12 and 0, so the main advance is in width[0] either way.
    width[0] = static_cast<float>(m[3] * em);
    width[1] = static_cast<float>(m[2] * em);
  } else {
    width[0] = static_cast<float>(m[0] * em);
    width[1] = static_cast<float>(m[1] * em);
  }
  return nullptr;
}

}  // namespace

// fontconfig's configuration, loaded on first use and given back when the process ends (so that
// leak checkers see nothing of it).
bool FontconfigReady() {
  // Runs once and remembers the answer, so a failed start is not tried again. The exit handler is
  // registered just when the start succeeded.
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit(&FcFini);
    return true;
  }();
  return ready;
}

FT_Library Library() {
  // Created on first use and shared by the faces opened here. A failed start is remembered as
  // null, which callers must test before opening a face.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

// Adds a reference to the face for the new dictionary, so the caller keeps its own and must still
// drop it. The path is empty for a font read from memory. Callers fill in further fields through
// the returned handle.
MIVErrorHandle NewFontOverFace(TLOut out, FT_Face face, const std::string& path) {
  auto dict = std::make_unique<FontDict>();
  FT_Reference_Face(face);
  dict->face = face;
  dict->path = path;
  return NewObject(out, "TLFontDictClass", std::move(dict));
}

// Counts the engine's objects by construction and destruction: a type joins the count by deriving
// from Counted.
Counted::Counted() { ++gLiveObjects; }
Counted::~Counted() { --gLiveObjects; }
FontDict::~FontDict() {
  // The shared entry is dropped first, while the font is still whole. The face is released in this
  // body, before the members are destroyed, so the bytes behind a memory face outlast its last use
  // by this font.
  if (shared) ForgetSharedFont(this);
  if (face) FT_Done_Face(face);
}

// This constructor adds a reference of its own, while assigning handle directly adopts one the
// caller already has. The destructor releases one in both cases.
HeldContainer::HeldContainer(MIVContainerHandle h) : handle(h) { AddRefContainer(h); }
HeldContainer::~HeldContainer() {
  if (handle) ReleaseContainer(handle);
}

MIVErrorHandle TLError(const char* message, int32_t id) { return MakeError(message, "TL", id); }

// Returns null when no failure is armed for the name, and the caller carries on; otherwise it
// returns the error that the caller must pass back.
MIVErrorHandle Armed(const char* procName) {
  const Failure* f = ArmedFailure(procName);
  return f ? FailureError(*f) : nullptr;
}

// Names with a version suffix must match the strings passed to Armed in the functions above,
// suffix included.
void RegisterFontObjects() {
  Register("TLBaseInterface", "AddRef", "TLBaseAddRefProc", P(&AddRefObject));
  Register("TLBaseInterface", "Release", "TLBaseReleaseProc", P(&ReleaseObject));
  Register("TLFontDictInterface", "GetNumDesignAxes", "TLFontDictGetNumDesignAxesProc",
           P(&GetNumDesignAxes));
  Register("TLEncodingInterface", "NewFromPreDefEncoding", "TLEncodingNewFromPreDefEncodingProc",
           P(&NewFromPreDefEncoding));
  const char* fi = "TLFontInstanceInterface";
  Register(fi, "NewFontInstance", "TLFontInstanceNewFontInstanceProcV3", P(&NewFontInstance));
  Register(fi, "GetNumGlyphIDs", "TLFontInstanceGetNumGlyphIDsProcV2", P(&GetNumGlyphIDs));
  Register(fi, "GetGlyphIDs", "TLFontInstanceGetGlyphIDsProcV2", P(&GetGlyphIDs));
  Register(fi, "GetWidth", "TLFontInstanceGetWidthProc", P(&GetWidth));
}

}  // namespace miv_broker::font_engine

using namespace miv_broker::font_engine;

extern "C" {

MIVErrorHandle TLStandInNewFontFromFile(const char* path, int32_t faceIndex,
                                        MIVContainerHandle* out) {
  return OpenFace(path, faceIndex, out);
}

MIVErrorHandle TLStandInNewFontFromName(const char* family, const char* style,
                                        MIVContainerHandle* out) {
  // Cleared here as well because the lookup can fail before OpenFace is reached. A null out is
  // left for OpenFace to reject.
  if (out) *out = nullptr;
  std::string path = MatchFile(family, style);
  if (path.empty()) return TLError("font not found", 0);
  return OpenFace(path.c_str(), 0, out);
}

// Returns 1 with a terminated path, or 0 with the buffer untouched. The terminator needs room too:
// a path of 20 characters fits a size of 21 but not 20.
int32_t TLStandInFindFontFile(const char* family, const char* style, char* buffer,
                              int32_t size) {
  std::string path = MatchFile(family, style);
  if (path.empty() || buffer == nullptr || size <= 0 ||
      path.size() >= static_cast<size_t>(size))
    return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

int32_t TLStandInTestLiveObjects(void) { return gLiveObjects; }
// Stays in force for later queries on any font until set again; a negative count brings back the
// fonts' own axes.
void TLStandInTestOverrideDesignAxes(int32_t count) { gAxesOverride = count; }

}  // extern "C"
