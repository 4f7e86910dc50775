// Laying a paragraph out around an anchor and drawing it glyph by glyph into the output world of
// an effect call: each glyph is drawn by the graphics engine into a square scratch world and
// transferred by the host into the output world.
#pragma once

#include <cstdint>

#include "fonts/composer/composer_font.h"
#include "fonts/composer/layout.h"
#include "fonts/composer/suite_helpers.h"

namespace composer {

enum StyleKind : int16_t { kStyleFill = 1, kStyleStroke = 2, kStyleStrokeThenFill = 3, kStyleFillThenStroke = 4 };

struct StyleRecord {
  int16_t kind = kStyleFill;
  double stroke_width = 0;  // pixels at scale 1; the paragraph scales its own copy
  EF_Pixel stroke_colour{255, 0, 0, 0};
};

struct ParagraphParams : LayoutParams {
  const ComposerFont* font = nullptr;
  const StyleRecord* style = nullptr;  // null: fill, width 0
  EF_Pixel fill_colour{255, 0, 0, 0};
  EF_World* output = nullptr;
  int32_t* progress_counter = nullptr;  // raised per character when given with a total
  int32_t progress_total = 0;
};

// Draws text (bytes in the font's script; lines separated by CR) into p.output. Returns 0, 4 when
// the host gives no scratch world, handle or port, otherwise the first error (the host's or the
// engine's code, or a non-zero answer of the abort or progress check). The caller's style record
// is only read.
QXErr ComposeParagraph(const EffectInData* in, const char* text, const ParagraphParams& p);

}  // namespace composer
