/*
 * Draws a paragraph into an output world one glyph at a time. A square scratch world, sized once
 * from the font's box and the stroke, is cleared for each visible glyph, drawn into through an
 * engine port and transferred to the output by a matrix. Text is split into lines, and each line
 * is measured in full before it is drawn, because its alignment depends on its width. The pen
 * moves along the line and a second position steps from line to line. The first nonzero code ends
 * the work and is returned, and glyphs already transferred stay in the output.
 */
#include "fonts/composer/compose_paragraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "fonts/composer/composer_errors.h"
#include "fonts/composer/composer_measure.h"
#include "fonts/composer/composer_support.h"
#include "fonts/composer/composer_text.h"
#include "platform/broker/grv_text_procs.h"

namespace composer {
namespace {

using MIV_T_NMT::CGRVGStatePort;
using MIV_T_NMT::MIVContainerBaseGeneric;

// This limit also keeps the side within the int16 fields that NewScratchImagePort fills. At 4
// bytes a pixel, the largest square takes 1 GiB.
constexpr int32_t kLargestScratchSide = 16384;
constexpr uint32_t kOversampledTextOptions = 0xC0003;
constexpr uint32_t kDraftTextOptions = 0x40;
constexpr int32_t kSetAllOptions = 1;

// Port methods as the composer calls them.
using SetColorServerFn = MIVErrorHandle (*)(MIVContainerHandle port, MIVContainerHandle paint, uintptr_t, uintptr_t);
using SetLineWidthFn = MIVErrorHandle (*)(MIVContainerHandle port, float width);

bool Oversampling(const EffectInData* in) { return in && in->mode == EF_Mode_HIGH_QUALITY; }

// A kind that DrawChar does not know counts as stroked here, so it gets room for a stroke although
// it is only filled.
bool Strokes(int16_t kind) { return kind != kStyleFill; }

// The square scratch world, its engine image and the raster port drawing into it.
struct ScratchPort {
  const EF_UtilCallbacks* utils = nullptr;
  EF_EffectRef effect = nullptr;
  EF_World world{};
  MIV_T_NMT::CGRVImage image;
  CGRVGStatePort port;

  // The port draws into the image and the image points at the world's pixels, so they go in that
  // order. The releases are explicit because members are destroyed only after this body, when the
  // world would already be gone.
  ~ScratchPort() {
    port.Release();
    image.Release();
    if (world.data) utils->DisposeWorld(effect, &world);
  }
};

// A thrown code is returned as it is, and a standard exception is translated into one. After a
// failure the world stays in s, whose destructor disposes of it.
QXErr NewScratchImagePort(ScratchPort& s) {
  try {
    GRVImageRecord record;
    record.bottom = static_cast<int16_t>(s.world.height);
    record.right = static_cast<int16_t>(s.world.width);
    record.baseAddress = s.world.data;
    record.rowBytes = static_cast<uint32_t>(s.world.row_bytes);
    record.flags = 17;  // RGB with alpha
    record.depth = 32;
    s.image = MIV_T_NMT::CGRVImage(record, {}, {});
    if (!s.image.Container()) return QX_ERR_OUT_OF_MEMORY;
    const MIVContainerHandle port = GRVRasterPortNewImagePort(s.image.Container());
    if (!port) return QX_ERR_OUT_OF_MEMORY;
    s.port = CGRVGStatePort(port, true);
    return 0;
  } catch (QXErr code) {
    return code;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  }
}

QXErr SetUpScratchPort(const EffectInData* in, const ParagraphParams& p, const LayoutFrame& f, int16_t kind,
                       double stroke_width, ScratchPort& s) {
  const ComposerFont& font = *p.font;
  const double side = in->utils->RoundUp(ScratchSideBeforeRounding(font.x1 - font.x0, font.y1 - font.y0, f,
                                                                   Strokes(kind), stroke_width, Oversampling(in)));
  // A side the host could never give is refused before it is turned into an integer.
  if (!(side >= 1 && side <= kLargestScratchSide)) return QX_ERR_OUT_OF_MEMORY;
  // The negated test above has refused NaN too, so this conversion is defined.
  const auto whole = static_cast<int32_t>(side);
  if (in->utils->NewWorld(in->effect_ref, whole, whole, 0, &s.world) || !s.world.data) return QX_ERR_OUT_OF_MEMORY;
  return NewScratchImagePort(s);
}

// Throws when the port lacks the method, so callers use it inside a try block or ComposerCall.
template <typename Method>
Method PortMethod(const CGRVGStatePort& port, int32_t index) {
  auto m = MIVProcAs<Method>(port.Method(index));
  if (!m) MIV_T_NMT::ThrowInvalidContainer();
  return m;
}

void Check(MIVErrorHandle error) {
  if (error) ThrowMIVErrorHandle(error);
}

// Components are scaled from 0..255 to 0..1, so 51 becomes 0.2. The colour's alpha is not passed
// on.
QXErr SetPortColour(const CGRVGStatePort& port, const EF_Pixel& colour) {
  try {
    const MIV_T_NMT::CGRVColorSpace rgb(1, false, false, false, false, false);
    const float values[3] = {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f};
    const CGRVConstantPaint paint(rgb.Container(), values);
    if (!paint.Container()) return QX_ERR_OUT_OF_MEMORY;
    Check(PortMethod<SetColorServerFn>(port, GRVPortMethodsSel::SetColorServer)(port.Container(),
                                                                                     paint.Container(), 0, 0));
    return 0;
  } catch (QXErr code) {
    return code;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  }
}

QXErr ShowText(const CGRVGStatePort& port, MIVContainerHandle text, int32_t mode, double line_width) {
  try {
    if (mode == kGRVTextStroke) {
      if (line_width <= 0) return 0;  // a stroke of width 0 draws nothing
      Check(PortMethod<SetLineWidthFn>(port, GRVPortMethodsSel::SetLineWidth)(
          port.Container(), static_cast<float>(line_width)));
    }
    Check(PortMethod<GRVPortShowTextMethod>(port, GRVPortMethodsSel::ShowNoList)(port.Container(), text, mode));
    return 0;
  } catch (QXErr code) {
    return code;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  }
}

struct Style {
  int16_t kind;
  double width;  // already scaled for the paragraph
  EF_Pixel colour;
};

QXErr DrawChar(const EffectInData* in, const ScratchPort& s, const ComposerFont& font, uint32_t glyph, Offset at,
               double k, const Style& style, const EF_Pixel& fill) {
  const uint32_t options = (!in || in->mode == EF_Mode_HIGH_QUALITY) ? kOversampledTextOptions : kDraftTextOptions;
  MIVContainerBaseGeneric text;
  QXErr err = ComposerCall([&]() -> QXErr {
    PortMethod<GRVPortOptionsMethod>(s.port, GRVPortMethodsSel::PortOptions)(s.port.Container(), kSetAllOptions,
                                                                            options);
    const float matrix[6] = {float(k), 0, 0, float(k), float(at.x), float(at.y)};
    text = MIVContainerBaseGeneric(NewGlyphText(font.font, glyph, matrix), true);
    return 0;
  });
  if (err) return err;
  // High quality draws the scratch at twice the size: a width of 3 is stroked as 6 and comes back
  // to 3 when the transfer halves it.
  const double stroke_width = style.width * (Oversampling(in) ? 2 : 1);
  auto fill_text = [&]() -> QXErr {
    if (QXErr e = SetPortColour(s.port, fill)) return e;
    return ShowText(s.port, text.Container(), kGRVTextFill, 0);
  };
  auto stroke_text = [&]() -> QXErr {
    if (QXErr e = SetPortColour(s.port, style.colour)) return e;
    return ShowText(s.port, text.Container(), kGRVTextStroke, stroke_width);
  };
  // The later pass covers the earlier one where they overlap, which is the difference between the
  // two combined kinds. An error in the first pass skips the second, but a stroke of width 0
  // counts as success, so the fill still follows.
  switch (style.kind) {
    case kStyleStroke: return stroke_text();
    case kStyleStrokeThenFill: return (err = stroke_text()) ? err : fill_text();
    case kStyleFillThenStroke: return (err = fill_text()) ? err : stroke_text();
    default: return fill_text();
  }
}

// Calls the second operation of the object the host hands over, passing the object.
void ForwardToSecondSlot(EF_Sampler* sampler) { sampler->operations[1](sampler); }

// The host's transfer, with the effect record's hook word set for its span only.
QXErr Transfer(const EffectInData* in, const EF_World& scratch, const G_Matrix3& m, const EF_Rect& rect,
               EF_World* output) {
  static const EF_TransferMode kMode{EF_Transfer_OVER, 0, 255, 32768};
  EF_EffectRecord* record = in->effect_ref;
  const uintptr_t saved = record ? record->words[2] : 0;
  if (record) record->words[2] = reinterpret_cast<uintptr_t>(&ForwardToSecondSlot);
  const QXErr err = in->utils->TransferWorld(in->effect_ref, &scratch, &m, &rect, &kMode, output);
  // Put back before err is returned, so the hook does not outlast a failed transfer either.
  if (record) record->words[2] = saved;
  return err;
}

// Counts one character per call in the caller's counter, which runs on across paragraphs that
// share it. Without a counter, a total or a progress callback, it only asks whether to abort. A
// nonzero result ends the paragraph.
QXErr CheckProgress(const EffectInData* in, const ParagraphParams& p) {
  if (!in) return 0;
  if (p.progress_counter && p.progress_total && in->progress) {
    ++*p.progress_counter;
    return in->progress(in->effect_ref, *p.progress_counter, p.progress_total);
  }
  return in->abort ? in->abort(in->effect_ref) : 0;
}

struct Pen {
  double x, y;
};

// metrics, kerning and glyphs are parallel arrays with count entries each. The pen is in output
// pixels and passed by value, so its moves end with the line.
QXErr DrawLineChars(const EffectInData* in, const ParagraphParams& p, const LayoutFrame& f, const ScratchPort& s,
                    const Style& style, const CharCellMetrics* metrics, const float* kerning, const uint32_t* glyphs,
                    size_t count, Pen pen) {
  const double os = Oversampling(in) ? 2 : 1;
  const double k = f.half_size * os;
  for (size_t i = 0; i < count; ++i) {
    const CharCellMetrics& m = metrics[i];
    const Offset at = GlyphCellOffset(m, k, s.world.width, s.world.height);
    const Offset shift = FixedCellShift(m, p);
    // The steps apply in the order written: take off the scratch offset, undo the oversampling,
    // shift the cell, correct the aspect, move to the pen. With at (40, 60), os 2, no shift,
    // aspect 2 and the pen at (100, 50), scratch point (60, 60) becomes (20, 0), (10, 0), (5, 0)
    // and finally (105, 50).
    G_Matrix3 matrix;
    G_SetIdentityMatrix(&matrix);
    G_TranslateMatrix(-at.x, -at.y, &matrix);
    G_ScaleMatrix(1 / os, 1 / os, &matrix);
    G_TranslateMatrix(shift.x * f.half_size, shift.y * f.half_size, &matrix);
    G_ScaleMatrix(1 / p.aspect, 1, &matrix);
    G_TranslateMatrix(pen.x, pen.y, &matrix);
    G_FloatRect r{at.x + m.x0 * k, at.y + m.y0 * k, at.x + m.x1 * k, at.y + m.y1 * k};
    G_TransformFloatRect(&matrix, &r);
    double grow = 4;
    // With a width of 2, half_size 10 and os 2, the margin is 4 + 20 + 0.5 = 24.5.
    if (Strokes(style.kind)) grow += style.width * f.half_size * os * 0.5 + 0.5;
    const double w = p.output->width, h = p.output->height;
    // A position that is no number draws nothing (and never reaches an integer conversion).
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom)) {
      // Without a margin these edges give an empty rect, so the glyph is skipped while the pen and
      // the progress count still move on.
      r = {0, 0, 0, 0};
      grow = 0;
    }
    // Clamping before the conversion keeps huge values out of the int32. A glyph beyond the output
    // collapses: at width 100, edges of 116 and 134 both become 100, and the test below skips it.
    const EF_Rect rect{static_cast<int32_t>(std::clamp(r.left - grow, 0.0, w)),
                       static_cast<int32_t>(std::clamp(r.top - grow, 0.0, h)),
                       static_cast<int32_t>(std::clamp(r.right + grow, 0.0, w)),
                       static_cast<int32_t>(std::clamp(r.bottom + grow, 0.0, h))};
    if (rect.left < rect.right && rect.top < rect.bottom) {
      static const EF_Pixel kClear{0, 0, 0, 0};
      // The glyphs share one scratch world, so the previous one has to be wiped first. The cast is
      // allowed because ComposeParagraph's scratch is not const.
      if (QXErr e = in->utils->FillWorld(in->effect_ref, &kClear, nullptr, const_cast<EF_World*>(&s.world))) return e;
      if (QXErr e = DrawChar(in, s, *p.font, glyphs[i], at, k, style, p.fill_colour)) return e;
      if (QXErr e = Transfer(in, s.world, matrix, rect, p.output)) return e;
    }
    // Done for skipped glyphs too, or the ones after them would be out of place.
    const Offset advance = PenAdvance(m, kerning[i], p, f);
    pen.x += advance.x;
    pen.y += advance.y;
    if (QXErr e = CheckProgress(in, p)) return e;
  }
  return 0;
}

// The line's measurements live in one host handle, as the host counts memory per effect call.
struct LineBuffer {
  const EF_UtilCallbacks* utils;
  EF_Handle handle = nullptr;
  CharCellMetrics* metrics = nullptr;
  explicit LineBuffer(const EF_UtilCallbacks* u) : utils(u) {
    handle = utils->NewHandle(kLineBufferBytes);
    // metrics stays null when either the allocation or the lock fails, so the caller tests only
    // that.
    if (handle) metrics = static_cast<CharCellMetrics*>(utils->LockHandle(handle));
  }
  ~LineBuffer() {
    if (!handle) return;
    if (metrics) utils->UnlockHandle(handle);
    utils->DisposeHandle(handle);
  }
};

}  // namespace

QXErr ComposeParagraph(const EffectInData* in, const char* text, const ParagraphParams& p) {
  if (!in || !in->utils || !p.font || !p.output || !text) return QX_ERR_PARAMETER;
  const LayoutFrame f = DeriveFrame(p);
  // The caller's record stays as it was: the paragraph scales its own copy of the width.
  const Style style{p.style ? p.style->kind : int16_t{kStyleFill}, p.style ? p.style->stroke_width * f.sum_scale * 0.5 : 0,
                    p.style ? p.style->stroke_colour : EF_Pixel{255, 0, 0, 0}};
  ScratchPort scratch;
  scratch.utils = in->utils;
  scratch.effect = in->effect_ref;
  // Comes before the text is looked at, so even an empty text can return an error from here.
  if (QXErr err = SetUpScratchPort(in, p, f, style.kind, style.width, scratch)) return err;

  char paragraph[kParagraphBytes + 1] = {};
  // Longer text is cut at kParagraphBytes without an error. The array is zeroed and one byte
  // longer, so a terminator remains even when strncpy writes none.
  std::strncpy(paragraph, text, kParagraphBytes);
  if (paragraph[0] == '\0') return 0;
  const std::vector<LineSpan> lines = SplitLines(paragraph);
  const int32_t script = ComposerFontScript(*p.font);
  const ComposerFont& font = *p.font;
  // The position across the writing direction: x for vertical text, y for horizontal. It depends
  // on the number of lines, so the split comes first.
  double across = FirstLinePosition(p, f, static_cast<int32_t>(lines.size()), font.ascent, font.descent, font.width);
  // Both arrays are reused from line to line, and only the first chars.size() entries belong to
  // the current one.
  std::vector<float> kerning(kLineChars);
  std::vector<uint32_t> glyphs(kLineChars);
  for (const LineSpan& line : lines) {
    LineBuffer buffer(in->utils);
    if (!buffer.metrics) return QX_ERR_OUT_OF_MEMORY;
    const char* bytes = paragraph + line.start;
    const std::vector<LineSpan> chars = LineCharacters(bytes, line.length, script);
    if (QXErr err = LineKerning(font, p, bytes, chars, kerning.data())) return err;
    if (QXErr err = LineCharMetrics(font, p, bytes, chars, buffer.metrics, glyphs.data())) return err;
    const auto n = static_cast<int32_t>(chars.size());
    const double width = LineWidth(buffer.metrics, kerning.data(), n, p, f.half_size);
    const Pen pen = p.vertical ? Pen{across, AlignedStart(p.anchor_y, width, p.alignment)}
                               : Pen{AlignedStart(p.anchor_x, width, p.alignment), across};
    if (QXErr err = DrawLineChars(in, p, f, scratch, style, buffer.metrics, kerning.data(), glyphs.data(),
                                  chars.size(), pen))
      return err;
    // With a step of 30, a line at 200 is followed by one at x 170 in vertical text and at y 230
    // in horizontal text.
    across += p.vertical ? -f.line_step : f.line_step;
  }
  return 0;
}

}  // namespace composer
