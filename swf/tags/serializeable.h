#pragma once

class SwfBitWriter;
class SwfBitReader;

// Root of every tag and record. Nothing is read back: the reading side skips tag bodies whole.
class SwfSerializeable {
public:
    virtual ~SwfSerializeable() = default;
    virtual void Read(SwfBitReader&) {}
    virtual void Write(SwfBitWriter& writer) = 0;
};
