/*
 * Turns a text document into positioned characters, and a single character's glyph into outline
 * paths or a vertical advance. LayOut decodes the text, walks a pen along each line and fills in
 * each character's glyph index, colours and transforms; GlyphOutlines and VerticalAdvance then
 * take such a character with the same document, since a glyph index has meaning only in the font
 * it was looked up in. The fonts come from one cache in FindFont. Functions that load a glyph
 * share the face's single glyph slot, so its contents must be read before the next load.
 */
#include "platform/tessary/text/text_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "platform/broker/tl_stand_in.h"
#include "platform/tessary/text/freetype_library.h"

namespace tessary::text {
namespace {

constexpr double kLineSpacing = 1.2;  // of the size

// One installed font: its FreeType face for metrics and outlines, and the font engine's
// dictionary of the same file for plug-ins. Kept for the process's life, as a host keeps its
// font list.
struct Font {
  FT_Face face = nullptr;
  MIVContainerHandle dictionary = nullptr;
};

FT_Library Library() { return HostFreeTypeLibrary(); }

// A failed lookup is cached too, as a Font with a null face, so callers must test face, and a
// later call with the same key does not search again. The returned reference stays good while
// other fonts are added, because std::map does not move its elements.
const Font& FindFont(const std::string& family, const std::string& style) {
  static std::map<std::pair<std::string, std::string>, Font> fonts;
  const auto key = std::make_pair(family, style);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  Font font;
  char path[4096];
  if (Library() && TLStandInFindFontFile(family.c_str(), style.c_str(), path, sizeof path)) {
    // FreeType answers nonzero on failure; resetting face keeps null as the one sign of an
    // unusable font.
    if (FT_New_Face(Library(), path, 0, &font.face)) font.face = nullptr;
    if (font.face && TLStandInNewFontFromName(family.c_str(), style.c_str(), &font.dictionary))
      font.dictionary = nullptr;  // the error handle is the engine's to keep; no dictionary then
  }
  return fonts.emplace(key, font).first->second;
}

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. A byte that starts no sequence, or a sequence cut off by the
    // end of the text, becomes one character with the byte's own value.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    // The mask keeps the lead byte's payload: for three bytes it is 0x3F >> 2 = 0x0F, so E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC.
    char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Tabs and other control characters fall under the first test. Blanks yield no outlines, yet those
// that do not end a line still advance the pen.
bool IsBlank(char32_t c) { return c <= 0x20 || c == 0xA0 || c == 0x3000 || IsLineEnd(c); }

G_Matrix3 Scale(double s) {
  G_Matrix3 m{};
  m.mat[0][0] = m.mat[1][1] = s;
  m.mat[2][2] = 1;
  return m;
}

// Scale and rotation about the origin, then the move to (x, y): rows are x, y, translation.
G_Matrix3 Place(double scale, double degrees, double x, double y) {
  // Points are row vectors, so at 90 degrees and scale 1 the point (1, 0) goes to (0, 1): with y
  // down, positive angles turn clockwise.
  const double r = degrees * M_PI / 180.0, c = std::cos(r) * scale, s = std::sin(r) * scale;
  G_Matrix3 m{};
  m.mat[0][0] = c;
  m.mat[0][1] = s;
  m.mat[1][0] = -s;
  m.mat[1][1] = c;
  m.mat[2][0] = x;
  m.mat[2][1] = y;
  m.mat[2][2] = 1;
  return m;
}

void Argb(const model::Color& colour, double alpha, float out[4]) {
  out[0] = static_cast<float>(alpha);
  out[1] = static_cast<float>(colour.red);
  out[2] = static_cast<float>(colour.green);
  out[3] = static_cast<float>(colour.blue);
}

// Advance in pixels, unhinted, as the font engine measures it.
double Advance(const Font& font, uint32_t glyph, double size) {
  // FT_LOAD_NO_SCALE leaves the advance in design units: 1024 units of a 2048-unit em at size 48
  // give 24 pixels. Without a face or glyph the width is 0 and layout goes on.
  if (!font.face || FT_Load_Glyph(font.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 0;
  return static_cast<double>(font.face->glyph->advance.x) * size / font.face->units_per_EM;
}

// Outline decomposition into closed cubic paths, y flipped to point down.
struct Decomposer {
  double scale;
  double origin_x = 0, origin_y = 0;  // design units
  std::vector<model::MaskPath> paths;
  // The current point, already scaled and flipped; ConicTo needs it as the start of its curve.
  double last_x = 0, last_y = 0;

  model::MaskPath& Current() { return paths.back(); }
  void Add(double x, double y) {
    model::MaskVertex v;
    v.x = x;
    v.y = y;
    Current().vertices.push_back(v);
    last_x = x;
    last_y = y;
  }
  void Cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    // Tangents are relative to their own vertex. The outgoing one must be written before Add,
    // which grows the vector and may leave this reference dangling.
    model::MaskVertex& from = Current().vertices.back();
    from.out_x = c1x - from.x;
    from.out_y = c1y - from.y;
    Add(x, y);
    Current().vertices.back().in_x = c2x - x;
    Current().vertices.back().in_y = c2y - y;
  }
  // FreeType repeats the start point when a contour ends with a curve into it: that last
  // vertex is the first one again, so its incoming tangent moves there.
  void CloseContour() {
    if (paths.empty()) return;
    auto& v = Current().vertices;
    // Exact comparison works because equal design coordinates pass through the same arithmetic.
    if (v.size() >= 2 && v.back().x == v.front().x && v.back().y == v.front().y) {
      v.front().in_x = v.back().in_x;
      v.front().in_y = v.back().in_y;
      v.pop_back();
    }
    if (v.size() < 2) paths.pop_back();
  }
  static Decomposer& Of(void* user) { return *static_cast<Decomposer*>(user); }
  double X(const FT_Vector* p) const { return (p->x - origin_x) * scale; }
  double Y(const FT_Vector* p) const { return -(p->y - origin_y) * scale; }
};

// A move ends the previous contour and starts the next. No move follows the last contour, so
// GlyphOutlines closes that one itself. Returning 0 lets the decomposition go on.
int MoveTo(const FT_Vector* to, void* user) {
  Decomposer& d = Decomposer::Of(user);
  d.CloseContour();
  d.paths.emplace_back();
  d.Add(d.X(to), d.Y(to));
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  Decomposer& d = Decomposer::Of(user);
  d.Add(d.X(to), d.Y(to));
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  Decomposer& d = Decomposer::Of(user);
  // A quadratic raised to a cubic exactly: controls two thirds of the way to the quadratic's.
  const double qx = d.X(control), qy = d.Y(control), x = d.X(to), y = d.Y(to);
  // In one dimension, a quadratic from 0 to 60 with its control at 30 gets cubic controls at 20
  // and 40.
  d.Cubic(d.last_x + 2.0 / 3.0 * (qx - d.last_x), d.last_y + 2.0 / 3.0 * (qy - d.last_y),
          x + 2.0 / 3.0 * (qx - x), y + 2.0 / 3.0 * (qy - y), x, y);
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  Decomposer& d = Decomposer::Of(user);
  d.Cubic(d.X(c1), d.Y(c1), d.X(c2), d.Y(c2), d.X(to), d.Y(to));
  return 0;
}

}  // namespace

bool IsLineEnd(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }

std::vector<WRD_GridChar> LayOut(const model::TextDocument& document) {
  const Font& font = FindFont(document.font, document.style);
  const std::u32string codes = DecodeUtf8(document.text);
  const double size = document.size;
  std::vector<WRD_GridChar> chars;
  chars.reserve(codes.size());
  double pen_x = 0;
  int32_t line = 0;
  size_t line_start = 0;
  // A line's width is known only at its end, so characters are first placed from x 0 and then
  // moved back: with pen_x at 100, justification 1 shifts them by -50 and 2 by -100.
  const auto end_line = [&](size_t end) {
    const double shift = document.justification == 1 ? -pen_x / 2 : document.justification == 2 ? -pen_x : 0;
    for (size_t k = line_start; k < end; ++k) chars[k].char_transform.mat[2][0] += shift;
  };
  for (size_t i = 0; i < codes.size(); ++i) {
    WRD_GridChar c;
    c.code = codes[i];
    c.blank = IsBlank(c.code);
    c.font = font.dictionary;
    // Index 0 also stands for a character the font lacks, which then advances by the width of the
    // font's missing glyph.
    c.glyph = font.face && !IsLineEnd(c.code) ? FT_Get_Char_Index(font.face, c.code) : 0;
    c.glyph_transform = Scale(size);
    Argb(document.fill, document.fill_alpha, c.fill);
    Argb(document.stroke, document.stroke_alpha, c.stroke);
    c.stroke_width = document.stroke_width;
    c.stroke_over_fill = document.stroke_over_fill;
    const model::TextAnimator& a = document.animator;
    // The range is half open and counts line ends as characters: first 2 and last 5 animate 2, 3
    // and 4. A negative last runs to the end of the text.
    const bool animated = document.has_animator && static_cast<int64_t>(i) >= a.first &&
                          (a.last < 0 || static_cast<int64_t>(i) < a.last);
    c.opacity = animated ? static_cast<float>(a.opacity / 100.0) : 1.0f;
    c.blur_x = animated ? a.blur[0] : 0;
    c.blur_y = animated ? a.blur[1] : 0;
    const double y = line * size * kLineSpacing;
    // The animator moves, scales and turns only the drawn character; the pen ignores it, so the
    // neighbours keep their places.
    c.char_transform = animated ? Place(a.scale / 100.0, a.rotation, pen_x + a.offset[0], y + a.offset[1])
                                : Place(1.0, 0.0, pen_x, y);
    chars.push_back(c);
    if (IsLineEnd(c.code)) {
      // A CR LF pair ends one line: the LF ends it.
      if (c.code == U'\r' && i + 1 < codes.size() && codes[i + 1] == U'\n') continue;
      // The character at i is left out of the shift; the CR of a pair lies before it and moves
      // with the line.
      end_line(i);
      ++line;
      pen_x = 0;
      line_start = i + 1;
      continue;
    }
    // Tracking is in thousandths of the size: 50 at size 40 adds 2 pixels.
    pen_x += Advance(font, c.glyph, size) + document.tracking / 1000.0 * size;
  }
  // The last line has no line end behind it to trigger its justification.
  end_line(chars.size());
  return chars;
}

std::vector<model::MaskPath> GlyphOutlines(const model::TextDocument& document, const WRD_GridChar& c,
                                           bool vertical) {
  const Font& font = FindFont(document.font, document.style);
  if (c.blank || !font.face || FT_Load_Glyph(font.face, c.glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) ||
      font.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return {};
  Decomposer d{document.size / font.face->units_per_EM, 0, 0, {}};
  if (vertical) {
    // The bearings lead from the vertical origin to the top left of the glyph's box.
    const FT_Glyph_Metrics& m = font.face->glyph->metrics;
    // With horiBearingX 100 and vertBearingX -400 the origin lies at x 500, half the advance of a
    // centred glyph 1000 units wide.
    d.origin_x = static_cast<double>(m.horiBearingX - m.vertBearingX);
    d.origin_y = static_cast<double>(m.horiBearingY + m.vertBearingY);
  }
  // The zeroed shift and delta hand the callbacks design units unchanged.
  FT_Outline_Funcs funcs{};
  funcs.move_to = &MoveTo;
  funcs.line_to = &LineTo;
  funcs.conic_to = &ConicTo;
  funcs.cubic_to = &CubicTo;
  if (FT_Outline_Decompose(&font.face->glyph->outline, &funcs, &d)) return {};
  d.CloseContour();
  return d.paths;
}

double VerticalAdvance(const model::TextDocument& document, const WRD_GridChar& c) {
  const Font& font = FindFont(document.font, document.style);
  if (!font.face || FT_Load_Glyph(font.face, c.glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 0;
  return static_cast<double>(font.face->glyph->metrics.vertAdvance) * document.size / font.face->units_per_EM;
}

FontExtent Extent(const model::TextDocument& document) {
  const Font& font = FindFont(document.font, document.style);
  if (!font.face) return {};
  const double k = document.size / font.face->units_per_EM;
  // FreeType's descender is negative below the baseline, hence the sign: -500 in a 2000-unit em at
  // size 40 gives a descent of 10.
  return {font.face->ascender * k, -font.face->descender * k};
}

}  // namespace tessary::text
