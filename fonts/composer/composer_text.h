// One glyph of the composer's font as a text object of the font engine, placed by a matrix, for
// the graphics engine to draw.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

namespace composer {

// A new text object (the caller adopts it) of glyph at matrix {a, b, c, d, tx, ty} (ems to the
// drawing's space, y down). The engine's errors are thrown.
MIVContainerHandle NewGlyphText(MIVContainerHandle font, uint32_t glyph, const float matrix[6]);

}  // namespace composer
