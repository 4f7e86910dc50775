// The arithmetic of paragraph layout: lines of a text, character spans, line widths, alignment,
// the first baseline or column, glyph placement in the scratch world and pen advances. Pure
// functions over numbers, so that the drawing only supplies the metrics the engine measured.
#pragma once

#include <cstdint>
#include <vector>

namespace composer {

// Six floats per character: glyph box x0, y0, x1, y1 (ems, y down) and the advances.
struct CharCellMetrics {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float advance_x = 0, advance_y = 0;
};

// The paragraph copy holds at most this many bytes before its terminator.
constexpr int32_t kParagraphBytes = 1023;
// Characters measured per line: one host handle of 0x6000 bytes of six-float records.
constexpr int32_t kLineBufferBytes = 0x6000;
constexpr int32_t kLineChars = kLineBufferBytes / static_cast<int32_t>(sizeof(CharCellMetrics));

bool IsLineBreakByte(uint8_t byte);  // CR or LF

// Kind of the byte at index: 0 for a one-byte character, anything else for the first byte of a
// two-byte one.
using CharKindFn = int32_t (*)(const char* text, int32_t index, int32_t script);

// Byte offset of character n of the zero-terminated text (the terminator's offset when the text
// has fewer characters); *length (when given) receives its byte length, 0 past the end. A
// two-byte character whose second byte is the terminator counts as one byte.
int32_t NthCharSpan(const char* text, int32_t n, int32_t script, CharKindFn kind, int32_t* length);

// The big-endian integer formed by the bytes data[offsets[i]] to data[offsets[i + 1] - 1]; 0 when
// that span is empty or negative. A span beyond four bytes keeps the low 32 bits.
uint32_t ReadBigEndianField(const int32_t* offsets, const uint8_t* data, int32_t i);

// A line of the paragraph: bytes [start, start + length) of the text, without its CR.
struct LineSpan {
  int32_t start = 0, length = 0;
};
// Lines are separated by CR; one LF at the start of a line (as after a CR) is skipped, an LF
// inside a line is an ordinary byte, and a CR at the very end adds an empty last line. An empty
// text has no lines.
std::vector<LineSpan> SplitLines(const char* text);
int32_t CountLines(const char* text);

// The paragraph parameters the layout reads.
struct LayoutParams {
  double anchor_x = 0, anchor_y = 0;
  double size = 12;
  double scale_h = 1, scale_v = 1;  // horizontal and vertical scale factors
  double aspect = 1;                // pixel aspect divisor of horizontal distances
  double spacing = 1;               // line-spacing factor
  double tracking = 0;              // percent of the size
  bool vertical = false;
  bool rotate_roman = false;
  bool fixed_cells = false;
  int16_t alignment = 0;            // 0 start, 1 centre, 2 end
};

// Quantities every step derives from the parameters.
struct LayoutFrame {
  double sum_scale;   // S: horizontal + vertical scale
  double half_size;   // H2: S x size x 0.5, the pixels of one em
  double line_step;   // L: from one line (column) to the next
};
LayoutFrame DeriveFrame(const LayoutParams& p);

// Where the first line starts across the writing direction, for n lines: the first baseline y
// (horizontal text) or the first column's x (vertical text), so that the block of lines is
// centred on the anchor. Ascent, descent and width are the font's, in ems.
double FirstLinePosition(const LayoutParams& p, const LayoutFrame& f, int32_t lines, double ascent,
                         double descent, double font_width);

// A one-byte character of vertical text drawn upright-rotated, measured as horizontal text.
inline bool UseRotatedRoman(const LayoutParams& p, int32_t char_bytes) {
  return p.vertical && p.rotate_roman && char_bytes == 1;
}

// The advances of the fixed-cell option.
void FixedCellAdvances(const LayoutParams& p, bool rotated_roman, CharCellMetrics* m);

// Length of the line along its writing direction, in output pixels (size s = the pixels of one
// em): every character but the last contributes its advance with kerning and tracking; the last
// its advance (fixed cells) or its ink extent.
double LineWidth(const CharCellMetrics* metrics, const float* kerning, int32_t n, const LayoutParams& p, double s);

// The start of a line along the writing direction after alignment.
double AlignedStart(double start, double width, int16_t alignment);

// Offset in the scratch world at which a glyph box scaled by k is centred in a world of
// width x height; a width of 0 places the box's corner at the origin.
struct Offset {
  double x = 0, y = 0;
};
Offset GlyphCellOffset(const CharCellMetrics& m, double k, double width, double height);

// With fixed cells, how far (in ems) a glyph drawn at the pen moves so that its box sits in the
// middle of its cell along the writing direction: half of what the advance leaves beside the box,
// less the box's own bearing from the pen. Nothing moves without fixed cells.
Offset FixedCellShift(const CharCellMetrics& m, const LayoutParams& p);

// Pen movement after a character, in output pixels.
Offset PenAdvance(const CharCellMetrics& m, float kerning, const LayoutParams& p, const LayoutFrame& f);

// Side of the square scratch world for a font box of box_width x box_height ems, before the
// host rounds it up: the larger side times H2, plus (stroke width + 0.5) when the style
// strokes, times 2 when oversampling, plus 4.
double ScratchSideBeforeRounding(double box_width, double box_height, const LayoutFrame& f, bool strokes,
                                 double stroke_width, bool oversample);

// Rectangles of four doubles; empty when x0 >= x1 or y0 >= y1.
struct FloatRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// True when neither is empty and they share area (touching edges do not overlap).
bool RectsOverlap(const FloatRect& a, const FloatRect& b);

}  // namespace composer
