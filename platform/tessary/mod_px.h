// Module PX: bitmap worlds of the host (32-bit pixels, rows of row_bytes).
#pragma once

#include "platform/tessary/mod_orb_render.h"

// A new world of the rectangle's size (left, top, right, bottom), its pixels zeroed. flags and
// the reserved words are kept for the host; depth must be 32.
QX_API QXErr PX_NewWorld(int32_t flags, int32_t kind, const int32_t rect[4], int32_t depth,
                         int32_t reserved1, int32_t reserved2, PX_World** world);
// Accepts null.
QX_API QXErr PX_DisposeWorld(PX_World* world);
