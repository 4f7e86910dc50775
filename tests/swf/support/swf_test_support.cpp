/*
 * Implements the in-memory stream and the helpers that capture or count what an object writes.
 * Capturing runs Write against a bit writer on a MemoryByteStream; counting runs the same Write on
 * a writer without a stream. The templates let records and primitives share one body each.
 * ExpectCountMatchesWrite counts first and then writes the same object, so Write has to give the
 * same result twice.
 */
#include "tests/swf/support/swf_test_support.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "swf/tags/file_writer.h"

namespace swftest {

// The position stays moved: the next PutByte goes on right after the patched byte, not at the old
// end.
void MemoryByteStream::WriteByteAt(uint32_t value, uint32_t position) {
    position_ = position;
    PutByte(value);
}

void MemoryByteStream::PutByte(uint32_t value) {
    // A negative failAfter_ means no failure is armed. FailAfter(2) lets two bytes through; the
    // third call and later ones throw before touching the buffer.
    if (failAfter_ == 0) {
        throw std::runtime_error("disk full");
    }
    if (failAfter_ > 0) {
        --failAfter_;
    }
    // A position beyond the end leaves a gap, which resize fills with zeros.
    if (position_ >= bytes_.size()) {
        bytes_.resize(position_ + 1);
    }
    bytes_[position_++] = static_cast<uint8_t>(value & 0xFF);
}

std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        // Each word becomes one byte, so the bytes must be spaced: "4302" would be cut down to 02.
        out.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i > 0) {
            out += ' ';
        }
        out += buf;
    }
    return out;
}

namespace {

template <typename T>
std::vector<uint8_t> WriteWith(T& obj) {
    MemoryByteStream stream;
    SwfBitWriter writer(&stream);
    obj.Write(writer);
    EXPECT_EQ(writer.ByteCount(), stream.Bytes().size()) << "writer count differs from stream size";
    return stream.Bytes();
}

template <typename T>
uint32_t CountWith(T& obj) {
    SwfBitWriter counter;
    obj.Write(counter);
    return counter.ByteCount();
}

}  // namespace

std::vector<uint8_t> WriteBytes(SwfSerializeable& record) { return WriteWith(record); }
std::vector<uint8_t> WriteBytes(SwfPrimitive& primitive) { return WriteWith(primitive); }

std::vector<uint8_t> WriteTagBytes(SwfTag& tag) {
    MemoryByteStream stream;
    SwfBitWriter writer(&stream);
    SwfFileWriter file(&writer);
    WriteSizedTag(file, tag);
    return stream.Bytes();
}

uint32_t CountBytes(SwfSerializeable& record) { return CountWith(record); }
uint32_t CountBytes(SwfPrimitive& primitive) { return CountWith(primitive); }

std::vector<uint8_t> ExpectCountMatchesWrite(SwfSerializeable& record) {
    const uint32_t counted = CountWith(record);
    std::vector<uint8_t> bytes = WriteWith(record);
    EXPECT_EQ(counted, bytes.size()) << "counting write and real write disagree";
    return bytes;
}

std::vector<uint8_t> ExpectCountMatchesWrite(SwfPrimitive& primitive) {
    const uint32_t counted = CountWith(primitive);
    std::vector<uint8_t> bytes = WriteWith(primitive);
    EXPECT_EQ(counted, bytes.size()) << "counting write and real write disagree";
    return bytes;
}

}  // namespace swftest
