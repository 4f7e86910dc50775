#pragma once
#include <cstdint>

#include "swf/tags/primitive.h"

// The RECT record. Its maker passes the width in bits per coordinate; RectWidthFor gives the
// usual one (BitsNeeded of the largest magnitude + 1).
class SwfRect : public SwfPrimitive {
public:
    SwfRect() = default;
    SwfRect(uint32_t width, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax)
        : width_(width), xmin_(xmin), xmax_(xmax), ymin_(ymin), ymax_(ymax) {}

    // A width beyond 31 or a coordinate that does not fit the width raises SwfException
    // (field overflow).
    void Write(SwfBitWriter& writer) override;

    // Bytes the record takes: ceil((5 + 4 x width) / 8).
    uint32_t ByteSize() const { return ((4 * width_ + 5) >> 3) + 1; }

    uint32_t Width() const { return width_; }
    int32_t XMin() const { return xmin_; }
    int32_t XMax() const { return xmax_; }
    int32_t YMin() const { return ymin_; }
    int32_t YMax() const { return ymax_; }

private:
    uint32_t width_ = 0;
    int32_t xmin_ = 0;
    int32_t xmax_ = 0;
    int32_t ymin_ = 0;
    int32_t ymax_ = 0;
};

uint32_t RectWidthFor(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
