/*
 * A colour value whose hasAlpha flag, not its alpha value, decides whether the fourth byte is
 * written.
 */
#pragma once
#include <cstdint>

#include "swf/tags/primitive.h"

// RGB or RGBA colour record: three bytes, or four with alpha.
class SwfColor : public SwfPrimitive {
public:
    SwfColor() = default;
    SwfColor(uint8_t r, uint8_t g, uint8_t b) : red(r), green(g), blue(b) {}
    SwfColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : red(r), green(g), blue(b), alpha(a), hasAlpha(true) {}
    // With withAlpha false the alpha value is kept in the field but left out of the output.
    SwfColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool withAlpha)
        : red(r), green(g), blue(b), alpha(a), hasAlpha(withAlpha) {}

    void Write(SwfBitWriter& writer) override;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    bool hasAlpha = false;
};
