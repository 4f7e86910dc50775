// Text layers as the renderer draws them: every renderable character's glyph outlines, filled
// and stroked in the order the document asks, at its own transform and opacity.
#pragma once

#include <cairo.h>

#include "platform/tessary/model/project.h"
#include "platform/tessary/render/render_log.h"

namespace tessary::render {

// c carries the layer's matrix; the characters are drawn over what is there with the layer's
// opacity. Blur is not drawn (logged).
void DrawTextLayer(cairo_t* c, const model::Layer& layer, const Z_Time& comp_time, double opacity, RenderLog& log);

}  // namespace tessary::render
