// Audio waveform and spectrum items: in every frame the effect draws its picture as coloured
// line segments through a callback; the segments become one shape placed in a fresh movie clip.
#pragma once

#include <cstdint>

#include "plugin/display_list.h"
#include "platform/tessary/fx_export_protocol.h"

class SwfFrame;
class SwfMovieClip;
class SwfObject;
class SwfShape;

namespace pelagon {

class EffectDrawContext {
 public:
  // clip_frame is made here on the clip; shapes are defined in parent (the shape factory).
  EffectDrawContext(const SuiteTable* suites, SwfMovieClip* clip, SwfFrame* parent);
  QXErr StartNextShape();
  QXErr Begin();
  QXErr End();

  const SuiteTable* suites;
  SwfMovieClip* clip;
  SwfFrame* parent;
  SwfFrame* clip_frame;
  int32_t next_depth = 1;
  SwfObject* object = nullptr;
  SwfShape* shape = nullptr;
  int32_t nesting = 0;
  float color[4] = {};  // alpha, red, green, blue 0..1
  float width = 0;
};

// *clip: the filled clip, or null (no error) when parent cannot define characters. A failed
// clip stays with the frame that owns it (it is never deleted here) and is made writable, so the
// movie can still be finished; the error is returned.
QXErr DrawEffectLines(SwfFrame* parent, const SuiteTable* suites, const RenderItem& item, const Z_Time& time,
                      SwfMovieClip** clip);

QXErr EffectLineCallback(const uint8_t* color, double width, double x1, double y1, double x2, double y2,
                         void* context);
// One segment into the context's shape; shorter than half a pixel it is widened to half a pixel
// about its middle (a point: half a pixel down), so that players still draw it.
QXErr DrawEffectLine(EffectDrawContext* context, const uint8_t* color, double width, double x1, double y1, double x2,
                     double y2);

}  // namespace pelagon
