// Measuring a line with the font engine: the characters of a line, their kerning and their cell
// metrics, from font instances of the composer's font.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/composer/composer_font.h"
#include "fonts/composer/layout.h"
#include "platform/tessary/qx_types.h"

namespace composer {

// The font's writing script (0 when the engine cannot tell: the error is reported).
int32_t ComposerFontScript(const ComposerFont& font) noexcept;

// Kind of the byte at index of text in the font's script: 0 for a one-byte character.
int32_t CharByteKind(const char* text, int32_t index, int32_t script);

// The characters of line bytes [0, length) as spans (byte offset and length).
std::vector<LineSpan> LineCharacters(const char* line, int32_t length, int32_t script);

// Pair kerning, in ems, for each character (0 for the last, and for all with fixed cells or a
// font without the "kern" feature). Returns 0 or the composer's error code.
QXErr LineKerning(const ComposerFont& font, const LayoutParams& p, const char* line,
                  const std::vector<LineSpan>& chars, float* kerning);

// Cell metrics of each character (ems) and, when glyphs is given, the glyph each is drawn with.
// Returns 0 or the composer's error code.
QXErr LineCharMetrics(const ComposerFont& font, const LayoutParams& p, const char* line,
                      const std::vector<LineSpan>& chars, CharCellMetrics* metrics, uint32_t* glyphs = nullptr);

// The code value the engine reads for a character of one or two bytes.
uint32_t CharCode(const char* text, const LineSpan& span);

}  // namespace composer
