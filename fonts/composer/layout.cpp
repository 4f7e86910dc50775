/*
 * Computes paragraph layout from plain numbers, without calling the engine. SplitLines finds the
 * lines, DeriveFrame turns the parameters into the frame that FirstLinePosition, PenAdvance and
 * ScratchSideBeforeRounding read, and LineWidth with AlignedStart places each line. Metrics are in
 * ems and are scaled to pixels here; aspect is a divisor and must not be 0.
 */
#include "fonts/composer/layout.h"

#include <algorithm>

namespace composer {

bool IsLineBreakByte(uint8_t byte) { return byte == 0x0D || byte == 0x0A; }

int32_t NthCharSpan(const char* text, int32_t n, int32_t script, CharKindFn kind, int32_t* length) {
  int32_t offset = 0;
  auto span = [&](int32_t at) -> int32_t {
    if (text[at] == '\0') return 0;
    // The next byte may be read because the current one is not the terminator. At the terminator
    // the span is 0, so the offset never moves past it.
    if (kind(text, at, script) == 0 || text[at + 1] == '\0') return 1;
    return 2;
  };
  for (int32_t i = 0; i < n && text[offset] != '\0'; ++i) offset += span(offset);
  if (length) *length = span(offset);
  return offset;
}

uint32_t ReadBigEndianField(const int32_t* offsets, const uint8_t* data, int32_t i) {
  // Reads one entry beyond i, so the table needs a closing offset after its last field. Offsets
  // {0, 2} over the bytes 01 2C give 300.
  const int32_t begin = offsets[i], end = offsets[i + 1];
  if (end <= begin) return 0;
  uint32_t value = 0;
  for (int32_t at = begin; at < end; ++at) value = value << 8 | data[at];
  return value;
}

std::vector<LineSpan> SplitLines(const char* text) {
  std::vector<LineSpan> lines;
  if (!text || text[0] == '\0') return lines;
  int32_t at = 0;
  // For "A", CR, LF, "B", CR the loop yields {0, 1}, {3, 1} and {5, 0}: the LF is stepped over and
  // the final CR opens an empty line.
  for (;;) {
    if (text[at] == 0x0A) ++at;
    LineSpan line{at, 0};
    while (text[at] != '\0' && text[at] != 0x0D) ++at;
    line.length = at - line.start;
    lines.push_back(line);
    if (text[at] == '\0') break;
    ++at;  // past the CR; a CR at the very end leaves an empty last line
  }
  return lines;
}

int32_t CountLines(const char* text) { return static_cast<int32_t>(SplitLines(text).size()); }

LayoutFrame DeriveFrame(const LayoutParams& p) {
  const double s = p.scale_h + p.scale_v;
  const double h2 = s * p.size * 0.5;
  const double step = p.vertical ? h2 / p.aspect * p.spacing : p.size * p.scale_v * p.spacing;
  return {s, h2, step};
}

double FirstLinePosition(const LayoutParams& p, const LayoutFrame& f, int32_t lines, double ascent, double descent,
                         double font_width) {
  const double n = lines;
  if (!p.vertical) {
    const double line_height = (ascent + descent) * p.size * p.scale_v;
    const double gap = f.line_step - line_height;
    // The block is n steps less one gap, since no gap follows the last line. With size 12, scale_v
    // 1, spacing 1.5, ascent 0.8, descent 0.2, two lines and anchor 100, the step is 18 and the
    // gap 6; the block is 30 high, starts at 85 and has its first baseline at 94.6.
    return p.anchor_y - (n * f.line_step - gap) / 2 + ascent * p.size * p.scale_v;
  }
  const double w = font_width * f.half_size / p.aspect;
  const double gap = f.line_step - w;
  // Gives the centre of the rightmost column; the block is centred on the anchor when later
  // columns step to the left.
  return p.anchor_x + (n * (w + gap) - gap) / 2 - w / 2;
}

void FixedCellAdvances(const LayoutParams& p, bool rotated_roman, CharCellMetrics* m) {
  if (!p.vertical) {
    m->advance_x = 0.5f;
    m->advance_y = 0;
  } else {
    m->advance_x = 0;
    m->advance_y = rotated_roman ? 0.5f : 1.0f;
  }
}

double LineWidth(const CharCellMetrics* metrics, const float* kerning, int32_t n, const LayoutParams& p, double s) {
  if (n <= 0) return 0;
  auto advance = [&](const CharCellMetrics& m) { return double(p.vertical ? m.advance_y : m.advance_x); };
  double width = 0;
  // Tracking is added between characters only, not after the last. Two characters of advance 0.5,
  // the last with 0.4 of ink, at s 20, tracking 10 and aspect 1, give 10 + 2 + 8 = 20.
  for (int32_t i = 0; i + 1 < n; ++i) width += (kerning[i] + advance(metrics[i])) * s + p.tracking * 0.01 * s;
  const CharCellMetrics& last = metrics[n - 1];
  const double k = kerning[n - 1];
  if (p.fixed_cells) width += (k + advance(last)) * s;
  else if (!p.vertical) width += (k + (double(last.x1) - last.x0)) * s;
  else width += (k + double(last.advance_y)) * s;
  return p.vertical ? width : width / p.aspect;
}

double AlignedStart(double start, double width, int16_t alignment) {
  if (alignment == 2) return start - width;
  if (alignment == 1) return start - width / 2;
  return start;
}

Offset GlyphCellOffset(const CharCellMetrics& m, double k, double width, double height) {
  if (width == 0) return {-m.x0 * k, -m.y0 * k};
  // Subtracting the scaled corner cancels the glyph's own bearing. A box from 0.1 to 0.5 at k 20
  // in a width of 16 gets x offset 2, so its ink runs from 4 to 12.
  return {(width - (double(m.x1) - m.x0) * k) / 2 - m.x0 * k, (height - (double(m.y1) - m.y0) * k) / 2 - m.y0 * k};
}

Offset FixedCellShift(const CharCellMetrics& m, const LayoutParams& p) {
  if (!p.fixed_cells) return {};
  if (!p.vertical) return {(m.advance_x - (double(m.x1) - m.x0)) / 2 - m.x0, 0};
  return {0, (m.advance_y - (double(m.y1) - m.y0)) / 2 - m.y0};
}

// Matches what LineWidth adds for a character before the last when its s is half_size; change both
// together, or aligned lines drift from their measured width.
Offset PenAdvance(const CharCellMetrics& m, float kerning, const LayoutParams& p, const LayoutFrame& f) {
  if (!p.vertical) return {(m.advance_x + p.tracking * 0.01 + kerning) * f.half_size / p.aspect, 0};
  return {0, (m.advance_y + p.tracking * 0.01 + kerning) * f.half_size};
}

double ScratchSideBeforeRounding(double box_width, double box_height, const LayoutFrame& f, bool strokes,
                                 double stroke_width, bool oversample) {
  const double extra = strokes ? stroke_width + 0.5 : 0;
  const double side = std::max(box_width * f.half_size + extra, box_height * f.half_size + extra);
  // The margin of 4 is added after doubling. A 1.2 x 1 box with half_size 12 and stroke 2 gives
  // 16.9, and 37.8 when oversampled.
  return side * (oversample ? 2 : 1) + 4;
}

bool RectsOverlap(const FloatRect& a, const FloatRect& b) {
  auto empty = [](const FloatRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; };
  if (empty(a) || empty(b)) return false;
  return std::min(a.y1, b.y1) > std::max(a.y0, b.y0) && std::min(a.x1, b.x1) > std::max(a.x0, b.x0);
}

}  // namespace composer
