/*
 * Asks a path-text effect about one character, command by command, and turns the answers into the
 * item's fill, stroke, size, placement and glyph outline. InitPathTextStyle fills the state in
 * item->text; on later frames the update functions compare fresh answers with it and store what
 * changed. DrawPathText works from that stored state, so it has to be set first. Drawing and
 * placement share one convention: a mode 1 glyph is outlined at a fixed size and
 * PathTextItemMatrix scales it, so a change to one side needs the same change to the other.
 */
#include "plugin/effects/path_text.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "fonts/client/tl_classic.h"
#include "plugin/export_settings.h"
#include "plugin/layer_effects.h"
#include "swf/model/fill_style.h"
#include "swf/model/shape.h"

namespace pelagon {
namespace {

// Mode 1 has no stroke that scaling would thicken, so one outline at this size can serve all font
// sizes.
constexpr int32_t kFillOnlySize16 = 0x640000;  // 100.0 in 16.16
constexpr double kFixedOne = 65536.0;

// The record is wiped on each call, so one record can serve several commands, but an answer must
// be copied out before the next Ask. The command sits at 0, the item number at 4, and answers
// start at 8.
QXErr Ask(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, int32_t command,
          EffectExportCommand* record) {
  *record = EffectExportCommand{};
  SetEffectField<int32_t>(*record, 0, command);
  SetEffectField<int32_t>(*record, 4, item.path_text_item);
  return CallEffectExport(gPluginId, static_cast<QXGP_LayerH>(item.layer), QXGP_LTimeMode_CompTime, record, time,
                          item.effect_holder, suites);
}

bool IgnoreMode() { return (gExportSettings.flags & kOptionIgnoreUnsupported) != 0; }

// The stroke width is compared exactly, so the smallest change counts as another style. The font
// size is not part of this test.
bool SameStyle(const PathTextStyle& a, const PathTextStyle& b) {
  return a.mode == b.mode && a.stroke_width == b.stroke_width && std::memcmp(a.stroke, b.stroke, 4) == 0;
}

void NewFill(RenderItem* item) {
  const uint8_t* c = item->text.fill_word;
  delete item->fill;
  // Cleared before the allocation: if new throws, the item must not keep a pointer to the deleted
  // fill.
  item->fill = nullptr;
  item->fill = new SwfSolidFill(c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f, c[0] / 255.0f);
}

// The -1 for mode 1 is never compared with a real size: PathTextStyleUnchanged returns early when
// the mode changes and skips the size test while it stays 1.
float KeptSize(const PathTextStyle& style, double size) {
  return style.mode == 1 ? -1.0f : static_cast<float>(size);
}

}  // namespace

QXErr GetPathTextStyle(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, bool map_fill_over_stroke,
                       PathTextStyle* style) {
  EffectExportCommand r;
  if (QXErr e = Ask(suites, item, time, kPathTextStyle, &r)) return e;
  style->mode = EffectField<int16_t>(r, 8);
  style->stroke_width = EffectField<double>(r, 10);
  // The answer is packed: a two-byte mode at 8, an eight-byte width at 10, then the four colour
  // bytes at 18, alpha first.
  std::memcpy(style->stroke, r.bytes + 18, 4);
  if (style->stroke[0] == 0) style->stroke[0] = 255;
  if (map_fill_over_stroke && style->mode == 3) style->mode = 1;
  return kErrNone;
}

QXErr GetPathTextColor(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, uint8_t color[4]) {
  EffectExportCommand r;
  if (QXErr e = Ask(suites, item, time, kPathTextFillColor, &r)) return e;
  std::memcpy(color, r.bytes + 8, 4);
  if (color[0] == 0) color[0] = 255;
  return kErrNone;
}

QXErr GetPathTextSize(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, double* size) {
  EffectExportCommand r;
  if (QXErr e = Ask(suites, item, time, kPathTextFontSize, &r)) return e;
  *size = EffectField<int32_t>(r, 8) / kFixedOne;
  return kErrNone;
}

QXErr InitPathTextStyle(const SuiteTable* suites, RenderItem* item, const Z_Time& time) {
  // The colour goes straight into fill_word, which NewFill reads, so this must come first.
  if (QXErr e = GetPathTextColor(suites, *item, time, item->text.fill_word)) return e;
  NewFill(item);
  if (QXErr e = GetPathTextStyle(suites, *item, time, IgnoreMode(), &item->text.style)) return e;
  double size = 0;
  if (item->text.style.mode != 1)
    if (QXErr e = GetPathTextSize(suites, *item, time, &size)) return e;
  item->text.size = KeptSize(item->text.style, size);
  return kErrNone;
}

QXErr UpdatePathTextColor(const SuiteTable* suites, RenderItem* item, const Z_Time& time, bool* unchanged) {
  uint8_t color[4];
  if (QXErr e = GetPathTextColor(suites, *item, time, color)) return e;
  *unchanged = std::memcmp(color, item->text.fill_word, 4) == 0;
  if (*unchanged) return kErrNone;
  std::memcpy(item->text.fill_word, color, 4);
  // The shape holds its own copy of a fill, so the new colour shows only once DrawPathText has
  // passed this one on.
  NewFill(item);
  return kErrNone;
}

// Tells whether the outline drawn earlier still fits. In mode 1 a size going from 24 to 36 counts
// as unchanged, because only the scale in PathTextItemMatrix moves, from 0.24 to 0.36.
QXErr PathTextStyleUnchanged(const SuiteTable* suites, RenderItem* item, const Z_Time& time, bool* unchanged) {
  double size = 0;
  PathTextStyle style;
  if (QXErr e = GetPathTextSize(suites, *item, time, &size)) return e;
  // The mode must be mapped as in InitPathTextStyle; otherwise a mode 3 stored as 1 would look
  // changed at every call.
  if (QXErr e = GetPathTextStyle(suites, *item, time, IgnoreMode(), &style)) return e;
  // Narrowed just as the stored size was; a double that does not fit a float exactly would
  // otherwise always differ from it.
  const auto fsize = static_cast<float>(size);
  if (!SameStyle(style, item->text.style)) {
    item->text.style = style;
    item->text.size = KeptSize(style, fsize);
    *unchanged = false;
    return kErrNone;
  }
  *unchanged = style.mode == 1 || fsize == item->text.size;
  if (!*unchanged) item->text.size = fsize;
  return kErrNone;
}

// The matrix is read as well as written: on entry it holds the outer transform, and it stays
// untouched if a query fails. The steps are combined in the order scale, character position,
// character matrix, outer transform. The item's stored style decides whether the scale applies.
QXErr PathTextItemMatrix(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, G_Matrix4* matrix,
                         float* opacity) {
  G_Matrix4 m1{};
  G_IdentityMatrix4(&m1);
  EffectExportCommand r;
  if (item.text.style.mode == 1) {
    double size = 0;
    if (QXErr e = GetPathTextSize(suites, item, time, &size)) return e;
    const double s = size / 100.0;
    G_ScaleMatrix4(s, s, 1.0, &m1);
  }
  if (QXErr e = Ask(suites, item, time, kPathTextCharPosition, &r)) return e;
  G_TranslateMatrix4(EffectField<double>(r, 8), EffectField<double>(r, 16), 0, &m1);
  if (QXErr e = Ask(suites, item, time, kPathTextCharMatrix, &r)) return e;
  G_Matrix4 q{};
  // Matrix and opacity come from the same answer, the opacity at 136, so no other Ask may reuse
  // the record before both are read.
  std::memcpy(q.mat, r.bytes + 8, sizeof q.mat);
  G_ConcatMatrix4(&m1, &q, &q);
  G_ConcatMatrix4(&q, matrix, matrix);
  *opacity = EffectField<float>(r, 136);
  return kErrNone;
}

QXErr DrawPathText(const SuiteTable* suites, RenderItem* item, const Z_Time& time) {
  EffectExportCommand r;
  if (QXErr e = Ask(suites, *item, time, kPathTextFont, &r)) return e;
  const auto font = EffectField<MIVContainerHandle>(r, 8);
  if (QXErr e = Ask(suites, *item, time, kPathTextLayoutFlags, &r)) return e;
  // Byte 9 wins over byte 8: a rotated character is laid out as horizontal text and turned by the
  // matrix below.
  const bool rotated = r.bytes[9] != 0, vertical = r.bytes[8] != 0 && !rotated;
  if (QXErr e = Ask(suites, *item, time, kPathTextCharacter, &r)) return e;
  uint8_t code[4];
  std::memcpy(code, r.bytes + 8, 4);
  // The code buffer holds four bytes; a larger length would make the font client read past it.
  const uint32_t length = std::min<uint32_t>(EffectField<uint32_t>(r, 12), 4);

  TLEncodingRecord* encoding = TLGetPreDefEncoding(3);
  TLGlyphRecord glyphs[2] = {};
  uint32_t count = 2;
  if (TLGetGlyphIDs(font, code, length, encoding, vertical, glyphs, &count)) return kErrGeneric;
  // Glyphs are located at unit scale, 0x10000 being 1.0, with the pen at the origin. The size
  // comes in with the outline matrix, the position with PathTextItemMatrix.
  const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
  int32_t pen[2] = {0, 0};
  if (TLGetGlyphLocations(font, glyphs, static_cast<int32_t>(count), identity, nullptr, pen, vertical))
    return kErrGeneric;
  const PathTextStyle& style = item->text.style;
  int32_t s = kFillOnlySize16;
  if (style.mode == 2 || style.mode == 4) {
    item->shape->SetLineStyle(style.stroke[1] / 255.0f, style.stroke[2] / 255.0f, style.stroke[3] / 255.0f,
                              style.stroke[0] / 255.0f, static_cast<float>(style.stroke_width));
    // Stroked glyphs are outlined at their real size: 24 gives 1572864. The limits matter because
    // a size just under 32768 can round up to it as a float, and converting an out-of-range double
    // to int32_t is undefined.
    const double fixed = std::round(static_cast<double>(item->text.size) * kFixedOne);
    s = fixed >= 2147483647.0 ? INT32_MAX : fixed <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(fixed);
  }
  // Upright text gets s, 0, 0, s; rotated text gets 0, s, -s, 0, a quarter turn at the same size.
  const int32_t matrix[4] = {rotated ? 0 : s, rotated ? s : 0, rotated ? -s : 0, rotated ? 0 : s};
  TLOutlineIter* iter = nullptr;
  const auto run = static_cast<int32_t>(count);
  if (TLNewCreateOutlineIter(font, &iter, matrix, nullptr, glyphs, &run, vertical ? uint32_t{kTLOutlineVertical} : 0u))
    return kErrGeneric;
  // The shape calls below may throw; the iterator is given back in every case.
  const std::unique_ptr<TLOutlineIter, void (*)(TLOutlineIter*)> owned(iter, [](TLOutlineIter* i) { TLFreeOutlineIter(i); });
  // Glyph 0 is the font's stand-in for a code it does not map: such a code draws nothing.
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) any = any || glyphs[i].glyphID != 0;
  if (any) {
    // Mode 1 gets a fill only, mode 2 only the stroke set above, mode 4 both.
    if (style.mode == 1 || style.mode == 4) item->shape->SetFillStyle(*item->fill);
    // Outline points are 16.16 fixed point: 0x18000 becomes 1.5.
    const auto px = [](int32_t v) { return static_cast<float>(v / kFixedOne); };
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    for (int8_t step; (step = TLOutlineIterNext(iter, &x1, &y1, &x2, &y2, &x3, &y3)) != kTLOutlineDone;) {
      switch (step) {
        case kTLOutlineMoveTo: item->shape->MoveTo(px(x1), px(y1)); break;
        case kTLOutlineLineTo: item->shape->LineTo(px(x1), px(y1)); break;
        case kTLOutlineCurveTo: item->shape->CurveTo(px(x1), px(y1), px(x2), px(y2), px(x3), px(y3)); break;
        case kTLOutlineClosePath: item->shape->ClosePath(); break;
        default: break;
      }
    }
  }
  return kErrNone;
}

}  // namespace pelagon
