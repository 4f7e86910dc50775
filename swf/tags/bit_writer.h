#pragma once
#include <cstdint>

#include "swf/tags/byte_stream.h"

// Writes bytes, little-endian integers and most-significant-bit-first bit fields onto an
// OSwfByteStream. Without a stream it only counts, which is how sizes are learnt before writing.
class SwfBitWriter {
public:
    explicit SwfBitWriter(OSwfByteStream* stream = nullptr) : stream_(stream) {}

    void PutU8(uint32_t value);
    void PutBytes(const uint8_t* data, int64_t n);
    void PutU16(uint32_t value);
    void PutU32(uint32_t value);

    // Starts a bit-field record; pending bits are dropped, so call it only when none are pending.
    void BeginBits();
    // Unsigned field of n bits (0..32). Only the low n bits of value are written.
    void PutBits(uint32_t value, uint32_t n);
    // Two's-complement field of n bits: the value is masked to its low n bits.
    void PutSignedBits(int32_t value, uint32_t n);
    // Puts the pending byte, if any, padded with 0 bits.
    void FlushBits();

    // Checked forms for record fields: a value that does not fit n bits raises SwfException
    // (field overflow) carrying `owner`, before anything is written.
    void PutFieldBits(uint32_t value, uint32_t n, const void* owner);
    void PutSignedFieldBits(int32_t value, uint32_t n, const void* owner);

    uint32_t ByteCount() const { return byteCount_; }
    bool IsCounting() const { return stream_ == nullptr; }
    OSwfByteStream* Stream() const { return stream_; }

private:
    void PutPending();

    OSwfByteStream* stream_;
    int32_t bitsUsed_ = 0;
    uint32_t pending_ = 0;
    uint32_t byteCount_ = 0;
};

// True when value fits an unsigned / two's-complement field of n bits (n up to 32).
bool FitsUnsigned(uint32_t value, uint32_t n);
bool FitsSigned(int32_t value, uint32_t n);
