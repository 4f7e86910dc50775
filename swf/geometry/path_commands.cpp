/*
 * Applies a transform to path commands and forwards the resulting points to SwfOutline. Absolute
 * commands run their points through Transform, while relative ones work from the outline's current
 * point, so their result depends on the commands applied before them. Each setter replaces the
 * earlier value rather than adding to it, and has to run before Apply to count.
 */
#include "swf/geometry/path_commands.h"

#include <cmath>

#include "swf/geometry/outline.h"
#include "swf/tags/number_formats.h"

void SwfPathCommand::ResetTransform() {
    mScale = SwfMatrix();
    mRotation = SwfMatrix();
    mTranslation = SwfMatrix();
    // Until this is cleared, a matrix from SetMatrix wins and the three separate parts are
    // ignored.
    mMatrixGiven = false;
}

void SwfPathCommand::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    mRotation = SwfMatrix(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void SwfPathCommand::Scale(float sx, float sy) {
    mScale = SwfMatrix(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 1.0f);
}

void SwfPathCommand::Translate(float tx, float ty) {
    mTranslation = SwfMatrix(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, tx, ty, 1.0f);
}

void SwfPathCommand::SetMatrix(const SwfMatrix& matrix) {
    mCombined = matrix;
    mMatrixGiven = true;
}

SwfVector SwfPathCommand::Transform(double x, double y) {
    // The order is fixed whatever order the setters ran in: scale 2, a quarter turn and a move by
    // (10, 0) take (3, 0) to (6, 0), (0, 6), then (10, 6).
    if (!mMatrixGiven) mCombined = mScale.Multiply(mRotation).Multiply(mTranslation);
    const SwfMatrix& m = mCombined;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float tx = fx * m[0] + fy * m[3] + m[6];
    const float ty = fx * m[1] + fy * m[4] + m[7];
    return {tx, ty};
}

void SwfAbsolutePathCommand::ResetTransform() {
    SwfPathCommand::ResetTransform();
    mRecordedSx = 1.0f;
    mRecordedSy = 1.0f;
    mRecordedAngle = 0.0f;
    mRecordedTx = 0.0f;
    mRecordedTy = 0.0f;
}

void SwfAbsolutePathCommand::Rotate(float angle) {
    SwfPathCommand::Rotate(angle);
    mRecordedAngle = angle;
}

void SwfAbsolutePathCommand::Scale(float sx, float sy) {
    SwfPathCommand::Scale(sx, sy);
    mRecordedSx = sx;
    mRecordedSy = sy;
}

void SwfAbsolutePathCommand::Translate(float tx, float ty) {
    SwfPathCommand::Translate(tx, ty);
    mRecordedTx = tx;
    mRecordedTy = ty;
}

void SwfMoveTo::Apply(SwfOutline* outline, bool glyphStyle) {
    const SwfVector p = Transform(mX, mY);
    outline->MoveTo(glyphStyle, RoundHalfAway(p.x), RoundHalfAway(p.y));
}

void SwfLineTo::Apply(SwfOutline* outline, bool) {
    const SwfVector p = Transform(mX, mY);
    outline->LineTo(RoundHalfAway(p.x), RoundHalfAway(p.y));
}

void SwfQuadraticCurveTo::Apply(SwfOutline* outline, bool) {
    const SwfVector c = Transform(mCx, mCy);
    const SwfVector p = Transform(mX, mY);
    // Curve points are cut toward zero where SwfLineTo rounds: 2.9 becomes 2 here and 3 there.
    outline->QuadTo(TruncateToInt32(c.x), TruncateToInt32(c.y), TruncateToInt32(p.x),
                    TruncateToInt32(p.y));
}

void SwfCubicCurveTo::Apply(SwfOutline* outline, bool) {
    const SwfVector c1 = Transform(mC1x, mC1y);
    const SwfVector c2 = Transform(mC2x, mC2y);
    const SwfVector p = Transform(mX, mY);
    // Points go on unrounded, since CubicTo rounds each piece itself; the tolerance is not scaled,
    // so it holds in transformed twips.
    outline->CubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y, mTolerance);
}

void SwfRelativePathCommand::ResetTransform() {
    mSx = 1.0f;
    mSy = 1.0f;
    mTx = 0.0f;
    mTy = 0.0f;
}

void SwfRelativePathCommand::Scale(float sx, float sy) {
    mSx = sx;
    mSy = sy;
}

void SwfRelativePathCommand::Translate(float tx, float ty) {
    mTx = tx;
    mTy = ty;
}

void SwfRLineTo::Apply(SwfOutline* outline, bool) {
    const SwfVector& at = outline->CurrentPoint();
    // Both arguments are computed before LineTo changes the point that "at" refers to.
    outline->LineTo(RoundHalfAway(at.x + mDx * static_cast<double>(mSx)),
                    RoundHalfAway(at.y + mDy * static_cast<double>(mSy)));
}

void SwfRQuadraticCurveTo::Apply(SwfOutline* outline, bool) {
    const SwfVector& at = outline->CurrentPoint();
    const float cx = static_cast<float>(at.x) + static_cast<float>(mDcx) * mSx;
    const float cy = static_cast<float>(at.y) + static_cast<float>(mDcy) * mSy;
    // The anchor delta counts from the control point, not the pen: from 100, deltas of 10 and 20
    // at scale 1 give 110 and 130.
    const float x = cx + static_cast<float>(mDx) * mSx;
    const float y = cy + static_cast<float>(mDy) * mSy;
    outline->QuadTo(TruncateToInt32(cx), TruncateToInt32(cy), TruncateToInt32(x),
                    TruncateToInt32(y));
}

// No transform is needed, as the outline holds the sub-path start already transformed.
void SwfClosePath::Apply(SwfOutline* outline, bool) { outline->ClosePath(); }
