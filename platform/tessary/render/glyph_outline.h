// Glyph outlines as Cairo paths, shared by text layers and the path-text effect so both draw
// a character the same way.
#pragma once

#include <cairo.h>

#include "platform/tessary/model/project.h"

namespace tessary::render {

// Appends path to c's current path as one closed cubic contour (glyph contours are always
// closed, whatever path.closed says).
void AppendGlyphOutline(cairo_t* c, const model::MaskPath& path);

}  // namespace tessary::render
