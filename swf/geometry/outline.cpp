/*
 * Collects drawing commands in twips as segments grouped into paths and later plays them back as
 * shape records. The drawing calls start from mCurrent, append to mCurrentPath, move the pen and
 * grow mComputedBounds, which MoveTo creates. EmitRecords then walks the paths in order, in a
 * plain pass, a dashed pass or both. Line styles are borrowed pointers that are used again during
 * emission, so they have to outlive it.
 */
#include "swf/geometry/outline.h"

#include <algorithm>
#include <cmath>

#include "swf/geometry/cubic_to_quadratic.h"
#include "swf/model/line_style.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/shape_records.h"
#include "swf/tags/swf_exception.h"

void SwfOutline::GetBounds(double& xmin, double& ymin, double& xmax, double& ymax) const {
    // The override hides the computed box but does not stop it growing. Boxes are held in twips,
    // 20 to a pixel, so 200 comes back as 10.
    const SwfBounds* box = mBoundsOverride ? mBoundsOverride.get() : mComputedBounds.get();
    if (!box) {
        xmin = ymin = xmax = ymax = 0.0;
        return;
    }
    xmin = box->xmin / 20.0;
    ymin = box->ymin / 20.0;
    xmax = box->xmax / 20.0;
    ymax = box->ymax / 20.0;
}

void SwfOutline::SetBounds(double xmin, double ymin, double xmax, double ymax) {
    SwfGuardAlloc(this, [&] {
        mBoundsOverride =
            std::make_unique<SwfBounds>(xmin * 20.0, ymin * 20.0, xmax * 20.0, ymax * 20.0);
    });
}

void SwfOutline::SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    SetBounds(static_cast<double>(xmin), static_cast<double>(ymin), static_cast<double>(xmax),
              static_cast<double>(ymax));
}

void SwfOutline::ClosePath() {
    // If the pen is already at the start, LineTo adds no edge.
    LineTo(TruncateToInt32(mSubPathStart.x), TruncateToInt32(mSubPathStart.y));
}

void SwfOutline::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y,
                         double tolerance) {
    // All pieces are made before the first QuadTo, because QuadTo moves mCurrent, the cubic's
    // start point. Bad points or a bad tolerance therefore throw before the outline has changed.
    const std::vector<SwfQuadPiece> pieces = SwfGuardAlloc(this, [&] {
        return CubicToQuadratics(mCurrent, {c1x, c1y}, {c2x, c2y}, {x, y}, tolerance, this);
    });
    for (const SwfQuadPiece& piece : pieces) QuadTo(piece.cx, piece.cy, piece.x, piece.y);
}

void SwfOutline::QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    const SwfVector start = mCurrent;
    const SwfVector control(cx, cy);
    const SwfVector end(x, y);
    Append(SwfGuardAlloc(
        this, [&] { return std::make_unique<SwfCurveSegment>(this, start, end, control); }));
    mCurrent = end;
    ExtendBounds(x, y);
    ExtendByQuadraticExtent(start, control, end);
}

void SwfOutline::ReleaseAll() {
    mBoundsOverride.reset();
    mComputedBounds.reset();
    mCurrentPath = nullptr;
    mPaths.clear();
}

void SwfOutline::ReleasePaths() {
    // This points into mPaths and has to go with it; a segment added without NewPath then opens a
    // new, unstroked path.
    mCurrentPath = nullptr;
    mPaths.clear();
}

void SwfOutline::LineTo(int32_t x, int32_t y) {
    const SwfVector end(x, y);
    if (end == mCurrent) return;
    const SwfVector start = mCurrent;
    Append(SwfGuardAlloc(
        this, [&] { return std::make_unique<SwfStraightSegment>(this, start, end); }));
    mCurrent = end;
    ExtendBounds(x, y);
}

void SwfOutline::MoveTo(bool glyphStyle, int32_t x, int32_t y) {
    const SwfVector target(x, y);
    mSubPathStart = target;
    mCurrent = target;
    Append(SwfGuardAlloc(
        this, [&] { return std::make_unique<SwfDisplacement>(this, glyphStyle, target); }));
    if (mComputedBounds) {
        ExtendBounds(x, y);
    } else {
        // The first box is the point itself, so a drawing that starts at (100, 100) does not take
        // in the origin.
        SwfGuardAlloc(this, [&] { mComputedBounds = std::make_unique<SwfBounds>(x, y, x, y); });
    }
}

void SwfOutline::NewPath(SwfLineStyle* lineStyle) {
    SwfGuardAlloc(this, [&] {
        auto path = std::make_unique<SwfOutlinePath>();
        path->lineStyle = lineStyle;
        mPaths.push_back(std::move(path));
    });
    mCurrentPath = mPaths.back().get();
    // The style is asked now, so its dashes have to be set before this call for the path to bring
    // on the dashed pass.
    if (lineStyle && !lineStyle->IsSolid()) mHasDashedPath = true;
}

void SwfOutline::ExtendBounds(double x, double y) {
    if (!mComputedBounds) return;
    SwfBounds& b = *mComputedBounds;
    b.xmin = std::trunc(std::min(b.xmin, x));
    b.ymin = std::trunc(std::min(b.ymin, y));
    b.xmax = std::trunc(std::max(b.xmax, x));
    b.ymax = std::trunc(std::max(b.ymax, y));
}

void SwfOutline::ExtendByQuadraticExtent(const SwfVector& start, const SwfVector& control,
                                         const SwfVector& end) {
    // A curve bulges beyond its anchors toward its control point; players clip to the declared
    // bounds, so the box takes the curve's extreme on each axis (rounded outward).
    const auto extreme = [](double s, double c, double e, double& value) {
        const double denominator = s - 2.0 * c + e;
        if (denominator == 0.0) return false;
        // The derivative on this axis is zero here: s = 0, c = 15, e = 0 give t = -15 / -30 = 0.5
        // and a value of 7.5. Outside 0 to 1 the anchors already bound the curve.
        const double t = (s - c) / denominator;
        if (!(t > 0.0 && t < 1.0)) return false;
        const double u = 1.0 - t;
        value = u * u * s + 2.0 * u * t * c + t * t * e;
        return true;
    };
    double vx = 0.0;
    if (extreme(start.x, control.x, end.x, vx)) {
        // end.y is already in the box, so only x can grow; an extreme of 7.5 offers 7 to the low
        // side and 8 to the high side.
        ExtendBounds(std::floor(vx), end.y);
        ExtendBounds(std::ceil(vx), end.y);
    }
    double vy = 0.0;
    if (extreme(start.y, control.y, end.y, vy)) {
        ExtendBounds(end.x, std::floor(vy));
        ExtendBounds(end.x, std::ceil(vy));
    }
}

void SwfOutline::Offset(const SwfVector& delta) {
    for (auto& path : mPaths) {
        for (auto& segment : path->segments) segment->Offset(delta);
    }
}

SwfOutlinePath& SwfOutline::PathForSegment() {
    if (!mCurrentPath) NewPath(nullptr);
    return *mCurrentPath;
}

void SwfOutline::Append(std::unique_ptr<SwfSegment> segment) {
    SwfOutlinePath& path = PathForSegment();
    SwfGuardAlloc(this, [&] { path.segments.push_back(std::move(segment)); });
}

void SwfOutline::EmitRecords() {
    // Under a fill, dashed paths are also emitted here as plain unstroked edges, since the fill
    // needs an unbroken outline; their dashes follow in a style group of their own.
    if (mFilled || !mHasDashedPath) EmitPlainPass();
    if (!mHasDashedPath) return;
    BeginStyleGroup();
    EmitDashedPass();
}

void SwfOutline::EmitPlainPass() {
    // A path without a stroke must say so: a style-change record keeps its line style until
    // another one replaces it, so an unstroked path after a stroked one would be stroked too.
    bool lineSelected = false;
    for (const auto& path : mPaths) {
        if (path->lineStyle && path->lineStyle->IsSolid()) {
            path->lineStyle->AddToShape();
            lineSelected = true;
        } else if (lineSelected) {
            NewChangeRecord()->SetLineStyle(0);
            lineSelected = false;
        }
        for (const auto& segment : path->segments) segment->Emit();
    }
}

void SwfOutline::EmitDashedPass() {
    for (const auto& path : mPaths) {
        SwfLineStyle* style = path->lineStyle;
        if (!style || style->IsSolid()) continue;
        SwfDashPattern& pattern = style->DashPattern();
        pattern.RequireProgress(this);
        style->AddToShape();
        float dashCarry = 0.0f;
        float gapCarry = 0.0f;
        for (const auto& segment : path->segments) {
            segment->EmitDashed(&pattern, dashCarry, gapCarry);
            // A 10-twip dash with 4 twips of straight segment left hands 6 to the next segment, so
            // a corner does not restart the pattern.
            dashCarry = segment->GetDashCarry();
            gapCarry = segment->GetGapCarry();
        }
    }
}
