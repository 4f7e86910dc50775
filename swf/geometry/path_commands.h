#pragma once
#include <cstdint>

#include "swf/geometry/matrix.h"
#include "swf/geometry/vector.h"

class SwfOutline;

// One recorded drawing step of a glyph outline, replayed into any outline with its own
// transform. Absolute commands transform their points by scale x rotation x translation, or by
// a matrix given whole; relative commands only scale their offsets.
class SwfPathCommand {
 public:
    SwfPathCommand() = default;
    virtual ~SwfPathCommand() = default;

    virtual void Apply(SwfOutline* outline, bool glyphStyle) = 0;
    virtual void ResetTransform();
    virtual void Rotate(float angle);
    virtual void Scale(float sx, float sy);
    virtual void Translate(float tx, float ty);
    virtual void SetMatrix(const SwfMatrix& matrix);

    bool MatrixGiven() const { return mMatrixGiven; }
    const SwfMatrix& RotationMatrix() const { return mRotation; }
    const SwfMatrix& CombinedMatrix() const { return mCombined; }

 protected:
    // The point through the command's transform (elements kept as floats).
    SwfVector Transform(double x, double y);

    SwfMatrix mScale;
    SwfMatrix mRotation;
    SwfMatrix mTranslation;
    SwfMatrix mCombined;
    bool mMatrixGiven = false;
};

// Shared by the absolute kinds: the transform's factors are recorded beside the matrices.
class SwfAbsolutePathCommand : public SwfPathCommand {
 public:
    void ResetTransform() override;
    void Rotate(float angle) override;
    void Scale(float sx, float sy) override;
    void Translate(float tx, float ty) override;

    float mRecordedSx = 1.0f;
    float mRecordedSy = 1.0f;
    float mRecordedAngle = 0.0f;
    float mRecordedTx = 0.0f;
    float mRecordedTy = 0.0f;
};

class SwfMoveTo : public SwfAbsolutePathCommand {
 public:
    SwfMoveTo(int32_t x, int32_t y) : mX(x), mY(y) {}
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    int32_t mX;
    int32_t mY;
};

class SwfLineTo : public SwfAbsolutePathCommand {
 public:
    SwfLineTo(int32_t x, int32_t y) : mX(x), mY(y) {}
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    int32_t mX;
    int32_t mY;
};

class SwfQuadraticCurveTo : public SwfAbsolutePathCommand {
 public:
    SwfQuadraticCurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
        : mCx(static_cast<float>(cx)),
          mCy(static_cast<float>(cy)),
          mX(static_cast<float>(x)),
          mY(static_cast<float>(y)) {}
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    float mCx, mCy, mX, mY;
};

class SwfCubicCurveTo : public SwfAbsolutePathCommand {
 public:
    SwfCubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y,
                    double tolerance)
        : mC1x(c1x), mC1y(c1y), mC2x(c2x), mC2y(c2y), mX(x), mY(y), mTolerance(tolerance) {}
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    double mC1x, mC1y, mC2x, mC2y, mX, mY, mTolerance;
};

// Relative kinds scale their offsets and ignore rotation, translation and a given matrix.
class SwfRelativePathCommand : public SwfPathCommand {
 public:
    void ResetTransform() override;
    void Rotate(float) override {}
    void Scale(float sx, float sy) override;
    void Translate(float tx, float ty) override;

    float mSx = 1.0f;
    float mSy = 1.0f;
    float mTx = 0.0f;
    float mTy = 0.0f;
};

class SwfRLineTo : public SwfRelativePathCommand {
 public:
    SwfRLineTo(int32_t dx, int32_t dy) : mDx(dx), mDy(dy) {}
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    int32_t mDx;
    int32_t mDy;
};

class SwfRQuadraticCurveTo : public SwfRelativePathCommand {
 public:
    SwfRQuadraticCurveTo(int32_t dcx, int32_t dcy, int32_t dx, int32_t dy)
        : mDcx(dcx), mDcy(dcy), mDx(dx), mDy(dy) {}
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    int32_t mDcx, mDcy, mDx, mDy;
};

class SwfClosePath : public SwfPathCommand {
 public:
    void Apply(SwfOutline* outline, bool glyphStyle) override;
    void ResetTransform() override {}
    void Rotate(float) override {}
    void Scale(float, float) override {}
    void Translate(float, float) override {}
};
