// Text objects of the stand-in font engine and the graphics engine's shared bezier path that
// their outlines fill. Outlines come unhinted from the font's design units.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <memory>

#include "platform/broker/grv_procs.h"
#include "platform/broker/tl_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

constexpr const char* kTextClass = "TLTextClass";

// Selectors and proc names of the text class's methods, in the order clients fetch them.
constexpr const char* kTextMethods[][2] = {
    {"GetFont", "TLTextGetFont"},
    {"GetCharMatrix", "TLTextGetCharMatrix"},
    {"GetGlyphs", "TLTextGetGlyphsV2"},
    {"GetEncoding", "TLTextGetEncoding"},
    {"GetDesignVector", "TLTextGetDesignVector"},
    {"GetWritingDirection", "TLTextGetWritingDirection"},
    {"HasVertGlyphs", "TLTextHasVertGlyphs"},
    {"GetFlags", "TLTextGetFlags"},
    {"GetBoundingBox", "TLTextGetBoundingBox"},
    {"GetQuickBoundingBox", "TLTextGetQuickBoundingBox"},
    {"GetOrientedBBox", "TLTextGetOrientedBBox"},
    {"HasSyntheticBold", "TLTextHasSyntheticBold"},
    {"GetOutlines", "TLTextGetOutlines"},
    {"DoPlatformShow", "TLTextDoPlatformShow"},
    {"GetRasterWarningInfo", "TLTextGetRasterWarningInfo"},
    {"GetNumGlyphs", "TLTextGetNumGlyphs"},
    {"GetTextGlyphs", "TLTextGetTextGlyphs"},
    {"ReleaseGlyphPointers", "TLTextReleaseGlyphPointers"},
    {"GetGRVSetupInfo", "TLTextGetGRVSetupInfo"},
    {"GetNumType3GlyphDescs", "TLTextGetNumType3GlyphDescs"},
    {"GetNthType3GlyphDesc", "TLTextGetNthType3GlyphDesc"},
    {"GetNthType3GlyphDescV2", "TLTextGetNthType3GlyphDescV2"},
};

MIVErrorHandle TextMethodNotAvailable() { return TLError("not available in this engine", 9); }

MIVErrorHandle NewText(TLObj font, const float* matrix, MIVSharedBufferHandle glyphs,
                       TLObj encoding, uint8_t writingMode, const float* design,
                       TLWord axisCount, TLWord flags, MIVSharedBufferHandle,
                       MIVSharedBufferHandle, TLWord, int32_t, int32_t, int32_t, TLOut out) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLNewTextProcV3")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr) return TLError("Bad font", 3);
  uint32_t size = 0;
  const auto* memory = static_cast<const uint8_t*>(SharedBufferMemory(glyphs, &size));
  if (glyphs && memory == nullptr) return TLError("bad glyph buffer", 3);
  auto text = std::make_unique<Text>();
  text->font.handle = font;
  AddRefContainer(font);
  text->face = dict->face;
  if (matrix) std::memcpy(text->matrix, matrix, sizeof text->matrix);
  KeepTextDetails(*text, encoding, writingMode, design, axisCount, flags);
  for (uint32_t i = 0; i + 12 <= size; i += 12) {
    PlacedGlyph g;
    std::memcpy(&g.id, memory + i, 4);
    std::memcpy(&g.x, memory + i + 4, 4);
    std::memcpy(&g.y, memory + i + 8, 4);
    text->glyphs.push_back(g);
  }
  return CreateBuiltInContainer(out, kTextClass, std::move(text));
}

// Collects one glyph's outline (design units, y up) into the path, mapped to the path's space.
struct Collector {
  BezierPath* path;
  double m[6];  // design units to path space, composed once per glyph
  double startX = 0, startY = 0;
  bool open = false;

  void Point(double x, double y) {
    path->points.push_back(static_cast<float>(m[0] * x + m[2] * y + m[4]));
    path->points.push_back(static_cast<float>(m[1] * x + m[3] * y + m[5]));
  }
  void Close() {
    if (!open) return;
    path->ops.push_back(3);
    Point(startX, startY);
    open = false;
  }
};

// Walks one contour of a TrueType or Type 1 outline. The implied on-curve point between two
// quadratic control points is kept exact (FreeType's own decomposer rounds it to whole units).
void WalkContour(Collector& c, const FT_Outline& o, int first, int last) {
  struct V {
    double x, y;
  };
  auto at = [&](int i) { return V{double(o.points[i].x), double(o.points[i].y)}; };
  auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[i]); };
  auto mid = [](V a, V b) { return V{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  V start;
  int from = first, to = last;
  if (tag(first) == FT_CURVE_TAG_ON) {
    start = at(first);
    from = first + 1;
  } else if (tag(last) == FT_CURVE_TAG_ON) {
    start = at(last);
    to = last - 1;
  } else {
    start = mid(at(first), at(last));
  }
  c.path->contours.push_back(static_cast<int32_t>(c.path->ops.size()));
  c.path->contours.push_back(static_cast<int32_t>(c.path->points.size() / 2));
  c.path->ops.push_back(0);
  c.Point(start.x, start.y);
  c.startX = start.x;
  c.startY = start.y;
  c.open = true;
  V current = start, control{}, cubic[2]{};
  bool hasControl = false;
  int cubics = 0;
  auto onCurve = [&](V p) {
    if (hasControl) {
      // A quadratic segment is exactly the cubic whose control points lie two thirds of the
      // way from each end point towards the quadratic's control point.
      for (int i = 0; i < 3; ++i) c.path->ops.push_back(2);
      c.Point(current.x + 2.0 / 3.0 * (control.x - current.x),
              current.y + 2.0 / 3.0 * (control.y - current.y));
      c.Point(p.x + 2.0 / 3.0 * (control.x - p.x), p.y + 2.0 / 3.0 * (control.y - p.y));
      c.Point(p.x, p.y);
      hasControl = false;
    } else if (cubics == 2) {
      for (int i = 0; i < 3; ++i) c.path->ops.push_back(2);
      c.Point(cubic[0].x, cubic[0].y);
      c.Point(cubic[1].x, cubic[1].y);
      c.Point(p.x, p.y);
    } else {
      c.path->ops.push_back(1);
      c.Point(p.x, p.y);
    }
    cubics = 0;
    current = p;
  };
  for (int i = from; i <= to; ++i) {
    const V p = at(i);
    if (tag(i) == FT_CURVE_TAG_ON) {
      onCurve(p);
    } else if (tag(i) == FT_CURVE_TAG_CONIC) {
      if (hasControl) onCurve(mid(control, p));
      control = p;
      hasControl = true;
    } else if (cubics < 2) {
      cubic[cubics++] = p;
    }
  }
  onCurve(start);
  c.Close();
}

// The vertical origin of the glyph just loaded, in design units (y up) of its outline: the
// bearings lead from it to the top left of the glyph's box.
void VerticalOrigin(const FT_Glyph_Metrics& m, double* x, double* y) {
  *x = static_cast<double>(m.horiBearingX - m.vertBearingX);
  *y = static_cast<double>(m.horiBearingY + m.vertBearingY);
}

// m := a followed by b (row-vector convention of the engine's float matrices).
void Concat(const double* a, const double* b, double* out) {
  const double r[6] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                       a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  std::memcpy(out, r, sizeof r);
}

MIVErrorHandle GetOutlines(MIVContainerHandle textHandle, const float* matrix, const int32_t*,
                           TLWord, MIVContainerHandle pathHandle, int32_t* result) {
  if (result) *result = 0;
  if (MIVErrorHandle e = Armed("TLTextGetOutlines")) return e;
  Text* text = Get<Text>(textHandle);
  BezierPath* path = Get<BezierPath>(pathHandle);
  if (text == nullptr || path == nullptr) return TLError("bad text or path", 3);
  FT_Face face = text->face;
  const double unit = 1.0 / face->units_per_EM;
  double after[6] = {1, 0, 0, 1, 0, 0};
  if (matrix)
    for (int i = 0; i < 6; ++i) after[i] = matrix[i];
  double textMatrix[6];
  for (int i = 0; i < 6; ++i) textMatrix[i] = text->matrix[i];
  for (const PlacedGlyph& g : text->glyphs) {
    if (FT_Load_Glyph(face, g.id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      return TLError("glyph has no outline", 1);
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    // Design units (y up) to ems (y down), placed at the glyph's position, then the text's
    // matrix and the caller's. A vertical text places each glyph by its vertical origin.
    double originX = 0, originY = 0;
    if (text->flags & 1) VerticalOrigin(face->glyph->metrics, &originX, &originY);
    const double toEm[6] = {unit, 0, 0, -unit, g.x - originX * unit, g.y + originY * unit};
    Collector c{path, {}};
    double placed[6];
    Concat(toEm, textMatrix, placed);
    Concat(placed, after, c.m);
    const FT_Outline& o = face->glyph->outline;
    int first = 0;
    for (int ci = 0; ci < o.n_contours; ++ci) {
      const int last = o.contours[ci];
      if (last < first || last >= o.n_points) return TLError("bad glyph outline", 1);
      WalkContour(c, o, first, last);
      first = last + 1;
    }
  }
  path->Publish();
  return nullptr;
}

MIVContainerHandle NewPath(uint32_t capacity, uintptr_t) {
  if (ArmedFailure("GRVNewSharedBezierPathProc")) return nullptr;
  auto path = std::make_unique<BezierPath>();
  path->points.reserve(capacity > 1u << 20 ? 1u << 20 : capacity * 2u);
  path->Publish();
  MIVContainerHandle out = nullptr;
  // A failure here is the broker's immortal out-of-memory error: nothing to release.
  if (CreateBuiltInContainer(&out, "GRVSharedBezierPathClass", std::move(path)) != nullptr)
    return nullptr;
  return out;
}

void GetState(MIVContainerHandle pathHandle, void** w0, void** w1, void** w2, void** w3,
              void** w4, void** w5, void** w6, void** w7, void** w8, void** w9) {
  BezierPath* path = Get<BezierPath>(pathHandle);
  void** outs[10] = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9};
  for (int i = 0; i < 10; ++i)
    if (outs[i]) *outs[i] = path ? &path->words[i] : nullptr;
}

}  // namespace

void BezierPath::Publish() {
  words[0] = points.data();
  words[1] = ops.data();
  words[2] = points.data() + points.size();
  words[3] = ops.data() + ops.size();
  words[4] = reinterpret_cast<void*>(static_cast<uintptr_t>(points.capacity() / 2));
  words[5] = contours.data();
  words[6] = contours.data() + contours.size();
  words[7] = reinterpret_cast<void*>(static_cast<uintptr_t>(ops.capacity()));
  words[8] = reinterpret_cast<void*>(static_cast<uintptr_t>(contours.capacity() / 2));
  words[9] = nullptr;
}

void RegisterOutlines() {
  Register("TLNewTextInterface", "NewText", "TLNewTextProcV3", P(&NewText));
  for (const auto& m : kTextMethods) Register(kTextClass, m[0], m[1], P(&TextMethodNotAvailable));
  Register(kTextClass, "GetOutlines", "TLTextGetOutlines", P(&GetOutlines));
  Register("GRVSharedBezierPathInterface", "NewPath", "GRVNewSharedBezierPathProc", P(&NewPath));
  Register("GRVSharedBezierPathInterface", "GetState", "GRVSharedBezierPathGetStateProc",
           P(&GetState));
}

}  // namespace miv_broker::font_engine
