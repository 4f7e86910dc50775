/*
 * Collects the line segments an effect emits for one frame into a new movie clip. DrawEffectLines
 * brackets the effect call with Begin and End, and during that call the effect comes back through
 * EffectLineCallback once per segment. The context carries the open shape and the last line style
 * from one callback to the next.
 */
#include "plugin/effects/effect_lines.h"

#include <cmath>

#include "plugin/guarded_call.h"
#include "plugin/layer_effects.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"

namespace pelagon {
namespace {

constexpr int32_t kSiteStartShape = 17;
constexpr int32_t kSiteLine = 18;
constexpr int32_t kSiteDrawLines = 19;
constexpr int32_t kSiteEndShape = 20;
// One step of a colour byte is 1/255, about 0.004, so this tolerance never hides a real colour
// change.
constexpr double kStyleEpsilon = 1e-12;

bool Differs(double a, double b) { return std::fabs(a - b) >= kStyleEpsilon; }

}  // namespace

// The clip is dereferenced at once, so it must not be null; DrawEffectLines tests it first.
EffectDrawContext::EffectDrawContext(const SuiteTable* s, SwfMovieClip* c, SwfFrame* p)
    : suites(s), clip(c), parent(p), clip_frame(c->NewFrame(false)) {}

QXErr EffectDrawContext::StartNextShape() {
  return Guarded(kSiteStartShape, suites, [&] {
    if (shape) shape->Finish(false);
    if (object) clip_frame->PlaceObject(object);
    // The shape is defined in parent, but its object goes into the clip's frame, and only after
    // the shape is finished: at the next start or in End.
    SwfShape* next = parent->NewShape();
    next->Use();
    SwfObject* placed = next->NewObject();
    placed->SetDepth(static_cast<uint32_t>(next_depth++));
    shape = next;
    object = placed;
  });
}

QXErr EffectDrawContext::Begin() {
  ++nesting;
  return StartNextShape();
}

QXErr EffectDrawContext::End() {
  --nesting;
  QXErr result = kErrNone;
  if (shape) result = Guarded(kSiteEndShape, suites, [&] { shape->Finish(false); });
  // Cleared even when finishing failed; a later segment then finds no shape and is dropped.
  shape = nullptr;
  if (!result && object) result = Guarded(kSiteEndShape, suites, [&] { clip_frame->PlaceObject(object); });
  object = nullptr;
  for (float& c : color) c = 0;
  width = 0;
  return result;
}

QXErr DrawEffectLine(EffectDrawContext* context, const uint8_t* color, double width, double x1, double y1, double x2,
                     double y2) {
  return Guarded(kSiteLine, context->suites, [&] {
    if (!context->shape) return;
    const float argb[4] = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f};
    const auto line_width = static_cast<float>(width);
    bool changed = Differs(line_width, context->width);
    for (int i = 0; i < 4; ++i) changed = changed || Differs(argb[i], context->color[i]);
    if (changed) {
      for (int i = 0; i < 4; ++i) context->color[i] = argb[i];
      context->width = line_width;
      // The bytes arrive alpha first, while SetLineStyle takes alpha after blue: 255, 255, 0, 0 is
      // passed as 1, 0, 0, 1, opaque red.
      context->shape->SetLineStyle(argb[1], argb[2], argb[3], argb[0], line_width);
    }
    const double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    // From (10, 10) to (10.2, 10) the middle is 10.1, so x1 becomes 10.35 and x2 9.85: half a
    // pixel long, with the ends swapped.
    if (length < 0.5) {
      // A shorter segment has no usable direction, and dividing by its length could divide by
      // zero.
      if (length >= 1e-12) {
        const double ux = dx / length, uy = dy / length, mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        x1 = mx + ux / 4;
        y1 = my + uy / 4;
        x2 = mx - ux / 4;
        y2 = my - uy / 4;
      } else {
        y2 += 0.5;
      }
    }
    context->shape->MoveTo(static_cast<float>(x1), static_cast<float>(y1));
    context->shape->LineTo(static_cast<float>(x2), static_cast<float>(y2));
  });
}

QXErr EffectLineCallback(const uint8_t* color, double width, double x1, double y1, double x2, double y2,
                         void* context) {
  if (!context || !color) return kErrGeneric;
  return DrawEffectLine(static_cast<EffectDrawContext*>(context), color, width, x1, y1, x2, y2);
}

QXErr DrawEffectLines(SwfFrame* parent, const SuiteTable* suites, const RenderItem& item, const Z_Time& time,
                      SwfMovieClip** clip) {
  *clip = nullptr;
  SwfMovieClip* made = nullptr;
  QXErr result = kErrNone;
  const QXErr caught = Guarded(kSiteDrawLines, suites, [&] {
    made = parent->NewMovieClip();
    if (!made) return;
    // Lives on this stack frame, so the effect may use the callback's context pointer only until
    // its call returns.
    EffectDrawContext context(suites, made, parent);
    made->Use();
    EffectDrawCommand record{kEffectDrawLines, &context, &EffectLineCallback, 0};
    result = context.Begin();
    if (!result)
      result = CallEffectExport(gPluginId, static_cast<QXGP_LayerH>(item.layer), QXGP_LTimeMode_CompTime, &record,
                                time, item.effect_holder, suites);
    // Runs also after Begin or the effect has failed, so that an open shape is finished before the
    // tags are made. The earlier error is the one kept.
    const QXErr ended = context.End();
    if (!result) result = ended;
    made->CreateTags();
  });
  if (!result) result = caught;
  if (!result) {
    *clip = made;
    return kErrNone;
  }
  // The frame that made the clip owns it and deletes it with itself; deleting it here would free
  // it twice. It is given its tags so that the frame can still be written as it stands.
  if (made) Guarded(kSiteDrawLines, suites, [&] { made->CreateTags(); });
  return result;
}

}  // namespace pelagon
