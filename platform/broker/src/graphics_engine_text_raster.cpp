// Raster ports' text: the glyph outlines of a font-engine text object filled or stroked into
// 32-bit pixels (alpha, red, green, blue; straight alpha, as the engine's images hold them) with
// FreeType's anti-aliasing rasteriser.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/broker/src/graphics_engine_rasterizer.h"
#include "platform/broker/src/graphics_engine_text.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker {
namespace {

using font_engine::PlacedGlyph;
using font_engine::Text;

// Draws a text object glyph by glyph over what the image already holds. PaintText checks the
// arguments and joins the two matrices, and PaintGlyph turns each outline from font units into
// pixels and, for a stroke, into the outline of its border. Render runs FreeType in direct mode,
// so coverage comes back through Spans, which scales it by colour alpha and clip and blends with
// Over. One Target carries image, colour and clip down this chain. The first glyph that fails ends
// the call, and glyphs painted before it stay in the image.
struct Target {
  uint8_t* pixels;
  int32_t row_bytes, width, height;
  float colour[4];                  // straight r, g, b 0..1 and alpha 0..1
  const Coverage* clip = nullptr;   // null: the whole image
};

// Source over destination, both straight alpha, A, R, G, B bytes.
void Over(uint8_t* p, const float* colour, float a) {
  const float da = p[0] / 255.0f;
  // Red at a = 0.5 over opaque white: da = 1 and ao = 0.5 + 1 * 0.5 = 1, so green becomes (0 * 0.5
  // + 1 * 1 * 0.5) / 1 = 0.5, stored as 128.
  const float ao = a + da * (1 - a);
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int c = 0; c < 3; ++c) {
    const float d = p[1 + c] / 255.0f;
    // Dividing by ao turns the alpha-weighted sum back into straight colour.
    p[1 + c] = b(ao > 0 ? (colour[c] * a + d * da * (1 - a)) / ao : 0);
  }
  p[0] = b(ao);
}

// FreeType calls this with runs of equal coverage on one scanline. PaintGlyph has already turned
// the outline to y down, so y serves directly as the image row.
void Spans(int y, int count, const FT_Span* spans, void* user) {
  auto* t = static_cast<Target*>(user);
  if (y < 0 || y >= t->height) return;
  // Widened before multiplying, because row times row bytes can exceed 32 bits in a large image.
  uint8_t* row = t->pixels + static_cast<ptrdiff_t>(y) * t->row_bytes;
  for (int i = 0; i < count; ++i) {
    // Runs are cut to the image again here, so no write depends on the rasteriser's clip box
    // alone.
    const int x0 = std::max(0, static_cast<int>(spans[i].x));
    const int x1 = std::min(t->width, static_cast<int>(spans[i].x) + static_cast<int>(spans[i].len));
    for (int x = x0; x < x1; ++x) {
      // The factors multiply: colour alpha 0.5 at coverage 51 gives 0.1, and a clip value of 0
      // leaves the pixel's bytes untouched.
      float a = t->colour[3] * spans[i].coverage / 255.0f;
      if (t->clip) a *= t->clip->At(x, y) / 255.0f;
      if (a > 0) Over(row + 4 * x, t->colour, a);
    }
  }
}

// 26.6 fixed point of a pixel coordinate, guarded against values the rasteriser cannot take.
FT_Pos Fixed26(double v) { return static_cast<FT_Pos>(std::lround(std::clamp(v, -1.0e6, 1.0e6) * 64)); }

MIVErrorHandle Render(FT_Library library, FT_Outline* outline, Target& target) {
  FT_Raster_Params params{};
  params.source = outline;
  // DIRECT delivers spans to the callback instead of filling a bitmap, and CLIP is what makes
  // FreeType honour clip_box.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = &Spans;
  params.user = &target;
  params.clip_box = {0, 0, target.width, target.height};
  if (FT_Outline_Render(library, outline, &params) != 0) return MakeError("text cannot be rasterised", "GRV", 3);
  return nullptr;
}

MIVErrorHandle PaintGlyph(FT_Face face, const PlacedGlyph& g, const double* m, int32_t mode, float line_width,
                          Target& target) {
  // NO_SCALE keeps the points in design units, so the face needs no size set and the matrix alone
  // decides how large the glyph is.
  if (FT_Load_Glyph(face, g.id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return MakeError("glyph has no outline", "GRV", 3);
  // A space has no points: that is success with nothing painted, not an error.
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return nullptr;
  FT_Library library = face->glyph->library;
  const FT_Outline& source = face->glyph->outline;
  FT_Outline placed;
  // The slot's outline belongs to the face and is replaced by the next load, so the mapping works
  // on a copy. The copy also brings the point tags and contour ends, which the mapping leaves as
  // they are.
  if (FT_Outline_New(library, static_cast<FT_UInt>(source.n_points), source.n_contours, &placed) != 0)
    return MakeError("no memory for the outline", "GRV", 3);
  FT_Outline_Copy(&source, &placed);
  // Design units (y up) to ems (y down) at the glyph's place, then to pixels.
  const double unit = 1.0 / face->units_per_EM;
  for (int i = 0; i < placed.n_points; ++i) {
    // With 1000 units per em, point (500, 700) and g at (2, 0), ex = 2.5 and ey = -0.7. Under m =
    // {12, 0, 0, 12, 10, 100} that is pixel (40, 91.6), stored as 2560 and 5862.
    const double ex = source.points[i].x * unit + g.x, ey = -source.points[i].y * unit + g.y;
    placed.points[i].x = Fixed26(m[0] * ex + m[2] * ey + m[4]);
    placed.points[i].y = Fixed26(m[1] * ex + m[3] * ey + m[5]);
  }
  MIVErrorHandle error = nullptr;
  if (mode == kGRVTextFill) {
    error = Render(library, &placed, target);
  } else if (line_width > 0) {
    // A stroke of zero or negative width never gets here: it paints nothing and succeeds.
    FT_Stroker stroker = nullptr;
    FT_Outline stroked{};
    // Stays false if any step up to allocating the stroked outline fails, so one message covers
    // them all. A failure in Render is kept in error instead.
    bool made = false;
    if (FT_Stroker_New(library, &stroker) == 0) {
      // The stroker takes a radius, hence half the width: 3 gives 1.5, or 96 in 26.6. The outline
      // is already in pixels, so the matrix does not scale the line width.
      FT_Stroker_Set(stroker, Fixed26(line_width / 2.0), FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_ROUND, 0);
      FT_UInt points = 0, contours = 0;
      if (FT_Stroker_ParseOutline(stroker, &placed, 0) == 0 && FT_Stroker_GetCounts(stroker, &points, &contours) == 0 &&
          FT_Outline_New(library, points, static_cast<FT_Int>(contours), &stroked) == 0) {
        made = true;
        // FT_Outline_New sets both counts to full capacity and the export appends after them, so
        // without this reset it would write past the arrays.
        stroked.n_points = 0;
        stroked.n_contours = 0;
        FT_Stroker_Export(stroker, &stroked);
        error = Render(library, &stroked, target);
        FT_Outline_Done(library, &stroked);
      }
      FT_Stroker_Done(stroker);
    }
    if (!made) error = MakeError("text cannot be stroked", "GRV", 3);
  }
  FT_Outline_Done(library, &placed);
  return error;
}

}  // namespace

namespace graphics_engine {

MIVErrorHandle PaintText(void* pixels, int32_t row_bytes, int32_t width, int32_t height, MIVContainerHandle text_handle,
                         const float* matrix, int32_t mode, float line_width, const float* rgba, const Coverage* clip) {
  Text* text = font_engine::Get<Text>(text_handle);
  // All of this is checked before the first pixel changes. The clip must match the image in size
  // because Spans looks it up with the image's own x and y.
  if (!pixels || !text || !rgba || width < 1 || height < 1 || row_bytes < 4 * width ||
      (mode != kGRVTextFill && mode != kGRVTextStroke) || !std::isfinite(line_width) ||
      (clip && (clip->width != width || clip->height != height)))
    return MakeError("bad text painting arguments", "GRV", 3);
  Target target{static_cast<uint8_t*>(pixels), row_bytes, width, height,
                {std::clamp(rgba[0], 0.0f, 1.0f), std::clamp(rgba[1], 0.0f, 1.0f), std::clamp(rgba[2], 0.0f, 1.0f),
                 std::clamp(rgba[3], 0.0f, 1.0f)},
                clip};
  double after[6] = {1, 0, 0, 1, 0, 0};
  if (matrix)
    for (int i = 0; i < 6; ++i) after[i] = matrix[i];
  // A text matrix scaling by 12 and a port matrix moving by (10, 20) give {12, 0, 0, 12, 10, 20}:
  // the port's offset is not scaled by the text's matrix.
  const float* t = text->matrix;
  // The text's matrix, then the port's.
  const double m[6] = {t[0] * after[0] + t[1] * after[2], t[0] * after[1] + t[1] * after[3],
                       t[2] * after[0] + t[3] * after[2], t[2] * after[1] + t[3] * after[3],
                       t[4] * after[0] + t[5] * after[2] + after[4], t[4] * after[1] + t[5] * after[3] + after[5]};
  for (const PlacedGlyph& g : text->glyphs)
    if (MIVErrorHandle e = PaintGlyph(text->face, g, m, mode, line_width, target)) return e;
  return nullptr;
}

}  // namespace graphics_engine
}  // namespace miv_broker

MIVErrorHandle GRVStandInPaintText(void* pixels, int32_t rowBytes, int32_t width, int32_t height,
                                   MIVContainerHandle text, const float* matrix, int32_t mode, float lineWidth,
                                   const float* rgba) {
  return miv_broker::graphics_engine::PaintText(pixels, rowBytes, width, height, text, matrix, mode, lineWidth, rgba,
                                                nullptr);
}
