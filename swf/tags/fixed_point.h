#pragma once
#include <cstdint>

#include "swf/tags/primitive.h"

// A 16.16 fixed-point matrix term with the signed width it is written in.
class SwfFixedPoint : public SwfPrimitive {
public:
    SwfFixedPoint() = default;
    SwfFixedPoint(int32_t value, uint8_t width) : value_(value), width_(width) {}

    int32_t Value() const { return value_; }
    uint8_t Width() const { return width_; }
    void SetWidth(uint8_t width) { width_ = width; }

    // Signed field of Width() bits; no alignment of its own (it lives inside a matrix).
    void Write(SwfBitWriter& writer) override;

private:
    int32_t value_ = 0;
    uint8_t width_ = 0;
};

// 16.16 of v: integer part and 1/65536 fraction truncated toward zero, negated for v < 0, with
// width BitsNeeded(magnitude) + 1. A term of 16384 or more in magnitude would need a width beyond
// the 5-bit width field of a matrix and raises SwfException (field overflow).
SwfFixedPoint ToFixed16_16(double v);
