// The host's text engine: text documents laid out into characters with the installed fonts
// (FreeType faces of the files fontconfig finds, font dictionaries from the font engine), and
// glyph outlines raised to cubic curves as outline paths.
#pragma once

#include <vector>

#include "platform/tessary/mod_orb_text.h"
#include "platform/tessary/model/project.h"

namespace tessary::text {

// Every character of the document, in text order, positioned for a layer at the origin: the
// first line's baseline at y 0, lines 1.2 sizes apart, each line placed by the justification.
std::vector<WRD_GridChar> LayOut(const model::TextDocument& document);

// The closed contours of a character's glyph at its size, about its origin (y down). Blanks and
// glyphs without contours give none.
std::vector<model::MaskPath> GlyphOutlines(const model::TextDocument& document, const WRD_GridChar& c);

}  // namespace tessary::text
