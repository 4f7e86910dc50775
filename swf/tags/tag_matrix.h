#pragma once
#include <cstdint>
#include <memory>

#include "swf/geometry/matrix.h"
#include "swf/tags/fixed_point.h"
#include "swf/tags/primitive.h"

// A placement matrix (the MATRIX record). Either a full matrix, or scale, rotation and
// translation kept apart and combined as scale x rotate x translate when written.
class TagMatrix : public SwfPrimitive {
public:
    TagMatrix() = default;
    TagMatrix(const TagMatrix& other);
    TagMatrix& operator=(const TagMatrix& other);

    void SetScale(double sx, double sy);
    void SetScale(int32_t sx, int32_t sy);
    void ScaleBy(double sx, double sy);
    // Replaces any earlier rotation.
    void Rotate(double angle);
    void SetTranslate(int32_t x, int32_t y);
    // Nine floats, row-major, translation in twips; used instead of the partial matrices.
    void SetMatrix(const float (&elements)[9]);
    void SetMatrix(const SwfMatrix& matrix);
    // Skew is never written; accepted so that callers need not treat it apart.
    void SetSkew(double, double) {}

    // Values that do not fit the record (terms of 16384 or more, translations beyond
    // 2^30 - 1 twips) raise SwfException (field overflow).
    void Write(SwfBitWriter& writer) override;

    // The matrix that Write puts into the record.
    SwfMatrix Effective() const;
    bool HasScale() const { return hasScale_; }
    bool HasRotate() const { return hasRotate_; }
    double Angle() const { return angle_; }
    const SwfMatrix* FullMatrix() const { return full_.get(); }

private:
    std::unique_ptr<SwfMatrix> full_;
    SwfMatrix rotate_;
    SwfMatrix scale_;
    SwfMatrix translate_;
    uint8_t hasScale_ = 0;
    uint8_t scaleWidth_ = 0;
    uint8_t hasRotate_ = 0;
    uint8_t rotateWidth_ = 0;
    uint8_t translateWidth_ = 0;
    double angle_ = 0;
    SwfFixedPoint scaleX_;
    SwfFixedPoint rotateSkew0_;
    SwfFixedPoint rotateSkew1_;
    SwfFixedPoint scaleY_;
    int32_t translateX_ = 0;
    int32_t translateY_ = 0;
};
