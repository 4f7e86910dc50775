/*
 * Keeps a box as four doubles and gives its midpoint; the constructor stores the corners as
 * passed, without sorting them.
 */
#pragma once

#include "swf/geometry/vector.h"

// An axis-aligned box of an outline.
struct SwfBounds {
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;

    SwfBounds() = default;
    SwfBounds(double x0, double y0, double x1, double y1) : xmin(x0), ymin(y0), xmax(x1), ymax(y1) {}

    SwfVector Centre() const { return {(xmin + xmax) * 0.5, (ymin + ymax) * 0.5}; }
};
