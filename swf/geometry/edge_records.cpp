#include "swf/geometry/edge_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "swf/geometry/geometry_errors.h"
#include "swf/geometry/outline.h"
#include "swf/tags/shape_records.h"

namespace {

int64_t Magnitude64(int64_t v) { return v < 0 ? -v : v; }

// Rounds half away from zero on exact quarters and halves of whole twips.
int64_t DivideRounded(int64_t value, int64_t divisor) {
    const int64_t q = Magnitude64(value) / divisor;
    const int64_t r = Magnitude64(value) % divisor;
    const int64_t m = (2 * r >= divisor) ? q + 1 : q;
    return value < 0 ? -m : m;
}

void EmitOneStraight(SwfOutline& outline, int64_t dx, int64_t dy, SwfEdgeDirection direction) {
    TagStraightLineRecord* record = outline.NewStraightEdgeRecord();
    switch (direction) {
        case SwfEdgeDirection::kHorizontal:
            record->SetHorizontal(static_cast<int32_t>(dx));
            break;
        case SwfEdgeDirection::kVertical:
            record->SetVertical(static_cast<int32_t>(dy));
            break;
        case SwfEdgeDirection::kGeneral:
            record->SetLine(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
            break;
    }
}

}  // namespace

int64_t TruncateDelta(double v, const void* object) {
    // 2^34 twips is far beyond any movie; the bound keeps the piece arithmetic within 64 bits.
    constexpr double kLimit = 17179869184.0;
    if (!std::isfinite(v) || std::fabs(v) > kLimit) {
        ThrowInvalidGeometry("An edge is too long or not a finite number.", object);
    }
    return static_cast<int64_t>(std::trunc(v));
}

void EmitStraightEdgeRecords(SwfOutline& outline, int64_t dx, int64_t dy,
                             SwfEdgeDirection direction) {
    const int64_t widest = std::max(Magnitude64(dx), Magnitude64(dy));
    if (widest <= kMaxEdgeDelta) {
        EmitOneStraight(outline, dx, dy, direction);
        return;
    }
    // Pieces differ by at most one twip and sum exactly to the edge, so the pen ends where a
    // single record would have left it.
    const int64_t pieces = (widest + kMaxEdgeDelta - 1) / kMaxEdgeDelta;
    int64_t doneX = 0;
    int64_t doneY = 0;
    for (int64_t i = 1; i <= pieces; ++i) {
        const int64_t x = dx * i / pieces;
        const int64_t y = dy * i / pieces;
        EmitOneStraight(outline, x - doneX, y - doneY, direction);
        doneX = x;
        doneY = y;
    }
}

void EmitCurveRecords(SwfOutline& outline, int64_t controlDx, int64_t controlDy,
                      int64_t anchorDx, int64_t anchorDy) {
    const int64_t widest = std::max(std::max(Magnitude64(controlDx), Magnitude64(controlDy)),
                                    std::max(Magnitude64(anchorDx), Magnitude64(anchorDy)));
    if (widest <= kMaxEdgeDelta) {
        outline.NewCurveRecord()->SetCurve(
            static_cast<int32_t>(controlDx), static_cast<int32_t>(controlDy),
            static_cast<int32_t>(anchorDx), static_cast<int32_t>(anchorDy));
        return;
    }
    // De Casteljau at t = 0.5 relative to the start S = (0, 0), control C and end E, in whole
    // twips: halves of the control legs and the quarter point M = (S + 2C + E) / 4.
    const int64_t cx = controlDx;
    const int64_t cy = controlDy;
    const int64_t ex = controlDx + anchorDx;
    const int64_t ey = controlDy + anchorDy;
    const int64_t c1x = DivideRounded(cx, 2);
    const int64_t c1y = DivideRounded(cy, 2);
    const int64_t mx = DivideRounded(2 * cx + ex, 4);
    const int64_t my = DivideRounded(2 * cy + ey, 4);
    const int64_t c2x = DivideRounded(cx + ex, 2);
    const int64_t c2y = DivideRounded(cy + ey, 2);
    EmitCurveRecords(outline, c1x, c1y, mx - c1x, my - c1y);
    EmitCurveRecords(outline, c2x - mx, c2y - my, ex - c2x, ey - c2y);
}
