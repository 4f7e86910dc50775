// The renderer's drawing of the effects that make a layer's picture themselves: path text (the
// characters along their path) and the audio waveform and spectrum (their line segments).
#pragma once

#include <cairo.h>

#include "platform/tessary/model/project.h"
#include "platform/tessary/render/render_log.h"

namespace tessary::render {

// The layer's one active effect when it is one of these, else null.
const model::Effect* DrawingEffect(const model::Layer& layer);
// Draws it over what c holds (c carries the layer's matrix), with the layer's opacity.
void DrawEffect(cairo_t* c, const model::Layer& layer, const model::Effect& effect, const Z_Time& comp_time,
                double opacity, RenderLog& log);

}  // namespace tessary::render
