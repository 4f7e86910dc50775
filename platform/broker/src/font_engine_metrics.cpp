// The stand-in font engine's font-instance metrics: writing direction, the instance's font,
// glyph boxes, baseline deltas, single glyph ids, and the mapping of composite glyph ids to
// components (a plain font is its own one component).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cstring>

#include "platform/broker/tl_instance_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Also answers null output pointers in the instance procedures, so code 3 here covers either kind
// of bad argument.
MIVErrorHandle NotAnInstance() { return TLError("not a font instance", 3); }

MIVErrorHandle GetWritingDirection(TLObj instance, int32_t* direction) {
  // Armed is asked before the arguments are looked at, so an error it returns wins even over a
  // null instance. The string is the same procedure name that RegisterMetrics passes to Register.
  if (MIVErrorHandle e = Armed("TLFontInstanceGetWritingDirectionProc")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || direction == nullptr) return NotAnInstance();
  *direction = fi->vertical ? 1 : 0;
  return nullptr;
}

MIVErrorHandle GetFont(TLObj instance, TLOut font) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetFontProc")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || font == nullptr) return NotAnInstance();
  *font = fi->font.handle;
  return nullptr;
}

// (x, y) in ems, y down, through the instance's matrix without translation.
void Map(const float* m, double x, double y, double* outX, double* outY) {
  *outX = m[0] * x + m[2] * y;
  *outY = m[1] * x + m[3] * y;
}

// Fills box with left, top, right, bottom in ems, y down, after the instance's matrix. On an error
// box is left as it was.
MIVErrorHandle GetBBox(TLObj instance, uint32_t glyph, float* box) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetBBoxProc")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || box == nullptr) return NotAnInstance();
  FT_Face face = fi->face;
  if (glyph >= static_cast<uint32_t>(face->num_glyphs)) return TLError("no such glyph", 1);
  // FT_LOAD_NO_SCALE keeps the outline in font units, so dividing by units_per_EM gives ems
  // whatever size is set on the face. The load replaces what the face's shared glyph slot held
  // before.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
    return TLError("no such glyph", 1);
  // Zeroed before the outline test, so a glyph without points, such as a space, succeeds with an
  // empty box.
  for (int i = 0; i < 4; ++i) box[i] = 0;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
    return nullptr;
  FT_BBox b;
  // Measures the true extent of the curves, not of their control points, which may lie outside the
  // shape.
  FT_Outline_Get_BBox(&face->glyph->outline, &b);
  const double em = face->units_per_EM;
  // The four corners of the box (y flipped to point down), mapped; their bounds.
  const double xs[2] = {b.xMin / em, b.xMax / em}, ys[2] = {-b.yMax / em, -b.yMin / em};
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  // Bit 0 of i picks the x and bit 1 the y. A rotation or shear can make any corner the extreme
  // one, so mapping two is not enough. With the matrix 0, 1, -1, 0, a box of x 0 to 0.5 and y -0.7
  // to 0 becomes x 0 to 0.7 and y 0 to 0.5.
  for (int i = 0; i < 4; ++i) {
    double p[2];
    Map(fi->matrix, xs[i & 1], ys[i >> 1], &p[0], &p[1]);
    for (int k = 0; k < 2; ++k) {
      // The first corner seeds both bounds. Starting from the zeros instead would stretch a glyph
      // spanning 0.1 to 0.5 back to 0.
      if (i == 0 || p[k] < lo[k]) lo[k] = p[k];
      if (i == 0 || p[k] > hi[k]) hi[k] = p[k];
    }
  }
  box[0] = static_cast<float>(lo[0]);
  box[1] = static_cast<float>(lo[1]);
  box[2] = static_cast<float>(hi[0]);
  box[3] = static_cast<float>(hi[1]);
  return nullptr;
}

// Offset of a baseline from the Roman one across the writing direction, in ems; false for a
// baseline the engine does not know.
bool BaselineOffset(FT_Face face, TLWord which, double* offset) {
  const double em = face->units_per_EM;
  // FreeType measures ascender and descender with y up, hence the negation. With 1000 units per
  // em, ascender 800 and descender -200, top is -0.8, bottom 0.2 and centre -0.3.
  const double top = -face->ascender / em, bottom = -face->descender / em;
  const double centre = (top + bottom) / 2;
  double y;
  switch (which) {
    case 0: y = 0; break;
    case 1: y = bottom; break;
    case 2: y = centre; break;
    case 3: y = top; break;
    default: return false;
  }
  *offset = y;
  return true;
}

MIVErrorHandle GetBaselineDeltas(TLObj instance, TLWord from, TLWord to, float* dx, float* dy) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetBaselineDeltasProc")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || dx == nullptr || dy == nullptr) return NotAnInstance();
  double a = 0, b = 0;
  // Both baselines must be known before dx or dy is written.
  if (!BaselineOffset(fi->face, from, &a) || !BaselineOffset(fi->face, to, &b))
    return TLError("unknown baseline", 3);
  // With the numbers above, going from baseline 1 to baseline 2 gives -0.3 - 0.2 = -0.5, a move
  // upwards in horizontal text.
  const double d = b - a;
  double x, y;
  // Baselines are shifted across the line of text: along x when writing runs vertically, along y
  // otherwise. The matrix may then spread the shift over both axes.
  if (fi->vertical)
    Map(fi->matrix, d, 0, &x, &y);
  else
    Map(fi->matrix, 0, d, &x, &y);
  *dx = static_cast<float>(x);
  *dy = static_cast<float>(y);
  return nullptr;
}

// The bytes of one code value in the text form of a predefined kind.
uint32_t CodeBytes(int32_t kind, uint32_t code, uint8_t* out) {
  // Returns the number of bytes written, at most 4, so out needs room for that many.
  switch (kind) {
    case 1:
    case 9:
    case 12: {
      // Above 0xFFFF the value is split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
      // giving 0xD83D and 0xDE00. Kind 12 never gets a pair and keeps just the low 16 bits.
      if (kind != 12 && code > 0xFFFF) {
        const uint16_t pair[2] = {static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)),
                                  static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
        std::memcpy(out, pair, 4);
        return 4;
      }
      const uint16_t unit = static_cast<uint16_t>(code);
      std::memcpy(out, &unit, 2);
      return 2;
    }
    case 8:
    case 13:
      // Copied in the machine's own byte order, as are the 16-bit units above.
      std::memcpy(out, &code, 4);
      return 4;
    default:  // 1- and 2-byte kinds: the lead byte first
      // The size of the value decides the length: 0x82A0 becomes the bytes 82 A0, while 0x41 stays
      // one byte.
      if (code > 0xFF) {
        out[0] = static_cast<uint8_t>(code >> 8);
        out[1] = static_cast<uint8_t>(code);
        return 2;
      }
      out[0] = static_cast<uint8_t>(code);
      return 1;
  }
}

// A code without a glyph is not an error: the call succeeds with glyph 0 and mapped 0. mapped may
// be null.
MIVErrorHandle GetGlyphID(TLObj instance, uint32_t* glyph, TLWord, TLWord code, int32_t* mapped,
                          TLWord) {
  if (MIVErrorHandle e = Armed("TLFontInstanceGetGlyphIDProcV2")) return e;
  FontInstance* fi = Get<FontInstance>(instance);
  if (fi == nullptr || glyph == nullptr) return NotAnInstance();
  uint32_t id = 0;
  // For a known kind the code is turned into a short text and run through DecodeCodes, and the
  // first glyph is taken. An empty result leaves id at 0.
  if (KnownKind(fi->kind)) {
    uint8_t bytes[4];
    const uint32_t n = CodeBytes(fi->kind, static_cast<uint32_t>(code), bytes);
    std::vector<Glyph> glyphs = DecodeCodes(fi->face, fi->kind, bytes, n);
    if (!glyphs.empty()) id = glyphs[0].id;
  } else {
    // Looks in the charmap currently selected on the face, and gives 0 when the code is not there.
    id = FT_Get_Char_Index(fi->face, static_cast<FT_ULong>(code));
  }
  *glyph = id;
  if (mapped) *mapped = id != 0 ? 1 : 0;
  return nullptr;
}

bool HasGlyph(FontDict* dict, TLWord glyph) {
  return glyph < static_cast<TLWord>(dict->face->num_glyphs);
}

// Searches the components in order, and the first whose range holds the id wins. With 100 glyphs
// from 0 and a second component starting at 256, id 300 gives index 1 and glyph 44, while 150
// falls in the gap and is an error.
MIVErrorHandle GetComponentIndexAndGlyphID(TLObj font, TLWord compositeGlyph, int32_t* index,
                                           uint32_t* glyph) {
  if (MIVErrorHandle e = Armed("TLFontDictGetComponentIndexAndGlyphIDProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || index == nullptr || glyph == nullptr) return TLError("Bad font", 3);
  for (size_t i = 0; i < dict->components.size(); ++i) {
    const FontComponent& c = *dict->components[i];
    // Meaningless when the id lies below firstGlyph, so the comparison that follows must come
    // before own is used.
    const TLWord own = compositeGlyph - c.firstGlyph;
    if (compositeGlyph >= c.firstGlyph && HasGlyph(Get<FontDict>(c.font.handle), own)) {
      *index = static_cast<int32_t>(i);
      *glyph = static_cast<uint32_t>(own);
      return nullptr;
    }
  }
  // A composite font that gets here had no matching component. A plain font is checked against its
  // own face and answers as component 0.
  if (!dict->components.empty() || !HasGlyph(dict, compositeGlyph)) return TLError("no such glyph", 1);
  *index = 0;
  *glyph = static_cast<uint32_t>(compositeGlyph);
  return nullptr;
}

// The reverse of GetComponentIndexAndGlyphID: with the same two components, index 1 and glyph 44
// give 300.
MIVErrorHandle GetKOMGlyphID(TLObj font, uint32_t* glyph, TLWord index, TLWord componentGlyph) {
  if (MIVErrorHandle e = Armed("TLFontDictGetKOMGlyphIDProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || glyph == nullptr) return TLError("Bad font", 3);
  if (!dict->components.empty()) {
    if (index >= dict->components.size()) return TLError("no such component", 3);
    const FontComponent& c = *dict->components[index];
    // Bounded by the component's own glyph count, so an id cannot run past the end of that
    // component's range.
    if (!HasGlyph(Get<FontDict>(c.font.handle), componentGlyph)) return TLError("no such glyph", 1);
    *glyph = c.firstGlyph + static_cast<uint32_t>(componentGlyph);
    return nullptr;
  }
  if (index != 0) return TLError("no such component", 3);
  if (!HasGlyph(dict, componentGlyph)) return TLError("no such glyph", 1);
  *glyph = static_cast<uint32_t>(componentGlyph);
  return nullptr;
}

}  // namespace

// The third string of each entry must stay equal to the name its function gives to Armed.
void RegisterMetrics() {
  const char* fi = "TLFontInstanceInterface";
  Register(fi, "GetWritingDirection", "TLFontInstanceGetWritingDirectionProc",
           P(&GetWritingDirection));
  Register(fi, "GetFont", "TLFontInstanceGetFontProc", P(&GetFont));
  Register(fi, "GetBBox", "TLFontInstanceGetBBoxProc", P(&GetBBox));
  Register(fi, "GetBaselineDeltas", "TLFontInstanceGetBaselineDeltasProc", P(&GetBaselineDeltas));
  Register(fi, "GetGlyphID", "TLFontInstanceGetGlyphIDProcV2", P(&GetGlyphID));
  const char* fd = "TLFontDictInterface";
  Register(fd, "GetComponentIndexAndGlyphID", "TLFontDictGetComponentIndexAndGlyphIDProc",
           P(&GetComponentIndexAndGlyphID));
  Register(fd, "GetKOMGlyphID", "TLFontDictGetKOMGlyphIDProc", P(&GetKOMGlyphID));
}

}  // namespace miv_broker::font_engine
