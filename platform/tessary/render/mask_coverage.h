// A layer's masks as one coverage: each mask's outline, moved out (or in) by its expansion and
// softened by its feather, combined with the masks before it by its mode.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/tessary/model/project.h"
#include "platform/tessary/render/render_log.h"

namespace tessary::render {

// The layer's masks as the coverage of a width x height A8 surface onto which to_target maps the
// layer's pixels, or null when no mask hides anything. The expansion moves the outline by that
// many layer pixels along its normal (rounded at corners; negative: inwards); the feather
// [x, y] blurs the mask's coverage by that radius in layer pixels along the layer's axes
// (gaussian_blur.h). `name` names the layer in the log.
cairo_surface_t* MaskCoverage(const model::Layer& layer, int32_t width, int32_t height,
                              const cairo_matrix_t& to_target, const Z_Time& layer_time, const std::string& name,
                              RenderLog& log);

}  // namespace tessary::render
