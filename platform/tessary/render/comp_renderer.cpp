#include "platform/tessary/render/comp_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>

#include "platform/tessary/artwork/artwork.h"
#include "platform/tessary/gp_suites.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/render/artwork_cairo.h"
#include "platform/tessary/render/cairo_owners.h"
#include "platform/tessary/render/effect_draw.h"
#include "platform/tessary/render/footage_frame.h"
#include "platform/tessary/render/footage_reader.h"
#include "platform/tessary/render/mask_coverage.h"
#include "platform/tessary/render/motion_blur.h"
#include "platform/tessary/render/text_draw.h"

namespace tessary::render {
namespace {

using model::Composition;
using model::Item;
using model::Layer;

std::string LayerName(const Layer& layer) {
  if (!layer.name.empty()) return layer.name;
  if (layer.source) return layer.source->name;
  return layer.object_type == QXGP_ObjectType_SHAPE ? "shape layer" : "text layer";
}

cairo_surface_t* NewSurface(int32_t width, int32_t height) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0));
}

Image ToImage(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Image image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  if (data) image.pixels.assign(data, data + static_cast<size_t>(image.stride) * image.height);
  return image;
}

// The nested compositions of one render, by item and time: a composition that several layers show
// at one time is drawn once and shown by each, as the host does within a frame (a chain of
// compositions that each hold the next twice would otherwise take time that doubles with each
// level). What it keeps is bounded; past the bound a composition is drawn again where it shows.
class CompositionCache {
 public:
  CompositionCache() = default;
  CompositionCache(const CompositionCache&) = delete;
  CompositionCache& operator=(const CompositionCache&) = delete;
  ~CompositionCache() {
    for (auto& [key, surface] : drawn_) cairo_surface_destroy(surface);
  }
  // A new reference to the drawing of item at time, or null.
  cairo_surface_t* Find(const Item& item, const Z_Time& time) const {
    auto it = drawn_.find(Key(item, time));
    return it == drawn_.end() ? nullptr : cairo_surface_reference(it->second);
  }
  void Keep(const Item& item, const Z_Time& time, cairo_surface_t* surface) {
    const int64_t size = int64_t{cairo_image_surface_get_stride(surface)} * cairo_image_surface_get_height(surface);
    if (kept_bytes_ + size > kMaxBytes) return;
    if (drawn_.emplace(Key(item, time), cairo_surface_reference(surface)).second) kept_bytes_ += size;
    else cairo_surface_destroy(surface);
  }

 private:
  static constexpr int64_t kMaxBytes = int64_t{256} << 20;
  // One time has one key however it is written (1/2 s and 2/4 s).
  static std::tuple<const Item*, int64_t, int64_t> Key(const Item& item, const Z_Time& time) {
    const int64_t g = std::gcd(int64_t{time.value}, int64_t{time.scale});
    return {&item, g ? time.value / g : 0, g ? time.scale / g : 1};
  }
  std::map<std::tuple<const Item*, int64_t, int64_t>, cairo_surface_t*> drawn_;
  int64_t kept_bytes_ = 0;
};

cairo_surface_t* RenderItemSurface(const Item& item, const Z_Time& time, RenderLog& log, CompositionCache& cache,
                                   int depth);

void LayerMatrix(cairo_t* c, const Layer& layer, const Z_Time& layer_time) {
  const model::Vec2 anchor = layer.anchor.At(layer_time);
  const model::Vec2 position = layer.position.At(layer_time);
  const model::Vec2 scale = layer.scale.At(layer_time);
  const double rotation = layer.rotation.At(layer_time);
  cairo_translate(c, position[0], position[1]);
  cairo_rotate(c, rotation * M_PI / 180.0);
  cairo_scale(c, scale[0] / 100.0, scale[1] / 100.0);
  cairo_translate(c, -anchor[0], -anchor[1]);
}

cairo_operator_t TransferOperator(const Layer& layer, RenderLog& log) {
  switch (layer.transfer_mode) {
    case QXGP_Xfer_COPY: return CAIRO_OPERATOR_SOURCE;
    case QXGP_Xfer_BEHIND: return CAIRO_OPERATOR_DEST_OVER;
    case QXGP_Xfer_ADD: return CAIRO_OPERATOR_ADD;
    case QXGP_Xfer_MULTIPLY: return CAIRO_OPERATOR_MULTIPLY;
    case QXGP_Xfer_SCREEN: return CAIRO_OPERATOR_SCREEN;
    case QXGP_Xfer_OVERLAY: return CAIRO_OPERATOR_OVERLAY;
    case QXGP_Xfer_SOFT_LIGHT: return CAIRO_OPERATOR_SOFT_LIGHT;
    case QXGP_Xfer_HARD_LIGHT: return CAIRO_OPERATOR_HARD_LIGHT;
    case QXGP_Xfer_DARKEN: return CAIRO_OPERATOR_DARKEN;
    case QXGP_Xfer_LIGHTEN: return CAIRO_OPERATOR_LIGHTEN;
    case QXGP_Xfer_DIFFERENCE: return CAIRO_OPERATOR_DIFFERENCE;
    case QXGP_Xfer_HUE: return CAIRO_OPERATOR_HSL_HUE;
    case QXGP_Xfer_SATURATION: return CAIRO_OPERATOR_HSL_SATURATION;
    case QXGP_Xfer_COLOR: return CAIRO_OPERATOR_HSL_COLOR;
    case QXGP_Xfer_LUMINOSITY: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case QXGP_Xfer_NORMAL:
    case QXGP_Xfer_ALPHA_MATTE:
    case QXGP_Xfer_ALPHA_INVERTED_MATTE:
    case QXGP_Xfer_LUMA_MATTE:
    case QXGP_Xfer_LUMA_INVERTED_MATTE: return CAIRO_OPERATOR_OVER;
    default:
      log.Approximated(LayerName(layer), "transfer mode " + std::to_string(layer.transfer_mode));
      return CAIRO_OPERATOR_OVER;
  }
}

bool IsMatteMode(int32_t mode) { return mode >= QXGP_Xfer_ALPHA_MATTE && mode <= QXGP_Xfer_LUMA_INVERTED_MATTE; }

bool LayerActive(const Layer& layer, const Z_Time& t) {
  return layer.video && !layer.guide && model::CompareTimes(layer.in_point, t) <= 0 &&
         model::CompareTimes(t, layer.out_point) < 0;
}

// Layers drawn as shapes (solids, text, drawing effects) are drawn in the composition's pixels
// through the layer's matrix, their masks at the composition's resolution too: a solid keeps
// crisp edges at any scale, as the host draws it. draw draws over c, which carries the matrix.
template <class Draw>
void DrawShapesMasked(cairo_t* c, const Layer& layer, const Z_Time& layer_time, int32_t width, int32_t height,
                      RenderLog& log, const Draw& draw) {
  LayerMatrix(c, layer, layer_time);
  cairo_matrix_t to_comp;
  cairo_get_matrix(c, &to_comp);
  Surface coverage(MaskCoverage(layer, width, height, to_comp, layer_time, LayerName(layer), log));
  if (coverage.s) cairo_push_group(c);
  draw();
  if (!coverage.s) return;
  cairo_pop_group_to_source(c);
  cairo_identity_matrix(c);
  cairo_mask_surface(c, coverage.s, 0, 0);
}

// The layer's picture as of composition time t, posed (transform, opacity, masks) as at its
// layer time layer_time, on a surface of the composition's size. source: the layer's source
// rendered at t, for layers drawn from it.
cairo_surface_t* DrawPose(const Layer& layer, const Composition& comp, const Z_Time& t, const Z_Time& layer_time,
                          cairo_surface_t* source, RenderLog& log) {
  cairo_surface_t* out = NewSurface(comp.item->width, comp.item->height);
  const double opacity = std::clamp(layer.opacity.At(layer_time) / 100.0, 0.0, 1.0);
  Context c(out);
  const int32_t width = comp.item->width, height = comp.item->height;
  if (!layer.source) {
    if (layer.object_type == QXGP_ObjectType_TEXT)
      DrawShapesMasked(c.c, layer, layer_time, width, height, log, [&] { DrawTextLayer(c.c, layer, t, opacity); });
    return out;
  }
  if (const model::Effect* effect = DrawingEffect(layer)) {
    DrawShapesMasked(c.c, layer, layer_time, width, height, log,
                     [&] { DrawEffect(c.c, layer, *effect, t, opacity, log); });
    return out;
  }
  if (layer.source->kind == Item::Kind::kSolid) {
    const Item& solid = *layer.source;
    DrawShapesMasked(c.c, layer, layer_time, width, height, log, [&] {
      cairo_rectangle(c.c, 0, 0, solid.width, solid.height);
      cairo_set_source_rgba(c.c, solid.color.red, solid.color.green, solid.color.blue, opacity);
      cairo_fill(c.c);
    });
    return out;
  }
  const int32_t w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
  cairo_matrix_t in_source;
  cairo_matrix_init_identity(&in_source);
  Surface coverage(MaskCoverage(layer, w, h, in_source, layer_time, LayerName(layer), log));
  LayerMatrix(c.c, layer, layer_time);
  cairo_set_source_surface(c.c, source, 0, 0);
  if (coverage.s) {
    cairo_push_group(c.c);
    cairo_set_source_surface(c.c, source, 0, 0);
    cairo_mask_surface(c.c, coverage.s, 0, 0);
    cairo_pop_group_to_source(c.c);
    cairo_identity_matrix(c.c);
  }
  cairo_paint_with_alpha(c.c, opacity);
  return out;
}

// One layer drawn alone on a surface of the composition's size. Its keyframes, masks and source
// are read at its layer time; with motion blur its pose is averaged over the shutter, while its
// source (a nested composition, footage, text) shows the frame's time, as the host blurs a
// layer's own motion.
cairo_surface_t* DrawLayer(const Layer& layer, const Composition& comp, const Z_Time& t, RenderLog& log,
                           CompositionCache& cache, int depth) {
  Z_Time layer_time{0, 1};
  if (host::CompToLayerTime(layer, t, &layer_time)) return NewSurface(comp.item->width, comp.item->height);
  if (layer.three_d) log.Approximated(LayerName(layer), "3-D layer");
  // The project file holds no shape layer's contents.
  if (layer.object_type == QXGP_ObjectType_SHAPE) log.NotDrawn(LayerName(layer), "shape layer");
  const bool drawn_from_source =
      layer.source && !DrawingEffect(layer) && layer.source->kind != Item::Kind::kSolid;
  if (layer.source && !DrawingEffect(layer) && layer.effects_active && !layer.effects.empty())
    log.Approximated(LayerName(layer), "effects");
  Surface source(drawn_from_source ? RenderItemSurface(*layer.source, layer_time, log, cache, depth + 1) : nullptr);
  if (!MotionBlurred(layer, comp)) return DrawPose(layer, comp, t, layer_time, source.s, log);
  SurfaceAverage average(comp.item->width, comp.item->height);
  for (const double offset : ShutterOffsets(comp)) {
    Surface drawn(DrawPose(layer, comp, t, ShiftedTime(layer_time, offset), source.s, log));
    average.Add(drawn.s);
  }
  return average.Result();
}

// The matte's alpha (or luminance) becomes the matted layer's mask.
void ApplyMatte(cairo_surface_t* layer, cairo_surface_t* matte, int32_t mode) {
  cairo_surface_flush(matte);
  cairo_surface_flush(layer);
  const int32_t w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
  const int stride = cairo_image_surface_get_stride(layer);
  uint8_t* lp = cairo_image_surface_get_data(layer);
  const uint8_t* mp = cairo_image_surface_get_data(matte);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(lp + static_cast<size_t>(y) * stride);
    const auto* mrow = reinterpret_cast<const uint32_t*>(mp + static_cast<size_t>(y) * stride);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t m = mrow[x];
      double f;
      if (mode == QXGP_Xfer_ALPHA_MATTE || mode == QXGP_Xfer_ALPHA_INVERTED_MATTE) {
        f = (m >> 24) / 255.0;
      } else {  // luminance of the premultiplied colour is the luminance over black
        f = (0.299 * ((m >> 16) & 0xFF) + 0.587 * ((m >> 8) & 0xFF) + 0.114 * (m & 0xFF)) / 255.0;
      }
      if (mode == QXGP_Xfer_ALPHA_INVERTED_MATTE || mode == QXGP_Xfer_LUMA_INVERTED_MATTE) f = 1.0 - f;
      uint32_t p = row[x], scaled = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const auto channel = static_cast<uint32_t>(std::lround(((p >> shift) & 0xFF) * f));
        scaled |= std::min<uint32_t>(channel, 255) << shift;
      }
      row[x] = scaled;
    }
  }
  cairo_surface_mark_dirty(layer);
}

cairo_surface_t* RenderComposition(const Item& item, const Z_Time& t, RenderLog& log, CompositionCache& cache,
                                   int depth) {
  if (depth > 0)
    if (cairo_surface_t* drawn = cache.Find(item, t)) return drawn;
  cairo_surface_t* out = NewSurface(item.width, item.height);
  const Composition& comp = *item.comp;
  if (depth >= model::kMaxCompositionLevels) return out;  // deeper than the loader lets a project nest
  Context c(out);
  const auto& layers = comp.layers;
  for (size_t n = layers.size(); n-- > 0;) {
    const Layer& layer = *layers[n];
    // A matte is drawn only through the layer below it.
    if (n + 1 < layers.size() && IsMatteMode(layers[n + 1]->transfer_mode)) continue;
    if (!LayerActive(layer, t)) continue;
    if (layer.adjustment) {
      log.NotDrawn(LayerName(layer), "adjustment layer");
      continue;
    }
    Surface drawn(DrawLayer(layer, comp, t, log, cache, depth));
    if (IsMatteMode(layer.transfer_mode)) {
      if (n > 0 && LayerActive(*layers[n - 1], t)) {
        Surface matte(DrawLayer(*layers[n - 1], comp, t, log, cache, depth));
        ApplyMatte(drawn.s, matte.s, layer.transfer_mode);
      } else if (layer.transfer_mode == QXGP_Xfer_ALPHA_MATTE || layer.transfer_mode == QXGP_Xfer_LUMA_MATTE) {
        continue;  // no matte: nothing shows through
      }
    }
    if (layer.transfer_mode == QXGP_Xfer_DISSOLVE) log.Approximated(LayerName(layer), "dissolve");
    cairo_set_operator(c.c, TransferOperator(layer, log));
    cairo_set_source_surface(c.c, drawn.s, 0, 0);
    cairo_paint(c.c);
  }
  if (depth > 0) cache.Keep(item, t, out);
  return out;
}

cairo_surface_t* RenderItemSurface(const Item& item, const Z_Time& time, RenderLog& log, CompositionCache& cache,
                                   int depth) {
  switch (item.kind) {
    case Item::Kind::kSolid: {
      cairo_surface_t* out = NewSurface(item.width, item.height);
      Context c(out);
      cairo_set_source_rgb(c.c, item.color.red, item.color.green, item.color.blue);
      cairo_paint(c.c);
      return out;
    }
    case Item::Kind::kImage:
    case Item::Kind::kStillSequence: {
      const size_t index = FootageFileIndex(item, time);
      cairo_surface_t* read = item.files.empty() ? nullptr : ReadFootageSurface(item.files[index], item.image_type);
      if (read) return read;
      if (item.files.empty()) log.NotDrawn(item.name, "unreadable footage");
      else log.Unreadable(item.name, item.files[index]);
      return NewSurface(item.width, item.height);
    }
    case Item::Kind::kComposition:
      if (item.comp) return RenderComposition(item, time, log, cache, depth);
      return NewSurface(item.width, item.height);
    case Item::Kind::kArtwork: {
      cairo_surface_t* out = NewSurface(item.width, item.height);
      try {
        // A sequence's frame whose file is missing is drawn as unreadable: empty, logged.
        const artwork::Artwork art =
            artwork::ReadArtwork(item.files.at(item.artwork_sequence ? item.SequenceFrameAt(time) : 0));
        // One layer of a multi-layer artwork, as the exporter selects it.
        const bool oneLayer = !item.artwork_merged && item.artwork_layer >= 0 && item.artwork_layers > 1;
        Context c(out);
        DrawArtwork(c.c, art, oneLayer ? item.artwork_layer : -1);
      } catch (const std::exception& e) {
        log.NotDrawn(item.name, std::string("unreadable artwork (") + e.what() + ")");
      }
      return out;
    }
    case Item::Kind::kSound: break;
  }
  return NewSurface(item.width, item.height);
}

}  // namespace

Image RenderItem(const Item& item, const Z_Time& time, RenderLog& log) {
  CompositionCache cache;
  Surface surface(RenderItemSurface(item, time, log, cache, 0));
  return ToImage(surface.s);
}

}  // namespace tessary::render
