// The sound worlds behind AUR_WorldH, and the exact sample-frame arithmetic of time spans.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_aur.h"

struct AUR_WorldOpaque {
  AUR_SoundFormat format{};
  std::vector<int16_t> samples;  // interleaved
  int32_t frames = 0;
  int locks = 0;
};

namespace tessary::sound {

host::LiveSet<AUR_WorldOpaque>& Worlds();

// floor(time x rate) in sample frames, exactly (time.scale must be non-zero).
int64_t FrameAtTime(const Z_Time& time, int32_t rate);

// The frames of [start, start + duration): floor(end x rate) - floor(start x rate); -1 when the
// span is bad (zero scale, negative duration) or the count does not fit 31 bits.
int64_t FramesOfSpan(const Z_Time& start, const Z_Time& duration, int32_t rate);

}  // namespace tessary::sound
