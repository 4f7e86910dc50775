// Dashed emission of straight and curved segments: each segment draws the dashes that fall on
// it and hands the unfinished part of a dash or gap on to the next segment through its carries.
#include <algorithm>
#include <cmath>

#include "swf/geometry/outline.h"
#include "swf/geometry/segments.h"
#include "swf/model/line_style.h"
#include "swf/tags/shape_records.h"

namespace {

float Length(const SwfVector& v) { return static_cast<float>(std::hypot(v.x, v.y)); }

}  // namespace

void SwfStraightSegment::EmitDashed(SwfDashPattern* pattern, float dashCarry, float gapCarry) {
    const SwfVector s = mStart;
    const SwfVector e = mEnd;
    const SwfVector d = e - s;
    const float length = Length(d);
    if (!(length > 0.0f)) {
        // Nothing to draw on; the pattern's state passes through untouched.
        SetDashCarry(dashCarry);
        SetGapCarry(gapCarry);
        return;
    }
    if (gapCarry > length) {
        SetDashCarry(dashCarry);
        SetGapCarry(gapCarry - length);
        return;
    }
    SwfVector p = s;
    if (gapCarry != 0.0f) p = s + d * static_cast<double>(gapCarry / length);

    float c = dashCarry;
    float overshoot = 0.0f;
    float gapOut = 0.0f;
    for (;;) {
        if (c == 0.0f) c = pattern->NextLength();
        SwfVector q = p + d * static_cast<double>(c / length);
        c = 0.0f;
        bool last = false;
        if (Length(q - s) > length) {
            overshoot = Length(q - e);
            q = e;
            last = true;
        }
        // Each dash is drawn from its far end back to where it began.
        EmitMove(q);
        EmitStraightEdge(q, p);
        if (!last) {
            const float g = pattern->NextLength();
            p = q + d * static_cast<double>(g / length);
            if (Length(p - s) > length) {
                gapOut = Length(p - e);
                break;
            }
        }
        if (last) break;
    }
    SetDashCarry(overshoot);
    SetGapCarry(gapOut);
}

float SwfCurveSegment::FindDashEnd(float d) const {
    const auto chord = [this](float t) { return Length(PointAt(t) - mStart); };
    float t = 1.0f;
    for (;;) {
        if (chord(t) <= d) break;
        t = t * 0.5f;
        if (t <= 0.005f) break;
    }
    if (t >= 1.0f) return t;
    const float limit = d + 0.0025f;
    for (;;) {
        const float next = t + 0.005f;
        if (chord(next) > limit) return t;
        t = next;
        if (t >= 1.0f) return t;
    }
}

void SwfCurveSegment::EmitDashed(SwfDashPattern* pattern, float dashCarry, float gapCarry) {
    // Each step consumes the front of the curve and continues with the rest, so the walk is a
    // loop over the remaining part rather than a recursion as deep as the number of dashes.
    SwfCurveSegment current = *this;
    SwfCurveSegment first(Owner(), {}, {}, {});
    SwfCurveSegment rest(Owner(), {}, {}, {});
    float a = dashCarry;
    float g = gapCarry;
    float dashOut = 0.0f;
    float gapOut = 0.0f;
    for (;;) {
        const float length = Length(current.mEnd - current.mStart);
        if (!(length > 0.0f)) {
            dashOut = a;
            gapOut = g;
            break;
        }
        if (g != 0.0f) {
            if (g > length) {
                dashOut = a;
                gapOut = g - length;
                break;
            }
            current.SplitAt(current.FindDashEnd(g), first, rest);
            EmitMove(first.mEnd);
            current = rest;
            a = 0.0f;
            g = 0.0f;
            continue;
        }
        if (a != 0.0f) {
            const float used = std::min(a, length);
            current.SplitAt(current.FindDashEnd(used), first, rest);
            first.Emit();
            const float left = a - used;
            current = rest;
            if (left != 0.0f) {
                a = left;
                g = 0.0f;
            } else {
                a = 0.0f;
                g = pattern->NextLength();
            }
            continue;
        }
        float c = pattern->NextLength();
        float carried = 0.0f;
        if (c > length) {
            carried = c - length;
            c = length;
        }
        if (c == 0.0f) {
            // A dot at the pen position.
            Owner()->NewStraightEdgeRecord()->SetHorizontal(5);
            g = pattern->NextLength();
            continue;
        }
        current.SplitAt(current.FindDashEnd(c), first, rest);
        first.Emit();
        if (carried != 0.0f) {
            dashOut = carried;
            gapOut = 0.0f;
            break;
        }
        current = rest;
        g = pattern->NextLength();
    }
    SetDashCarry(dashOut);
    SetGapCarry(gapOut);
}
