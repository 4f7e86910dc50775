// What a text character item and a path-text item keep between frames, so that the frame pass
// can tell an unchanged character from one that must be drawn again.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"
#include "platform/tessary/mod_g.h"

namespace pelagon {

// A text character's attributes as the host's text grid holds them at a time; all zero (glyph
// transform the identity) when the character does not exist then.
struct TextCharAttributes {
  float fill[4] = {};     // alpha, red, green, blue 0..1
  float stroke[4] = {};
  uint8_t stroke_over_fill = 0;
  double stroke_width = 0;
  // A font dictionary is an address on this platform, so it is kept pointer-sized.
  MIVContainerHandle font = nullptr;
  uint32_t glyph = 0;
  G_Matrix3 glyph_transform{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  uint8_t blur = 0;       // both blur amounts non-zero
};

// The fill and stroke style a path-text effect answers (mode 1 fill only, 2 stroke only, 3 fill
// over stroke, 4 stroke over fill), colours as alpha, red, green, blue bytes.
struct PathTextStyle {
  int16_t mode = 0;
  double stroke_width = 0;
  uint8_t stroke[4] = {};
};

struct ItemTextState {
  int32_t char_index = 0;   // text characters: among the renderable characters of the layer
  TextCharAttributes chars;
  uint8_t fill_word[4] = {};  // path text: the fill colour as the effect answers it
  PathTextStyle style;
  float size = 0;             // path text: the outline size; -1 for fill only
};

}  // namespace pelagon
