/*
 * Draws the effects whose output is the layer's whole picture. DrawingEffect picks the single
 * active one or gives null; DrawEffect then draws it into a Cairo group and paints that group with
 * the layer's opacity. Path text goes character by character as filled or stroked glyph outlines,
 * while the audio effects become one stroked path of line segments. Standard exceptions end as a
 * log entry.
 */
#include "platform/tessary/render/effect_draw.h"

#include <cmath>
#include <stdexcept>

#include "platform/tessary/effects/export_effects.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/render/glyph_outline.h"
#include "platform/tessary/text/text_engine.h"

namespace tessary::render {
namespace {

bool IsControl(const std::string& match) { return match.find(" Control") != std::string::npos; }

// The bytes run alpha, red, green, blue with straight colour; opacity scales alpha alone, so {255,
// 255, 0, 0} at 0.5 gives pure red at alpha 0.5.
void Source(cairo_t* c, const uint8_t argb[4], double opacity) {
  cairo_set_source_rgba(c, argb[1] / 255.0, argb[2] / 255.0, argb[3] / 255.0, argb[0] / 255.0 * opacity);
}

void DrawPathText(cairo_t* c, const effects::PathTextParams& p) {
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  const bool fill = p.mode != 2, stroke = p.mode != 1;
  const effects::PathWriting writing = effects::WritingOf(p);
  for (const effects::PathChar& ch : effects::LayOutPathText(p)) {
    cairo_save(c);
    cairo_translate(c, ch.x, ch.y);
    cairo_rotate(c, ch.degrees * M_PI / 180.0);
    if (writing == effects::PathWriting::kRotated) cairo_rotate(c, M_PI / 2);
    cairo_new_path(c);
    for (const model::MaskPath& path : text::GlyphOutlines(p.document, ch.c, writing == effects::PathWriting::kVertical))
      AppendGlyphOutline(c, path);
    // Fill over stroke draws the stroke first.
    for (int pass = 0; pass < 2; ++pass) {
      // Mode 3 swaps the passes: pass 0 gives true != true, so the stroke comes first and the fill
      // lands on top. Other modes fill first; mode 1 has no stroke and mode 2 no fill.
      const bool fill_pass = (pass == 0) != (p.mode == 3);
      if (fill_pass && fill) {
        Source(c, p.fill, p.opacity);
        cairo_fill_preserve(c);
      } else if (!fill_pass && stroke) {
        Source(c, p.stroke, p.opacity);
        cairo_set_line_width(c, p.stroke_width);
        cairo_stroke_preserve(c);
      }
    }
    // The preserve calls keep the outline for the second pass, and cairo_restore does not drop a
    // path, so it is cleared here.
    cairo_new_path(c);
    cairo_restore(c);
  }
}

}  // namespace

const model::Effect* DrawingEffect(const model::Layer& layer) {
  if (!layer.effects_active) return nullptr;
  const model::Effect* found = nullptr;
  for (const model::Effect& e : layer.effects) {
    if (!(e.flags & QXGP_EffectFlag_ACTIVE) || (e.flags & QXGP_EffectFlag_AUDIO_ONLY) || IsControl(e.match_name))
      continue;
    // A second effect that counts makes the answer null, even when the first bears one of the
    // names below.
    if (found) return nullptr;
    found = &e;
  }
  if (!found) return nullptr;
  const std::string& m = found->match_name;
  // DrawEffect treats whatever is neither path text nor spectrum as a waveform, so a name added
  // here needs its own branch there.
  return m == "KRVN Path Text" || m == "KRVN AudWave" || m == "KRVN AudSpect" ? found : nullptr;
}

void DrawEffect(cairo_t* c, const model::Layer& layer, const model::Effect& effect, const Z_Time& comp_time,
                double opacity, RenderLog& log) {
  const std::string name = layer.name.empty() ? effect.name : layer.name;
  try {
    Z_Time layer_time{0, 1};
    if (host::CompToLayerTime(layer, comp_time, &layer_time)) return;
    // Inside the group overlapping shapes merge first and then take the layer's opacity once;
    // popping it also brings back the line and fill settings changed inside.
    cairo_push_group(c);
    if (effect.match_name == "KRVN Path Text") {
      DrawPathText(c, effects::ReadPathTextParams(effect));
    } else {
      const bool spectrum = effect.match_name == "KRVN AudSpect";
      const effects::AudioParams p = effects::ReadAudioParams(effect, spectrum);
      cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_width(c, p.width);
      Source(c, p.color, 1.0);
      // The segments gather in one path stroked once, so a translucent colour is not laid on twice
      // where they cross.
      effects::AudioSegments(layer, p, layer_time, spectrum, [&](double x1, double y1, double x2, double y2) {
        cairo_move_to(c, x1, y1);
        cairo_line_to(c, x2, y2);
        return QX_ERR_NONE;
      });
      cairo_stroke(c);
    }
    cairo_pop_group_to_source(c);
    cairo_paint_with_alpha(c, opacity);
  } catch (const std::exception& error) {
    cairo_pop_group_to_source(c);
    log.NotDrawn(name, std::string("effect (") + error.what() + ")");
  }
}

}  // namespace tessary::render
