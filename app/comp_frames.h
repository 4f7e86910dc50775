// The frames of a composition as the host counts them: the duration of one frame at its rate,
// the whole frames of its work area, the frames that start inside it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/tessary/model/project.h"

namespace tessary::app {

// Null for a frame rate the host cannot time.
std::optional<Z_Time> FrameDuration(const model::Composition& comp);
// Whole frames of the work area: what an export writes.
int32_t WorkAreaFrames(const model::Composition& comp, const Z_Time& frame_duration);
// Frames that start inside the composition: what `tessary render --frame N` can draw.
int32_t CompositionFrames(const model::Composition& comp, const Z_Time& frame_duration);

}  // namespace tessary::app
