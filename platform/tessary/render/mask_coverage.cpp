#include "platform/tessary/render/mask_coverage.h"

#include <algorithm>
#include <cmath>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/render/cairo_owners.h"
#include "platform/tessary/render/gaussian_blur.h"

namespace tessary::render {
namespace {

// A feathered mask is blurred on a surface of at most this many pixels a side, with a radius of
// at most kSoftRadius of its pixels.
constexpr double kMaxSoftSide = 8192;
constexpr double kSoftRadius = 24;

void PathOf(cairo_t* c, const model::MaskPath& path) {
  const auto& v = path.vertices;
  if (v.empty()) return;
  cairo_move_to(c, v[0].x, v[0].y);
  for (size_t i = 1; i <= v.size(); ++i) {
    if (i == v.size() && !path.closed) break;
    const model::MaskVertex& a = v[i - 1];
    const model::MaskVertex& b = v[i % v.size()];
    cairo_curve_to(c, a.x + a.out_x, a.y + a.out_y, b.x + b.in_x, b.y + b.in_y, b.x, b.y);
  }
  cairo_close_path(c);
}

// The outline filled, grown or shrunk by the expansion: a stroke twice the expansion wide with
// round joins adds (or takes away) a band of that width along the outline. The stroke is drawn
// in c's user space, so the expansion scales with the layer.
void FillExpanded(cairo_t* c, const model::MaskPath& path, double expansion) {
  cairo_set_source_rgba(c, 0, 0, 0, 1);
  PathOf(c, path);
  if (expansion == 0) {
    cairo_fill(c);
    return;
  }
  cairo_fill_preserve(c);
  cairo_set_line_width(c, 2 * std::fabs(expansion));
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  if (expansion < 0) cairo_set_operator(c, CAIRO_OPERATOR_DEST_OUT);
  cairo_stroke(c);
}

// The bounds in layer pixels of what a width x height target shows.
void LayerBounds(const cairo_matrix_t& to_layer, int32_t width, int32_t height, double b[4]) {
  b[0] = b[1] = INFINITY;
  b[2] = b[3] = -INFINITY;
  const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
  for (const auto& corner : corners) {
    double x = corner[0], y = corner[1];
    cairo_matrix_transform_point(&to_layer, &x, &y);
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
  }
}

// One mask's shape (coverage 0..1, before its opacity and inversion) on a width x height surface.
// A feathered shape is drawn and blurred along the layer's axes on a surface of its own, at the
// target's density, with room for the blur around what the target shows, and then mapped onto
// the target.
cairo_surface_t* MaskShape(const model::MaskPath& path, double expansion, const model::Vec2& feather, int32_t width,
                           int32_t height, const cairo_matrix_t& to_target) {
  cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  Context sc(shape);
  if (feather[0] <= 0 && feather[1] <= 0) {
    cairo_set_matrix(sc.c, &to_target);
    FillExpanded(sc.c, path, expansion);
    return shape;
  }
  cairo_matrix_t to_layer = to_target;
  if (cairo_matrix_invert(&to_layer) != CAIRO_STATUS_SUCCESS) return shape;  // the layer shows nowhere
  // Pixels of the target per layer pixel along each of the layer's axes.
  double kx = std::max(std::hypot(to_target.xx, to_target.yx), 1e-3);
  double ky = std::max(std::hypot(to_target.xy, to_target.yy), 1e-3);
  const double fx = std::max(feather[0], 0.0), fy = std::max(feather[1], 0.0);
  // A wide feather is smooth: blurred at a coarser density and then magnified, it looks the same
  // at a cost that does not grow with the feather.
  if (fx > 0) kx = std::min(kx, kSoftRadius / fx);
  if (fy > 0) ky = std::min(ky, kSoftRadius / fy);
  double b[4];
  LayerBounds(to_layer, width, height, b);
  b[0] -= fx + 1 / kx;
  b[2] += fx + 1 / kx;
  b[1] -= fy + 1 / ky;
  b[3] += fy + 1 / ky;
  kx = std::min(kx, kMaxSoftSide / (b[2] - b[0]));
  ky = std::min(ky, kMaxSoftSide / (b[3] - b[1]));
  const auto side = [](double v) { return static_cast<int32_t>(std::clamp(std::ceil(v), 1.0, kMaxSoftSide)); };
  Surface soft(cairo_image_surface_create(CAIRO_FORMAT_A8, side((b[2] - b[0]) * kx), side((b[3] - b[1]) * ky)));
  cairo_matrix_t to_soft;  // layer pixels to the soft surface's
  cairo_matrix_init_scale(&to_soft, kx, ky);
  cairo_matrix_translate(&to_soft, -b[0], -b[1]);
  {
    Context c(soft.s);
    cairo_set_matrix(c.c, &to_soft);
    FillExpanded(c.c, path, expansion);
  }
  GaussianBlur(soft.s, fx * kx, fy * ky);
  cairo_matrix_t target_to_soft;
  cairo_matrix_multiply(&target_to_soft, &to_layer, &to_soft);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(soft.s);
  cairo_pattern_set_matrix(pattern, &target_to_soft);
  cairo_set_source_rgba(sc.c, 0, 0, 0, 1);
  cairo_mask(sc.c, pattern);
  cairo_pattern_destroy(pattern);
  return shape;
}

}  // namespace

cairo_surface_t* MaskCoverage(const model::Layer& layer, int32_t width, int32_t height,
                              const cairo_matrix_t& to_target, const Z_Time& layer_time, const std::string& name,
                              RenderLog& log) {
  bool any = false;
  for (const model::Mask& m : layer.masks) any |= m.mode != QXGP_MaskMode_NONE && m.path.At(layer_time).closed;
  if (!any) return nullptr;
  cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  Context acc(coverage);
  bool first = true;
  for (const model::Mask& m : layer.masks) {
    const model::MaskPath path = m.path.At(layer_time);
    if (m.mode == QXGP_MaskMode_NONE || !path.closed) continue;
    // A first subtracting (or intersecting) mask works on the whole layer, as the host does.
    if (first && (m.mode == QXGP_MaskMode_SUBTRACT || m.mode == QXGP_MaskMode_INTERSECT ||
                  m.mode == QXGP_MaskMode_DARKEN)) {
      cairo_set_operator(acc.c, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(acc.c, 0, 0, 0, 1);
      cairo_paint(acc.c);
    }
    first = false;
    Surface shape(MaskShape(path, m.expansion.At(layer_time), m.feather.At(layer_time), width, height, to_target));
    Surface one(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    {
      Context mc(one.s);
      const double opacity = std::clamp(m.opacity.At(layer_time) / 100.0, 0.0, 1.0);
      cairo_set_source_rgba(mc.c, 0, 0, 0, opacity);
      if (m.inverted) {
        cairo_paint(mc.c);
        cairo_set_operator(mc.c, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(mc.c, 0, 0, 0, 1);
      }
      cairo_mask_surface(mc.c, shape.s, 0, 0);
    }
    switch (m.mode) {
      case QXGP_MaskMode_SUBTRACT: cairo_set_operator(acc.c, CAIRO_OPERATOR_DEST_OUT); break;
      case QXGP_MaskMode_INTERSECT: cairo_set_operator(acc.c, CAIRO_OPERATOR_DEST_IN); break;
      case QXGP_MaskMode_DIFFERENCE: cairo_set_operator(acc.c, CAIRO_OPERATOR_XOR); break;
      case QXGP_MaskMode_LIGHTEN:
        log.Approximated(name, "lighten mask (as add)");
        cairo_set_operator(acc.c, CAIRO_OPERATOR_OVER);
        break;
      case QXGP_MaskMode_DARKEN:
        log.Approximated(name, "darken mask (as intersect)");
        cairo_set_operator(acc.c, CAIRO_OPERATOR_DEST_IN);
        break;
      default: cairo_set_operator(acc.c, CAIRO_OPERATOR_OVER); break;
    }
    cairo_set_source_surface(acc.c, one.s, 0, 0);
    cairo_paint(acc.c);
  }
  return coverage;
}

}  // namespace tessary::render
