// Text layers as the renderer draws them: every renderable character's glyph outlines, filled
// and stroked in the order the document asks, at its own transform and opacity, blurred by its
// blur (gaussian_blur.h; the blur in layer pixels along the layer's axes).
#pragma once

#include <cairo.h>

#include "platform/tessary/model/project.h"

namespace tessary::render {

// c carries the layer's matrix; the characters are drawn over what is there with the layer's
// opacity.
void DrawTextLayer(cairo_t* c, const model::Layer& layer, const Z_Time& comp_time, double opacity);

}  // namespace tessary::render
