/*
 * Replays a list of artwork operations on a Cairo context. Matrix, clip, line width and dash live
 * in Cairo's own state, while paint, alpha and blending mode live in a parallel stack of State
 * entries; save, restore and groups push and pop both together. Fills, strokes and text go through
 * PaintWith, which builds its source from the top entry, while images and finished groups are
 * composited directly with that entry's alpha and mode. When one layer is wanted, operations
 * outside it still change the state but leave no marks, so the layer meets the same matrix and
 * clip as in a full drawing.
 */
#include "platform/tessary/render/artwork_cairo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/tessary/render/artwork_fonts.h"

namespace tessary::render {
namespace {

using artwork::Op;
using artwork::Paint;

struct State {
  std::shared_ptr<const Paint> paint;  // null: black
  double alpha = 1;
  int32_t blend = 0;
  bool group = false;  // this entry opened a group
};

// Numbers outside 1 to 6, 0 among them, paint as plain OVER.
cairo_operator_t Operator(int32_t blend) {
  switch (blend) {
    case 1: return CAIRO_OPERATOR_MULTIPLY;
    case 2: return CAIRO_OPERATOR_SCREEN;
    case 3: return CAIRO_OPERATOR_OVERLAY;
    case 4: return CAIRO_OPERATOR_DARKEN;
    case 5: return CAIRO_OPERATOR_LIGHTEN;
    case 6: return CAIRO_OPERATOR_DIFFERENCE;
    default: return CAIRO_OPERATOR_OVER;
  }
}

class Drawer {
 public:
  Drawer(cairo_t* c, int32_t wanted) : c_(c), wanted_(wanted) {}

  void Run(const std::vector<Op>& ops) {
    for (const Op& op : ops) Step(op);
  }

 private:
  bool Painting() const { return wanted_ < 0 || inside_; }

  // The source for a paint at the current user space; the pattern is owned by the caller.
  cairo_pattern_t* Source(const Paint* p) {
    if (p == nullptr) return cairo_pattern_create_rgb(0, 0, 0);
    switch (p->kind) {
      case Paint::Kind::kColor: {
        const auto rgb = p->color.ToRGB();
        return cairo_pattern_create_rgb(rgb[0], rgb[1], rgb[2]);
      }
      case Paint::Kind::kAxial:
      case Paint::Kind::kRadial: {
        const auto& k = p->coords;
        cairo_pattern_t* g = p->kind == Paint::Kind::kAxial
                                 ? cairo_pattern_create_linear(k[0], k[1], k[2], k[3])
                                 : cairo_pattern_create_radial(k[0], k[1], k[2], k[3], k[4], k[5]);
        for (const auto& s : p->stops) {
          const auto rgb = s.color.ToRGB();
          cairo_pattern_add_color_stop_rgb(g, s.offset, rgb[0], rgb[1], rgb[2]);
        }
        // Without extend, the area beyond the gradient's ends stays transparent instead of taking
        // the end colours.
        cairo_pattern_set_extend(g, p->extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        return g;
      }
      case Paint::Kind::kPattern: {
        cairo_matrix_t m;
        cairo_get_matrix(c_, &m);
        // The square root of the determinant is the matrix's mean enlargement, so the cell is
        // drawn at about the resolution it is shown at. The limits keep a tiny or huge matrix from
        // giving a useless or enormous cell.
        const double scale = std::clamp(std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx)), 0.25, 16.0);
        const int w = std::clamp(static_cast<int>(std::ceil(p->step[0] * scale)), 1, 2048);
        const int h = std::clamp(static_cast<int>(std::ceil(p->step[1] * scale)), 1, 2048);
        cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cc = cairo_create(cell);
        // The cell has whole pixels but the step may not, so the drawing is stretched to fill it
        // exactly: a step of 12.3 at scale 2 needs 24.6 pixels, gets 25, and is drawn at 25 /
        // 12.3. Otherwise a seam would show at each repeat.
        cairo_scale(cc, static_cast<double>(w) / p->step[0], static_cast<double>(h) / p->step[1]);
        // The cell gets its own Drawer with no wanted layer, so it is painted whole and leaves
        // this drawer's layer count alone.
        Drawer(cc, -1).Run(p->cell);
        cairo_destroy(cc);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
        cairo_surface_destroy(cell);
        cairo_matrix_t scaleToCell;
        // A pattern matrix maps user space to pattern space, hence units to cell pixels: moving by
        // one step crosses exactly w or h pixels, one repeat.
        cairo_matrix_init_scale(&scaleToCell, w / p->step[0], h / p->step[1]);
        cairo_pattern_set_matrix(pattern, &scaleToCell);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        return pattern;
      }
    }
    return cairo_pattern_create_rgb(0, 0, 0);
  }

  // Paints what draw() marks with the current paint, alpha and blending mode.
  template <typename Draw>
  void PaintWith(Draw draw) {
    const State& s = states_.back();
    cairo_save(c_);
    cairo_set_operator(c_, Operator(s.blend));
    // Built at painting time, not when the paint was chosen, so gradients and patterns follow the
    // matrix in force now.
    cairo_pattern_t* source = Source(s.paint.get());
    if (s.alpha >= 1) {
      cairo_set_source(c_, source);
      draw();
    } else {
      // The mark is drawn opaque in a group and faded once as a whole. Popping the group brings
      // back the blending operator set before it, so the mode acts between the faded mark and what
      // lies below.
      cairo_push_group(c_);
      cairo_set_operator(c_, CAIRO_OPERATOR_OVER);
      cairo_set_source(c_, source);
      draw();
      cairo_pop_group_to_source(c_);
      cairo_paint_with_alpha(c_, s.alpha);
    }
    cairo_pattern_destroy(source);
    cairo_restore(c_);
  }

  void Step(const Op& op) {
    using K = Op::Kind;
    const auto& v = op.v;
    switch (op.kind) {
      case K::kSave:
        cairo_save(c_);
        states_.push_back(states_.back());
        states_.back().group = false;
        break;
      case K::kRestore:
        cairo_restore(c_);
        states_.pop_back();
        break;
      case K::kConcat: {
        cairo_matrix_t m;
        cairo_matrix_init(&m, v[0], v[1], v[2], v[3], v[4], v[5]);
        cairo_transform(c_, &m);
        break;
      }
      case K::kPaint: states_.back().paint = op.paint; break;
      case K::kMove: cairo_move_to(c_, v[0], v[1]); break;
      case K::kLine: cairo_line_to(c_, v[0], v[1]); break;
      case K::kCurve: cairo_curve_to(c_, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case K::kClose: cairo_close_path(c_); break;
      case K::kRect: cairo_rectangle(c_, v[0], v[1], v[2], v[3]); break;
      case K::kFill:
      case K::kEOFill: {
        // The path is taken out of the context even when nothing is painted, so a fill outside the
        // wanted layer still uses its path up and leaves nothing for the next operation.
        cairo_path_t* path = cairo_copy_path(c_);
        cairo_new_path(c_);
        if (Painting())
          PaintWith([&] {
            cairo_append_path(c_, path);
            cairo_set_fill_rule(c_, op.kind == K::kEOFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(c_);
          });
        cairo_path_destroy(path);
        break;
      }
      case K::kStroke: {
        // Width and dash are set outside PaintWith, whose restore would undo them, because they
        // hold for later strokes too. A negative width keeps the current one; an empty dash list
        // makes the line solid.
        if (op.width >= 0) cairo_set_line_width(c_, std::max(op.width, 0.0f));
        if (op.setDash) {
          std::vector<double> dash(op.dash.begin(), op.dash.end());
          cairo_set_dash(c_, dash.data(), static_cast<int>(dash.size()), op.phase);
        }
        cairo_path_t* path = cairo_copy_path(c_);
        cairo_new_path(c_);
        if (Painting())
          PaintWith([&] {
            cairo_append_path(c_, path);
            cairo_stroke(c_);
          });
        cairo_path_destroy(path);
        break;
      }
      case K::kAlpha: states_.back().alpha = v[0]; break;
      case K::kBlend: states_.back().blend = op.blend; break;
      case K::kGroupBegin: {
        State inner = states_.back();
        // Alpha and mode start afresh inside, since the outer ones are applied once to the
        // finished group; the paint carries over.
        inner.alpha = 1;
        inner.blend = 0;
        inner.group = true;
        cairo_save(c_);
        cairo_push_group(c_);
        states_.push_back(inner);
        break;
      }
      case K::kGroupEnd: {
        // The inner entry goes first, so that back() is the state around the group. The last
        // restore matches the save made before the group was pushed and drops the operator and
        // source set here.
        states_.pop_back();
        cairo_pop_group_to_source(c_);
        const State& outer = states_.back();
        cairo_set_operator(c_, Operator(outer.blend));
        cairo_paint_with_alpha(c_, outer.alpha);
        cairo_restore(c_);
        break;
      }
      case K::kClip:
      case K::kEOClip:
        cairo_set_fill_rule(c_, op.kind == K::kEOClip ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(c_);
        cairo_set_fill_rule(c_, CAIRO_FILL_RULE_WINDING);
        break;
      case K::kImage: {
        if (!Painting()) break;
        const artwork::Pixels& px = *op.image;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < px.height; ++y)
          for (int x = 0; x < px.width; ++x) {
            const uint8_t* in = &px.rgba[(static_cast<size_t>(y) * px.width + x) * 4];
            const uint32_t a = in[3];
            // Cairo wants colours premultiplied by alpha; adding 127 rounds to nearest. For 200 at
            // alpha 128: (25600 + 127) / 255 = 100.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            *reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4) =
                (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
          }
        cairo_surface_mark_dirty(s);
        cairo_save(c_);
        cairo_translate(c_, v[0], v[1]);
        cairo_scale(c_, v[2] / px.width, v[3] / px.height);
        cairo_set_source_surface(c_, s, 0, 0);
        cairo_set_operator(c_, Operator(states_.back().blend));
        cairo_paint_with_alpha(c_, states_.back().alpha);
        cairo_restore(c_);
        cairo_surface_destroy(s);
        break;
      }
      case K::kText: {
        if (!Painting()) break;
        cairo_font_face_t* face = ArtworkFontFace(op.font);
        if (!face) break;
        PaintWith([&] {
          cairo_set_font_face(c_, face);
          cairo_set_font_size(c_, op.size);
          cairo_move_to(c_, v[0], v[1]);
          cairo_show_text(c_, op.text.c_str());
        });
        // Showing text leaves a current point after the last glyph, and Cairo's restore does not
        // reset the path, so it is cleared here.
        cairo_new_path(c_);
        break;
      }
      // Layers are counted from 0 whether painted or not: with 1 wanted, the second begin compares
      // 1 with 1 and turns painting on.
      case K::kLayerBegin: inside_ = layer_++ == wanted_; break;
      case K::kLayerEnd: inside_ = false; break;
    }
  }

  cairo_t* c_;
  int32_t wanted_;
  int32_t layer_ = 0;
  bool inside_ = false;
  // The first entry is black, opaque and unblended, and must stay: each restore or group end needs
  // its own save or group begin before it.
  std::vector<State> states_{State{}};
};

}  // namespace

// Matrix, clip and line settings changed outside a save remain on c afterwards.
void DrawArtwork(cairo_t* c, const artwork::Artwork& art, int32_t wantedLayer) {
  Drawer(c, wantedLayer).Run(art.ops);
}

}  // namespace tessary::render
