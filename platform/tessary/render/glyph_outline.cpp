/*
 * Turns a vertex list with relative tangents into cubic curves; an empty list adds nothing.
 */
#include "platform/tessary/render/glyph_outline.h"

namespace tessary::render {

void AppendGlyphOutline(cairo_t* c, const model::MaskPath& path) {
  const auto& v = path.vertices;
  if (v.empty()) return;
  cairo_move_to(c, v[0].x, v[0].y);
  for (size_t i = 1; i <= v.size(); ++i) {
    const model::MaskVertex& a = v[i - 1];
    // The modulo makes the last curve return to vertex 0.
    const model::MaskVertex& b = v[i % v.size()];
    cairo_curve_to(c, a.x + a.out_x, a.y + a.out_y, b.x + b.in_x, b.y + b.in_y, b.x, b.y);
  }
  cairo_close_path(c);
}

}  // namespace tessary::render
