// Font-instance procs the classic calls share; each throws the engine's error.
#pragma once

#include <cstdint>

#include "fonts/classic/tl_object_ref.h"

namespace tl_classic {

// A new instance of font (one reference for the caller) with the three words 0, 15, 0 and a
// last 0 that every classic call passes.
MIVContainerHandle NewInstance(const TLFontDictRef& font, const float* matrix, int32_t vertical,
                               MIVContainerHandle encoding, const float* design,
                               int32_t axisCount);
// 0 horizontal, 1 vertical.
int32_t WritingDirection(MIVContainerHandle instance);
// The advance of glyph along the writing direction (GetWidth's first float).
float GlyphAdvance(MIVContainerHandle instance, uint32_t glyph, uint8_t modeFlag,
                   TLWord modeValue);

// An engine offset in 16.16 as positioning rounds it: floor(float(v * 65536) + 0.5), an
// overflow becoming 0x7fffffff or -0x7fffffff by v's sign.
int32_t FixedOffsetFromFloat(float v);
// 16.16 rounded half away from zero, saturated.
int32_t FixedRoundAwayFromFloat(float v);

}  // namespace tl_classic
