/*
 * Collects what should happen at one depth and writes it as a flag byte, the depth and the
 * optional parts the flags announce. Setters store a part and raise its flag together, while the
 * matrix and colour transform are created on first use. Character, move and clip depth have no
 * setter, so the caller must set both field and flag.
 */
#include "swf/tags/place_object_tag.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"

PlaceObjectTag::PlaceObjectTag() : SwfControlTag(TagNameForCode(26), 26) {}

PlaceObjectTag::PlaceObjectTag(const PlaceObjectTag& o)
    : SwfControlTag(o),
      flags(o.flags),
      depth(o.depth),
      characterId(o.characterId),
      clipDepth(o.clipDepth),
      ratio_(o.ratio_),
      name_(o.name_) {
    // The matrix and colour transform are cloned, so editing the copy leaves the source tag alone.
    // Absent parts stay absent, in step with the copied flags.
    SwfGuardAlloc(this, [&] {
        if (o.matrix_) {
            matrix_ = std::make_unique<TagMatrix>(*o.matrix_);
        }
        if (o.cxform_) {
            cxform_ = std::make_unique<SwfCXForm>(*o.cxform_);
        }
    });
}

// Matrix setters other than SetMatrix come through here, so they build on one matrix and the order
// of calls can matter. Even a call with neutral values, such as a zero angle, creates the matrix
// and raises the flag.
TagMatrix& PlaceObjectTag::EnsureMatrix() {
    if (!matrix_) {
        matrix_ = SwfGuardAlloc(this, [] { return std::make_unique<TagMatrix>(); });
    }
    flags |= kHasMatrix;
    return *matrix_;
}

SwfCXForm& PlaceObjectTag::EnsureColorTransform() {
    if (!cxform_) {
        cxform_ = SwfGuardAlloc(this, [] { return std::make_unique<SwfCXForm>(); });
    }
    flags |= kHasColorTransform;
    return *cxform_;
}

void PlaceObjectTag::SetColorMultiply(int16_t red, int16_t green, int16_t blue, int16_t alpha) {
    // Multiply and add terms share one transform, so setting one after the other keeps both.
    EnsureColorTransform().SetMultiply(red, green, blue, alpha);
}

void PlaceObjectTag::SetColorAdd(int16_t red, int16_t green, int16_t blue, int16_t alpha) {
    EnsureColorTransform().SetAdd(red, green, blue, alpha);
}

void PlaceObjectTag::SetName(const std::string& name) {
    name_.Set(name);
    flags |= kHasName;
}

void PlaceObjectTag::SetRatio(uint16_t ratio) {
    if (ratio == 0) {
        return;
    }
    ratio_ = ratio;
    flags |= kHasRatio;
}

void PlaceObjectTag::SetTranslate(float x, float y) {
    TagMatrix& m = EnsureMatrix();
    if (x == 0 && y == 0) {
        return;
    }
    // Both conversions finish before SetTranslate is entered, so an overflow in either one leaves
    // the stored translation unchanged. The matrix flag is already raised by then.
    m.SetTranslate(TruncateToInt32(static_cast<double>(x) * 20.0), TruncateToInt32(static_cast<double>(y) * 20.0));
}

void PlaceObjectTag::Rotate(double angle) {
    TagMatrix& m = EnsureMatrix();
    if (angle != 0) {
        m.Rotate(angle);
    }
}

void PlaceObjectTag::SetScale(double sx, double sy) {
    TagMatrix& m = EnsureMatrix();
    if (sx != 1.0 || sy != 1.0) {
        m.SetScale(sx, sy);
    }
}

void PlaceObjectTag::SetSkew(double a, double b) { EnsureMatrix().SetSkew(a, b); }

void PlaceObjectTag::SetMatrix(const SwfMatrix& matrix) {
    // A fresh matrix is used so that nothing from earlier rotate, scale or skew calls survives.
    // Pointers obtained from Matrix() before this call become invalid.
    matrix_ = SwfGuardAlloc(this, [] { return std::make_unique<TagMatrix>(); });
    flags |= kHasMatrix;
    matrix_->SetMatrix(matrix);
}

// The parts follow in a fixed order that a reader derives from the flag byte alone, so the blocks
// below must not be rearranged.
void PlaceObjectTag::Write(SwfBitWriter& writer) {
    writer.PutU8(flags);
    writer.PutU16(depth);
    if (flags & kHasCharacter) {
        writer.PutU16(characterId);
    }
    // A flag set directly without its data still gets a record, so that the flags never announce
    // a part the body lacks: the identity matrix or the identity colour transform.
    if (flags & kHasMatrix) {
        if (matrix_) {
            matrix_->Write(writer);
        } else {
            TagMatrix().Write(writer);
        }
    }
    if (flags & kHasColorTransform) {
        if (cxform_) {
            cxform_->Write(writer);
        } else {
            SwfCXForm().Write(writer);
        }
    }
    if (flags & kHasRatio) {
        writer.PutU16(ratio_);
    }
    if (flags & kHasName) {
        name_.Write(writer);
    }
    if (flags & kHasClipDepth) {
        writer.PutU16(clipDepth);
    }
}
