#include "platform/tessary/render/text_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/render/cairo_owners.h"
#include "platform/tessary/render/gaussian_blur.h"
#include "platform/tessary/render/glyph_outline.h"
#include "platform/tessary/text/text_engine.h"

namespace tessary::render {
namespace {

void Paint(cairo_t* c, const float argb[4], double opacity) {
  cairo_set_source_rgba(c, argb[1], argb[2], argb[3], argb[0] * opacity);
}

// The character's outlines as c's path, c turned to the character's own transform.
void CharacterPath(cairo_t* c, const model::TextDocument& document, const WRD_GridChar& ch) {
  const G_Matrix3& m = ch.char_transform;
  cairo_matrix_t place;
  cairo_matrix_init(&place, m.mat[0][0], m.mat[0][1], m.mat[1][0], m.mat[1][1], m.mat[2][0], m.mat[2][1]);
  cairo_transform(c, &place);
  cairo_new_path(c);
  for (const model::MaskPath& path : text::GlyphOutlines(document, ch)) AppendGlyphOutline(c, path);
}

bool Stroked(const WRD_GridChar& ch) { return ch.stroke[0] > 0 && ch.stroke_width > 0; }

// One character's outlines, filled and stroked in the order the document asks; c carries the
// layer's matrix.
void DrawCharacter(cairo_t* c, const model::TextDocument& document, const WRD_GridChar& ch) {
  cairo_save(c);
  CharacterPath(c, document, ch);
  const bool fill = ch.fill[0] > 0, stroke = Stroked(ch);
  const auto do_fill = [&] {
    Paint(c, ch.fill, ch.opacity);
    cairo_fill_preserve(c);
  };
  const auto do_stroke = [&] {
    Paint(c, ch.stroke, ch.opacity);
    cairo_set_line_width(c, ch.stroke_width);
    cairo_stroke_preserve(c);
  };
  if (ch.stroke_over_fill) {
    if (fill) do_fill();
    if (stroke) do_stroke();
  } else {
    if (stroke) do_stroke();
    if (fill) do_fill();
  }
  cairo_new_path(c);
  cairo_restore(c);
}

// The pixels of c's target that the character covers: x0, y0, x1, y1.
void CharacterBounds(cairo_t* c, const model::TextDocument& document, const WRD_GridChar& ch, double box[4]) {
  cairo_save(c);
  CharacterPath(c, document, ch);
  double e[4];
  if (Stroked(ch)) {
    cairo_set_line_width(c, ch.stroke_width);
    cairo_stroke_extents(c, &e[0], &e[1], &e[2], &e[3]);
  } else {
    cairo_fill_extents(c, &e[0], &e[1], &e[2], &e[3]);
  }
  box[0] = box[1] = INFINITY;
  box[2] = box[3] = -INFINITY;
  for (const auto& [x0, y0] : {std::pair{e[0], e[1]}, {e[2], e[1]}, {e[0], e[3]}, {e[2], e[3]}}) {
    double x = x0, y = y0;
    cairo_user_to_device(c, &x, &y);
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  cairo_new_path(c);
  cairo_restore(c);
}

// A blurred character is drawn alone on a surface of the target's pixels around it, with room
// for the blur, and blurred there by its blur in layer pixels, carried along the layer's axes to
// the target's.
void DrawBlurredCharacter(cairo_t* c, const model::TextDocument& document, const WRD_GridChar& ch) {
  cairo_matrix_t to_target;
  cairo_get_matrix(c, &to_target);
  const double rx = ch.blur_x * std::hypot(to_target.xx, to_target.yx);
  const double ry = ch.blur_y * std::hypot(to_target.xy, to_target.yy);
  cairo_surface_t* target = cairo_get_target(c);
  double box[4];
  CharacterBounds(c, document, ch, box);
  // Pixels farther than the blur from the target change nothing on it.
  const double x0 = std::floor(std::max(box[0] - rx - 1, -rx - 1));
  const double y0 = std::floor(std::max(box[1] - ry - 1, -ry - 1));
  const double x1 = std::ceil(std::min(box[2] + rx + 1, cairo_image_surface_get_width(target) + rx + 1));
  const double y1 = std::ceil(std::min(box[3] + ry + 1, cairo_image_surface_get_height(target) + ry + 1));
  if (!(x1 > x0 && y1 > y0)) return;
  const Surface alone(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(x1 - x0),
                                                 static_cast<int>(y1 - y0)));
  {
    const Context ac(alone.s);
    cairo_translate(ac.c, -x0, -y0);
    cairo_transform(ac.c, &to_target);
    cairo_set_fill_rule(ac.c, cairo_get_fill_rule(c));
    cairo_set_line_join(ac.c, cairo_get_line_join(c));
    cairo_set_line_cap(ac.c, cairo_get_line_cap(c));
    DrawCharacter(ac.c, document, ch);
  }
  GaussianBlur(alone.s, rx, ry);
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_set_source_surface(c, alone.s, x0, y0);
  cairo_paint(c);
  cairo_restore(c);
}

}  // namespace

void DrawTextLayer(cairo_t* c, const model::Layer& layer, const Z_Time& comp_time, double opacity) {
  Z_Time layer_time{0, 1};
  if (host::CompToLayerTime(layer, comp_time, &layer_time)) return;
  const model::TextDocument document = layer.text.At(layer_time);
  const std::vector<WRD_GridChar> chars = text::LayOut(document);
  cairo_push_group(c);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  for (const WRD_GridChar& ch : chars) {
    if (!ch.IsRenderable(false)) continue;
    if (ch.blur_x > 0 || ch.blur_y > 0) {
      DrawBlurredCharacter(c, document, ch);
    } else {
      DrawCharacter(c, document, ch);
    }
  }
  cairo_pop_group_to_source(c);
  cairo_paint_with_alpha(c, opacity);
}

}  // namespace tessary::render
