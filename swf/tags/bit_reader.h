#pragma once
#include <cstdint>

#include "swf/tags/byte_stream.h"

// Reading counterpart of SwfBitWriter, used by the tag reader.
class SwfBitReader {
public:
    explicit SwfBitReader(ISwfByteStream* stream) : stream_(stream) {}

    // The next byte, or 0 when the stream has none left; drops a partly read byte first.
    uint8_t GetU8();
    // Reads n bytes into buffer; returns n, or 0 when n < 1. Missing bytes read as 0.
    int32_t GetBytes(uint8_t* buffer, int32_t n);
    uint16_t GetU16();
    uint32_t GetU32();
    // Unsigned field of n bits (0..32), most significant bit first.
    uint32_t GetBits(uint32_t n);
    // The same field sign-extended from bit n - 1.
    int32_t GetSignedBits(uint32_t n);

    uint32_t ByteCount() const { return byteCount_; }
    // True once a read wanted a byte that the stream did not have (it read as 0).
    bool RanOut() const { return ranOut_; }
    bool HasByte() const { return stream_->HasByte(); }

private:
    uint8_t NextByte();

    ISwfByteStream* stream_;
    int32_t bitsLeft_ = 0;
    uint32_t current_ = 0;
    uint32_t byteCount_ = 0;
    bool ranOut_ = false;
};
