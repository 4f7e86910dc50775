/*
 * Splits a line of text into characters and asks the font engine for their glyphs, kerning and
 * cell metrics. The spans from LineCharacters drive LineKerning and LineCharMetrics, which write
 * one entry per span into the caller's arrays, so those must hold at least chars.size() entries.
 * Both functions make their font instances anew for each call, pick the horizontal or vertical one
 * by writing mode and UseRotatedRoman, and look up the glyph with the instance that then measures
 * it. Their engine work runs inside ComposerCall, whose result they return.
 */
#include "fonts/composer/composer_measure.h"

#include "engines/generated/tl_tables.h"
#include "fonts/classic/tl_instance_calls.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/composer/composer_errors.h"
#include "platform/broker/tl_instance_procs.h"

namespace composer {
namespace {

using tl_client::Check;
using tl_client::RequireProc;

constexpr TLWord kKernTag = 0x6B65726E;  // 'kern'
constexpr int32_t kScriptEncoding = 3;   // the codes of the font's own script

// A font instance of the font at the identity matrix, reading the script's codes.
tl_classic::TLObjectRef NewInstance(MIVContainerHandle font, bool vertical) {
  auto p = RequireProc<TLFontInstanceNewFontInstanceProc>(gTLFontInstanceInterfaceTable,
                                                          TLFontInstanceInterfaceSel::NewFontInstance);
  const tl_classic::TLEncodingRef encoding = tl_classic::TLEncodingRef::FromPreDefEncoding(kScriptEncoding);
  MIVContainerHandle made = nullptr;
  Check(p(&made, font, nullptr, vertical ? 1 : 0, encoding.Get(), nullptr, 0, 0, 0, 0, 0));
  return tl_classic::TLObjectRef::Adopt(made);
}

// The byte length goes to the engine beside the packed code, so a one-byte and a two-byte
// character stay distinct. The id belongs with the instance that produced it: callers kern or
// measure with that same instance.
uint32_t GlyphOf(const tl_classic::TLObjectRef& instance, const char* line, const LineSpan& span) {
  int32_t mapped = 0;
  return TLGetInstanceGlyphID(instance.Get(), static_cast<uintptr_t>(span.length), CharCode(line, span), &mapped);
}

// Asked once per line, which spares a font without the feature the lookup of every pair.
bool FontKerns(MIVContainerHandle font) {
  auto p = RequireProc<TLFontDictHasFeatureProc>(gTLFontDictInterfaceTable, TLFontDictInterfaceSel::HasFeature);
  int32_t found = 0;
  Check(p(font, &found, kKernTag, 0, "dflt"));
  return found != 0;
}

// The "kern" adjustment of the pair (16.16, x and y) under script "dflt"; both 0 when the pair
// does not kern.
struct KernAdjustment {
  int32_t x = 0, y = 0;
};
KernAdjustment KernPair(const tl_classic::TLObjectRef& instance, uint32_t first, uint32_t second) {
  const uint32_t glyphs[2] = {first, second};
  KernAdjustment a;
  // A zero result returns a fresh zero pair, whatever the call may have left in a.
  if (TLGetKernPair(instance.Get(), glyphs, 2, &a.x, &a.y) == 0) return {};
  return a;
}

// Advance and box of one character (its glyph) measured with instance. Returns 0 or the
// composer's error code.
QXErr CharMetrics(const tl_classic::TLObjectRef& instance, uint32_t glyph, CharCellMetrics* m) {
  return ComposerCall([&]() -> QXErr {
    auto direction = RequireProc<TLFontInstanceGetWritingDirectionProc>(
        gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::GetWritingDirection);
    auto width = RequireProc<TLFontInstanceGetWidthProc>(gTLFontInstanceInterfaceTable,
                                                         TLFontInstanceInterfaceSel::GetWidth);
    auto bbox = RequireProc<TLFontInstanceGetBBoxProc>(gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::GetBBox);
    int32_t vertical = 0;
    Check(direction(instance.Get(), &vertical));
    float w[2] = {0, 0};
    Check(width(instance.Get(), w, glyph, 0, 1));
    // The engine gives one width along the writing direction; it goes to the matching axis and the
    // other axis is cleared. A width of 0.6 becomes (0.6, 0) for a horizontal instance and (0,
    // 0.6) for a vertical one.
    m->advance_x = vertical ? 0 : w[0];
    m->advance_y = vertical ? w[0] : 0;
    float box[4] = {0, 0, 0, 0};
    Check(bbox(instance.Get(), glyph, box));
    m->x0 = box[0];
    m->y0 = box[1];
    m->x1 = box[2];
    m->y1 = box[3];
    return 0;
  });
}

}  // namespace

int32_t ComposerFontScript(const ComposerFont& font) noexcept {
  int32_t script = 0;
  // The error code is dropped here; a call that fails before the assignment leaves script at its
  // initial 0.
  ComposerCall([&]() -> QXErr {
    script = tl_classic::TLFontDictRef(font.font).GetWritingScript();
    return 0;
  });
  return script;
}

// The signature matches CharKindFn, so this can serve NthCharSpan. Only a lead byte gives 1, so
// index must stand at the start of a character: a trail byte would count as a character of its
// own.
int32_t CharByteKind(const char* text, int32_t index, int32_t script) {
  const int32_t kind = Q_CharByteFromScript(text, index, script);
  return kind == Q_CharKind_LEAD ? 1 : 0;
}

uint32_t CharCode(const char* text, const LineSpan& span) {
  // Reading through uint8_t keeps bytes from 0x80 up from being sign-extended where char is
  // signed. The bytes 0x82 0xA0 then give 0x82A0.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text + span.start);
  return span.length == 2 ? uint32_t(bytes[0]) << 8 | bytes[1] : bytes[0];
}

std::vector<LineSpan> LineCharacters(const char* line, int32_t length, int32_t script) {
  std::vector<LineSpan> chars;
  int32_t at = 0;
  while (at < length) {
    // A lead byte that ends the line counts as one byte, so no span reaches past length. With 0x82
    // as a lead byte, 82 A0 41 gives {0, 2} and {2, 1}.
    const int32_t bytes = (CharByteKind(line, at, script) != 0 && at + 1 < length) ? 2 : 1;
    chars.push_back({at, bytes});
    at += bytes;
  }
  return chars;
}

QXErr LineKerning(const ComposerFont& font, const LayoutParams& p, const char* line,
                  const std::vector<LineSpan>& chars, float* kerning) {
  // Cleared before any return, so skipped pairs, early exits and errors leave 0 rather than stale
  // values. Entry i belongs to the gap after character i.
  for (size_t i = 0; i < chars.size(); ++i) kerning[i] = 0;
  if (p.fixed_cells || chars.size() < 2) return 0;
  return ComposerCall([&]() -> QXErr {
    const tl_classic::TLObjectRef horizontal = NewInstance(font.font, false);
    const tl_classic::TLObjectRef vertical = NewInstance(font.font, true);
    if (!FontKerns(font.font)) return 0;
    for (size_t i = 0; i + 1 < chars.size(); ++i) {
      const bool rotated_a = UseRotatedRoman(p, chars[i].length), rotated_b = UseRotatedRoman(p, chars[i + 1].length);
      // A rotated character is looked up in the horizontal instance and an upright one in the
      // vertical, so a mixed pair has no common instance to kern it and keeps 0.
      if (rotated_a != rotated_b) continue;
      const bool use_vertical = p.vertical && !rotated_a;
      const tl_classic::TLObjectRef& instance = use_vertical ? vertical : horizontal;
      const KernAdjustment pair =
          KernPair(instance, GlyphOf(instance, line, chars[i]), GlyphOf(instance, line, chars[i + 1]));
      // Two rotated characters in vertical text use the x value: they are kerned as horizontal
      // text even though the line runs downwards.
      const int32_t adjustment = use_vertical ? pair.y : pair.x;
      // 65536 stands for one em, so an adjustment of -3277 becomes about -0.05.
      if (adjustment != 0) kerning[i] = static_cast<float>(adjustment / 65536.0);
    }
    return 0;
  });
}

QXErr LineCharMetrics(const ComposerFont& font, const LayoutParams& p, const char* line,
                      const std::vector<LineSpan>& chars, CharCellMetrics* metrics, uint32_t* glyphs) {
  return ComposerCall([&]() -> QXErr {
    const tl_classic::TLObjectRef horizontal = NewInstance(font.font, false);
    tl_classic::TLObjectRef vertical;
    // Left empty for horizontal text, where the choice in the loop cannot select it.
    if (p.vertical) vertical = NewInstance(font.font, true);
    for (size_t i = 0; i < chars.size(); ++i) {
      CharCellMetrics& m = metrics[i];
      const bool rotated = UseRotatedRoman(p, chars[i].length);
      const tl_classic::TLObjectRef& instance = (p.vertical && !rotated) ? vertical : horizontal;
      const uint32_t glyph = GlyphOf(instance, line, chars[i]);
      if (glyphs) glyphs[i] = glyph;
      if (const QXErr err = CharMetrics(instance, glyph, &m)) return err;
      // The horizontal instance reported the advance in x, but the pen moves down the column, so
      // it becomes advance_y. The box stays as measured.
      if (rotated) {
        m.advance_y = m.advance_x;
        m.advance_x = 0;
      }
      // Must follow the swap above, because it overwrites both advances with the cell's; the
      // measured box is kept for centring the glyph.
      if (p.fixed_cells) FixedCellAdvances(p, rotated, &m);
    }
    return 0;
  });
}

}  // namespace composer
