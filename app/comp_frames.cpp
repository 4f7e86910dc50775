/*
 * Turns a composition's rate and durations into frame counts through the host's own time
 * functions. The duration from FrameDuration is what the two counts expect as their second
 * argument.
 */
#include "app/comp_frames.h"

#include <cmath>

#include "platform/tessary/mod_z.h"

namespace tessary::app {
namespace {

int32_t Count(const Z_Time& duration, const Z_Time& frame_duration, int32_t mode) {
  int32_t count = 0;
  // A failed count reads as 0, the same as no frames.
  return Z_CountFrames(&duration, &frame_duration, mode, &count) == QX_ERR_NONE ? count : 0;
}

}  // namespace

std::optional<Z_Time> FrameDuration(const model::Composition& comp) {
  // The host takes the rate as 16.16 fixed point: 29.97 becomes 1964114.
  const double fixed = std::round(comp.frame_rate * 65536.0);
  // Written as a negation so that NaN is refused too.
  if (!(fixed >= 1) || fixed > INT32_MAX) return std::nullopt;
  Z_Time frame{0, 1};
  if (Z_FrameRate2Duration(static_cast<int32_t>(fixed), &frame) != QX_ERR_NONE || frame.scale == 0 || frame.value <= 0)
    return std::nullopt;
  return frame;
}

int32_t WorkAreaFrames(const model::Composition& comp, const Z_Time& frame_duration) {
  return Count(comp.work_duration, frame_duration, Z_Count_WHOLE);
}

int32_t CompositionFrames(const model::Composition& comp, const Z_Time& frame_duration) {
  return Count(comp.duration, frame_duration, Z_Count_UP);
}

}  // namespace tessary::app
