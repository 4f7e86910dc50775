// Design vectors: one 16.16 value per design axis of the font, handed to the engine as floats.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

namespace tl_client {

constexpr int32_t kMaxDesignAxes = 4;

struct DesignVector {
  float values[kMaxDesignAxes] = {};
  int32_t count = 0;
};

// The font's number of design axes (TLFontDictGetNumDesignAxesProc).
int32_t NumDesignAxes(MIVContainerHandle font);

// The font's axis count and that many values of fixed as floats. A font with more axes than
// the engine's vector holds is refused ("Bad font") rather than read past the caller's values.
DesignVector ReadDesignVector(MIVContainerHandle font, const int32_t* fixed);
DesignVector ConvertDesignVector(int32_t axes, const int32_t* fixed);

}  // namespace tl_client
