/*
 * Keeps a placement matrix and packs it into a bit record. The setters store either separate
 * scale, rotation and translation parts or one full matrix, and raise flags for the optional
 * fields; Effective turns that state into one matrix, from which Write takes its terms. Once a
 * full matrix is set it wins, so later calls to the partial setters still raise flags but no
 * longer change the terms. No setter lowers a flag again. Write works out the field widths anew
 * each time and stores them in the object.
 */
#include "swf/tags/tag_matrix.h"

#include <algorithm>

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"

TagMatrix::TagMatrix(const TagMatrix& o)
    : rotate_(o.rotate_),
      scale_(o.scale_),
      translate_(o.translate_),
      hasScale_(o.hasScale_),
      scaleWidth_(o.scaleWidth_),
      hasRotate_(o.hasRotate_),
      rotateWidth_(o.rotateWidth_),
      translateWidth_(o.translateWidth_),
      angle_(o.angle_),
      scaleX_(o.scaleX_),
      rotateSkew0_(o.rotateSkew0_),
      rotateSkew1_(o.rotateSkew1_),
      scaleY_(o.scaleY_),
      translateX_(o.translateX_),
      translateY_(o.translateY_) {
    // The full matrix is owned through a unique_ptr, so it is cloned; a source without one leaves
    // this pointer null, which keeps the parts in force.
    if (o.full_) {
        full_ = SwfGuardAlloc(this, [&] { return std::make_unique<SwfMatrix>(*o.full_); });
    }
}

TagMatrix& TagMatrix::operator=(const TagMatrix& o) {
    if (this != &o) {
        // The clone is made before any member changes, so a failed allocation leaves the target as
        // it was. Moving full_ out of the copy also drops an old full matrix when the source has
        // none.
        TagMatrix copy(o);
        full_ = std::move(copy.full_);
        rotate_ = copy.rotate_;
        scale_ = copy.scale_;
        translate_ = copy.translate_;
        hasScale_ = copy.hasScale_;
        scaleWidth_ = copy.scaleWidth_;
        hasRotate_ = copy.hasRotate_;
        rotateWidth_ = copy.rotateWidth_;
        translateWidth_ = copy.translateWidth_;
        angle_ = copy.angle_;
        scaleX_ = copy.scaleX_;
        rotateSkew0_ = copy.rotateSkew0_;
        rotateSkew1_ = copy.rotateSkew1_;
        scaleY_ = copy.scaleY_;
        translateX_ = copy.translateX_;
        translateY_ = copy.translateY_;
    }
    return *this;
}

void TagMatrix::SetScale(double sx, double sy) {
    scale_ = SwfMatrix::Scale(sx, sy);
    hasScale_ = 1;
}

// The integers are plain factors, not fixed-point values: 2 means twice the size.
void TagMatrix::SetScale(int32_t sx, int32_t sy) {
    SetScale(static_cast<double>(sx), static_cast<double>(sy));
}

// Multiplies into the scale already set, where SetScale replaces it: after SetScale(2, 3),
// ScaleBy(0.5, 2) leaves 1 and 6.
void TagMatrix::ScaleBy(double sx, double sy) {
    scale_ = SwfMatrix::Scale(scale_[0] * sx, scale_[4] * sy);
    hasScale_ = 1;
}

void TagMatrix::Rotate(double angle) {
    angle_ = angle;
    rotate_ = SwfMatrix::Rotation(angle);
    // Rotation changes the diagonal terms too, so the scale fields have to be written with it. At
    // a quarter turn the diagonal is 0, which an absent scale field could not express.
    hasScale_ = 1;
    hasRotate_ = 1;
}

void TagMatrix::SetTranslate(int32_t x, int32_t y) {
    translate_ = SwfMatrix::Translation(x, y);
    translateX_ = x;
    translateY_ = y;
    translateWidth_ = static_cast<uint8_t>(SignedWidthFor({x, y}));
}

void TagMatrix::SetMatrix(const float (&e)[9]) { SetMatrix(SwfMatrix(e)); }

void TagMatrix::SetMatrix(const SwfMatrix& matrix) {
    full_ = SwfGuardAlloc(this, [&] { return std::make_unique<SwfMatrix>(matrix); });
    // Elements 1 and 3 are the off-diagonal terms; if either is not 0, both pairs of terms are
    // written.
    if (matrix[1] != 0 || matrix[3] != 0) {
        hasRotate_ = 1;
    }
    if (matrix[0] != 1 || matrix[4] != 1 || hasRotate_) {
        hasScale_ = 1;
    }
}

SwfMatrix TagMatrix::Effective() const {
    if (full_) {
        return *full_;
    }
    // Translation comes last so that it is neither scaled nor rotated: a scale of 2 with a
    // translation of 100 still puts 100 into element 6.
    return scale_.Multiply(rotate_).Multiply(translate_);
}

void TagMatrix::Write(SwfBitWriter& writer) {
    const SwfMatrix e = Effective();
    writer.BeginBits();
    writer.PutBits(hasScale_, 1);
    if (hasScale_) {
        scaleX_ = ToFixed16_16(e[0]);
        scaleY_ = ToFixed16_16(e[4]);
        // Both terms share one stored width, so the wider one decides. As 16.16 values, 1.0 is
        // 65536 and needs 18 bits with its sign while 0.5 needs 17, so both go out in 18.
        scaleWidth_ = std::max(scaleX_.Width(), scaleY_.Width());
        scaleX_.SetWidth(scaleWidth_);
        scaleY_.SetWidth(scaleWidth_);
        writer.PutFieldBits(scaleWidth_, 5, this);
        scaleX_.Write(writer);
        scaleY_.Write(writer);
    }
    writer.PutBits(hasRotate_, 1);
    if (hasRotate_) {
        rotateSkew0_ = ToFixed16_16(e[1]);
        rotateSkew1_ = ToFixed16_16(e[3]);
        rotateWidth_ = std::max(rotateSkew0_.Width(), rotateSkew1_.Width());
        rotateSkew0_.SetWidth(rotateWidth_);
        rotateSkew1_.SetWidth(rotateWidth_);
        writer.PutFieldBits(rotateWidth_, 5, this);
        rotateSkew0_.Write(writer);
        rotateSkew1_.Write(writer);
    }
    translateX_ = RoundHalfAway(e[6]);
    translateY_ = RoundHalfAway(e[7]);
    const uint32_t width = SignedWidthFor({translateX_, translateY_});
    // The test has to come before the narrowing cast and the 5-bit width field, which holds at
    // most 31.
    if (width > 31) {
        ThrowSwfOverflow("A translation does not fit the MATRIX record.", this);
    }
    translateWidth_ = static_cast<uint8_t>(width);
    writer.PutFieldBits(translateWidth_, 5, this);
    writer.PutSignedFieldBits(translateX_, translateWidth_, this);
    writer.PutSignedFieldBits(translateY_, translateWidth_, this);
    writer.FlushBits();
}
