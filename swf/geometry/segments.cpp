/*
 * Turns outline steps, held as points in doubles, into shape records with whole-number
 * coordinates. Every record is made through the owning outline's factories or the edge emitters
 * called with that outline, so the order of Emit calls is the drawing order. Moves carry absolute
 * positions, while edges and curves carry deltas and so depend on the pen standing at their start
 * point.
 */
#include "swf/geometry/segments.h"

#include "swf/geometry/edge_records.h"
#include "swf/geometry/outline.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/shape_records.h"

void SwfSegment::EmitMove(const SwfVector& q) const {
    mOwner->NewChangeRecord()->SetMoveTo(TruncateToInt32(q.x), TruncateToInt32(q.y));
}

void SwfSegment::EmitStraightEdge(const SwfVector& a, const SwfVector& b) const {
    if (a == b) {
        mOwner->NewStraightEdgeRecord()->SetHorizontal(5);
        return;
    }
    const int64_t dx = TruncateDelta(b.x - a.x, mOwner);
    const int64_t dy = TruncateDelta(b.y - a.y, mOwner);
    SwfEdgeDirection direction = SwfEdgeDirection::kGeneral;
    // Direction is judged on the untruncated points: from (0, 0) to (0.4, 10) the deltas are 0 and
    // 10, yet the edge stays general.
    if (b.x == a.x) {
        direction = SwfEdgeDirection::kVertical;
    } else if (b.y == a.y) {
        direction = SwfEdgeDirection::kHorizontal;
    }
    EmitStraightEdgeRecords(*mOwner, dx, dy, direction);
}

void SwfDisplacement::Emit() {
    TagChangeRecord* record = Owner()->NewChangeRecord();
    const int32_t x = TruncateToInt32(mTarget.x);
    const int32_t y = TruncateToInt32(mTarget.y);
    if (mGlyphStyle) {
        record->SetMoveToSingleStyle(x, y);
    } else {
        record->SetMoveTo(x, y);
    }
}

void SwfStraightSegment::Offset(const SwfVector& delta) {
    mStart = mStart + delta;
    mEnd = mEnd + delta;
}

void SwfCurveSegment::Emit() {
    const SwfOutline* owner = Owner();
    // The second pair is measured from the control point, not from the start.
    EmitCurveRecords(*Owner(), TruncateDelta(mControl.x - mStart.x, owner),
                     TruncateDelta(mControl.y - mStart.y, owner),
                     TruncateDelta(mEnd.x - mControl.x, owner),
                     TruncateDelta(mEnd.y - mControl.y, owner));
}

void SwfCurveSegment::Offset(const SwfVector& delta) {
    mStart = mStart + delta;
    mEnd = mEnd + delta;
    mControl = mControl + delta;
}

SwfVector SwfCurveSegment::PointAt(float t) const {
    const double u = 1.0 - t;
    const SwfVector a = mStart * u + mControl * t;
    const SwfVector b = mControl * u + mEnd * t;
    return a * u + b * t;
}

void SwfCurveSegment::SplitAt(float t, SwfCurveSegment& first, SwfCurveSegment& rest) const {
    const SwfVector m = PointAt(t);
    // The constructor takes the end before the control point. On one axis, start 0, control 10,
    // end 20 and t = 0.5 give m = 10, a first part 0 to 10 with control 5, and a rest 10 to 20
    // with control 15.
    first = SwfCurveSegment(Owner(), mStart, m, mStart + (mControl - mStart) * t);
    rest = SwfCurveSegment(Owner(), m, mEnd, mControl + (mEnd - mControl) * t);
}
