// Module HV: outline shapes.
#pragma once

#include "platform/tessary/gp_suites.h"

// *equal is 1 when the two mask outline values have the same closedness and the same vertices and
// tangents, exactly. *equal is left as it was on failure.
QX_API QXErr HV_ShapeCompare(QXGP_MaskOutlineValH a, QXGP_MaskOutlineValH b, uint8_t* equal);
