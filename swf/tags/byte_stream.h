#pragma once
#include <cstdint>

// Output byte stream supplied by the caller of the SWF layer. A failed write is reported by
// throwing; what is thrown is the stream's own affair. The SWF layer never deletes the stream.
class OSwfByteStream {
public:
    virtual ~OSwfByteStream() = default;
    // Current position: the number of bytes written so far.
    virtual uint32_t Tell() = 0;
    // Moves to `position` and writes the low 8 bits of `value` there; the position stays just
    // after that byte.
    virtual void WriteByteAt(uint32_t value, uint32_t position) = 0;
    // Writes the low 8 bits of `value` at the current position and advances by one.
    virtual void PutByte(uint32_t value) = 0;
};

// Input counterpart, used only by the tag reader.
class ISwfByteStream {
public:
    virtual ~ISwfByteStream() = default;
    virtual uint8_t GetByte() = 0;
    virtual bool HasByte() = 0;
};
