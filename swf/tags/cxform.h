#pragma once
#include <cstdint>

#include "swf/tags/primitive.h"

// Colour transform of a placed object: CXFORMWITHALPHA with alpha, CXFORM without. Multiply
// terms are 8.8 fixed (256 = 1.0).
class SwfCXForm : public SwfPrimitive {
public:
    SwfCXForm();

    void SetMultiply(int16_t red, int16_t green, int16_t blue, int16_t alpha);
    void SetAdd(int16_t red, int16_t green, int16_t blue, int16_t alpha);

    // Terms beyond -16383..16383 need more than the 4-bit width field holds and raise
    // SwfException (field overflow).
    void Write(SwfBitWriter& writer) override;

    bool HasMultiply() const { return hasMultiply_; }
    bool HasAdd() const { return hasAdd_; }
    bool HasAlpha() const { return hasAlpha_; }
    uint8_t Width() const { return width_; }
    void SetHasAlpha(bool hasAlpha) { hasAlpha_ = hasAlpha; }
    const int16_t* MultiplyTerms() const { return multiply_; }
    const int16_t* AddTerms() const { return add_; }

private:
    void UpdateWidth();

    bool hasMultiply_ = false;
    bool hasAdd_ = false;
    bool hasAlpha_ = false;
    uint8_t width_ = 0;
    int16_t multiply_[4] = {256, 256, 256, 256};
    int16_t add_[4] = {0, 0, 0, 0};
};
