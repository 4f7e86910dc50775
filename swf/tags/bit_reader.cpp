/*
 * Reads bytes, little-endian integers and bit fields, all through NextByte, which counts bytes and
 * notes when the stream runs dry. Bit reads share current_ and bitsLeft_ between calls, so
 * consecutive fields may split a byte.
 */
#include "swf/tags/bit_reader.h"

uint8_t SwfBitReader::NextByte() {
    if (!stream_->HasByte()) {
        ranOut_ = true;
        return 0;
    }
    // Only bytes really delivered are counted; the zeros standing in for absent ones are not.
    ++byteCount_;
    return stream_->GetByte();
}

uint8_t SwfBitReader::GetU8() {
    bitsLeft_ = 0;
    current_ = 0;
    return NextByte();
}

int32_t SwfBitReader::GetBytes(uint8_t* buffer, int32_t n) {
    if (n < 1) {
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        buffer[i] = GetU8();
    }
    return n;
}

uint16_t SwfBitReader::GetU16() {
    const uint32_t lo = GetU8();
    const uint32_t hi = GetU8();
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t SwfBitReader::GetU32() {
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        v |= uint32_t{GetU8()} << shift;
    }
    return v;
}

uint32_t SwfBitReader::GetBits(uint32_t n) {
    if (n > 32) {
        n = 32;
    }
    uint64_t v = 0;
    while (n > 0) {
        if (bitsLeft_ == 0) {
            current_ = NextByte();
            bitsLeft_ = 8;
        }
        // Takes what the current byte can still give: 10 bits from a fresh start use 8 from the
        // first byte, then the top 2 of the second (shift 6).
        const uint32_t take = n < static_cast<uint32_t>(bitsLeft_) ? n : static_cast<uint32_t>(bitsLeft_);
        const uint32_t shift = static_cast<uint32_t>(bitsLeft_) - take;
        const uint32_t bits = (current_ >> shift) & ((1u << take) - 1u);
        v = (v << take) | bits;
        bitsLeft_ -= static_cast<int32_t>(take);
        n -= take;
    }
    return static_cast<uint32_t>(v);
}

int32_t SwfBitReader::GetSignedBits(uint32_t n) {
    if (n == 0) {
        return 0;
    }
    if (n > 32) {
        n = 32;
    }
    // With n = 4, the bits 1110 are 14; 14 ^ 8 is 6, and 6 - 8 gives -2.
    const uint64_t v = GetBits(n);
    const uint64_t sign = uint64_t{1} << (n - 1);
    // Sign extension in 64 bits, then back: exact for every width up to 32.
    const int64_t extended = static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
    return static_cast<int32_t>(extended);
}
