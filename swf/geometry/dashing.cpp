// Dashed emission of straight and curved segments: each segment draws the dashes that fall on
// it and hands the unfinished part of a dash or gap on to the next segment through its carries.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "swf/geometry/geometry_errors.h"
#include "swf/geometry/outline.h"
#include "swf/geometry/segments.h"
#include "swf/model/line_style.h"
#include "swf/tags/shape_records.h"

namespace {

// Dashes one segment may draw: more than a pattern of one twip draws along the diagonal of a frame
// 8192 pixels square. A segment that would need more (a very long one, or dashes far shorter
// than it) is refused before its records exhaust memory.
constexpr uint32_t kMaxDashesPerSegment = 1u << 18;

void CountDash(uint32_t& dashes, const void* segment) {
    if (++dashes > kMaxDashesPerSegment)
        ThrowInvalidGeometry("A dashed segment needs too many dashes.", segment);
}

float Length(const SwfVector& v) { return static_cast<float>(std::hypot(v.x, v.y)); }

struct FloatPoint {
    float x;
    float y;
    FloatPoint operator+(const FloatPoint& o) const { return {x + o.x, y + o.y}; }
    FloatPoint operator-(const FloatPoint& o) const { return {x - o.x, y - o.y}; }
    FloatPoint operator*(float f) const { return {x * f, y * f}; }
    float Length() const { return std::hypot(x, y); }
};

FloatPoint ToFloat(const SwfVector& v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
SwfVector ToDouble(const FloatPoint& p) { return {p.x, p.y}; }

}  // namespace

void SwfStraightSegment::EmitDashed(SwfDashPattern* pattern, float dashCarry, float gapCarry) {
    // Dash positions are worked out in single precision, like the lengths, so that dashes
    // that end on a segment's end point land on it exactly.
    const FloatPoint s = ToFloat(mStart);
    const FloatPoint e = ToFloat(mEnd);
    const FloatPoint d = e - s;
    const float length = d.Length();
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
    FloatPoint p = s;
    if (gapCarry != 0.0f) p = s + d * (gapCarry / length);

    float c = dashCarry;
    float overshoot = 0.0f;
    float gapOut = 0.0f;
    uint32_t dashes = 0;
    for (;;) {
        CountDash(dashes, this);
        if (c == 0.0f) c = pattern->NextLength();
        FloatPoint q = p + d * (c / length);
        c = 0.0f;
        bool last = false;
        if ((q - s).Length() > length) {
            overshoot = (q - e).Length();
            q = e;
            last = true;
        }
        // Each dash is drawn from its far end back to where it began.
        EmitMove(ToDouble(q));
        EmitStraightEdge(ToDouble(q), ToDouble(p));
        if (!last) {
            const float g = pattern->NextLength();
            p = q + d * (g / length);
            if ((p - s).Length() > length) {
                gapOut = (p - e).Length();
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
    uint32_t dashes = 0;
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
        CountDash(dashes, this);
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
