#pragma once

class SwfBitWriter;
class SwfBitReader;

// Root of the small bit-packed records (colours, transforms, matrices, rectangles, strings).
class SwfPrimitive {
public:
    virtual ~SwfPrimitive() = default;
    // No primitive is ever read back; the reading side skips tag bodies whole.
    virtual void Read(SwfBitReader&) {}
    virtual void Write(SwfBitWriter& writer) = 0;
};
