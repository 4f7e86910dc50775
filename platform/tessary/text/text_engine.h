// The host's text engine: text documents laid out into characters with the installed fonts
// (FreeType faces of the files fontconfig finds, font dictionaries from the font engine), and
// glyph outlines raised to cubic curves as outline paths.
#pragma once

#include <vector>

#include "platform/tessary/mod_orb_text.h"
#include "platform/tessary/model/project.h"

namespace tessary::text {

// A character that ends a line (LF, CR, line and paragraph separators).
bool IsLineEnd(char32_t c);

// Every character of the document, in text order, positioned for a layer at the origin: the
// first line's baseline at y 0, lines 1.2 sizes apart, each line placed by the justification.
std::vector<WRD_GridChar> LayOut(const model::TextDocument& document);

// The closed contours of a character's glyph at its size, about its origin (y down); with
// vertical, about its vertical origin (FreeType's vertical metrics, synthesised for fonts that
// have none: the glyph stands centred under it). Blanks and glyphs without contours give none.
std::vector<model::MaskPath> GlyphOutlines(const model::TextDocument& document, const WRD_GridChar& c,
                                           bool vertical = false);

// The advance of a character down a vertical column, in pixels at the document's size.
double VerticalAdvance(const model::TextDocument& document, const WRD_GridChar& c);

// The font's ascent above and descent below the baseline (both positive), in pixels.
struct FontExtent {
  double ascent = 0, descent = 0;
};
FontExtent Extent(const model::TextDocument& document);

}  // namespace tessary::text
