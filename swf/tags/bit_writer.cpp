/*
 * Packs values into bytes and sends each one through PutU8, which either forwards it to the stream
 * or merely counts it. Bit fields gather in pending_ from the top bit down and leave when eight
 * are used. Byte-sized puts do not look at pending bits, so FlushBits must come before them or the
 * bytes will land ahead of the unfinished one.
 */
#include "swf/tags/bit_writer.h"

#include "swf/tags/swf_exception.h"

namespace {

// 64-bit so that a 32-bit field gets a full mask instead of a shift by the type's width.
uint64_t LowMask(uint32_t n) { return (uint64_t{1} << n) - 1; }

const char* const kFieldTooWide = "A value does not fit its bit field in an SWF record.";

}  // namespace

bool FitsUnsigned(uint32_t value, uint32_t n) {
    // The width test comes first because LowMask must not shift by 64 or more.
    return n <= 32 && (uint64_t{value} & ~LowMask(n)) == 0;
}

bool FitsSigned(int32_t value, uint32_t n) {
    if (n == 0 || n > 32) {
        return false;
    }
    // For n = 4 the range is -8 to 7; 64-bit bounds keep n = 32 exact.
    const int64_t lo = -(int64_t{1} << (n - 1));
    const int64_t hi = (int64_t{1} << (n - 1)) - 1;
    return value >= lo && value <= hi;
}

void SwfBitWriter::PutU8(uint32_t value) {
    if (stream_ != nullptr) {
        try {
            stream_->PutByte(value & 0xFFu);
        } catch (...) {
            // Whatever the stream throws is replaced by one SwfException, so callers handle a
            // single type. The count below is then not advanced.
            throw SwfException(kSwfErrorOutputFailed, kSwfMessageOutputFailed, this);
        }
    }
    ++byteCount_;
}

void SwfBitWriter::PutBytes(const uint8_t* data, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        PutU8(data[i]);
    }
}

void SwfBitWriter::PutU16(uint32_t value) {
    PutU8(value);
    PutU8(value >> 8);
}

void SwfBitWriter::PutU32(uint32_t value) {
    PutU8(value);
    PutU8(value >> 8);
    PutU8(value >> 16);
    PutU8(value >> 24);
}

void SwfBitWriter::BeginBits() {
    bitsUsed_ = 0;
    pending_ = 0;
}

void SwfBitWriter::PutPending() {
    // The state is cleared before the put, so a throwing stream leaves no stale bits behind.
    const uint32_t byte = pending_;
    bitsUsed_ = 0;
    pending_ = 0;
    PutU8(byte);
}

void SwfBitWriter::PutBits(uint32_t value, uint32_t n) {
    if (n > 32) {
        throw SwfException(kSwfErrorFieldOverflow, kFieldTooWide, this);
    }
    // Masking first keeps an oversized value from spilling into bits already pending.
    uint64_t field = uint64_t{value} & LowMask(n);
    while (n > 0) {
        const uint32_t free = 8u - static_cast<uint32_t>(bitsUsed_);
        if (free >= n) {
            pending_ |= static_cast<uint32_t>(field << (free - n));
            bitsUsed_ += static_cast<int32_t>(n);
            n = 0;
            if (bitsUsed_ == 8) {
                PutPending();
            }
        } else {
            // The field is wider than the room left, so its top bits go first. With 3 bits used,
            // the 10-bit value 1010101011 puts 10101 in this byte; the remaining 01011 starts the
            // next one as 01011000, with 5 bits used.
            pending_ |= static_cast<uint32_t>(field >> (n - free));
            bitsUsed_ = 8;
            n -= free;
            field &= LowMask(n);
            PutPending();
        }
    }
}

void SwfBitWriter::PutSignedBits(int32_t value, uint32_t n) {
    PutBits(static_cast<uint32_t>(value), n);
}

void SwfBitWriter::FlushBits() {
    if (bitsUsed_ > 0) {
        PutPending();
    }
}

void SwfBitWriter::PutFieldBits(uint32_t value, uint32_t n, const void* owner) {
    // PutBits would silently cut the value to n bits, so the check has to come before it.
    if (!FitsUnsigned(value, n)) {
        throw SwfException(kSwfErrorFieldOverflow, kFieldTooWide, owner);
    }
    PutBits(value, n);
}

void SwfBitWriter::PutSignedFieldBits(int32_t value, uint32_t n, const void* owner) {
    if (!FitsSigned(value, n)) {
        throw SwfException(kSwfErrorFieldOverflow, kFieldTooWide, owner);
    }
    PutBits(static_cast<uint32_t>(value), n);
}
