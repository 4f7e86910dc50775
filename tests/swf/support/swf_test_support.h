#pragma once
// Helpers shared by the SWF writer tests: a memory stream, byte capture and hex notation, and
// the check that a counting write measures exactly what a real write puts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "swf/tags/bit_writer.h"
#include "swf/tags/byte_stream.h"
#include "swf/tags/primitive.h"
#include "swf/tags/serializeable.h"
#include "swf/tags/swf_tag.h"

namespace swftest {

// A growable in-memory output stream with the seek-and-write that header patching needs.
class MemoryByteStream : public OSwfByteStream {
public:
    uint32_t Tell() override { return position_; }
    void WriteByteAt(uint32_t value, uint32_t position) override;
    void PutByte(uint32_t value) override;

    // Makes the next PutByte (after `okBytes` more successful ones) throw.
    void FailAfter(uint32_t okBytes) { failAfter_ = static_cast<int64_t>(okBytes); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t position_ = 0;
    int64_t failAfter_ = -1;
};

// Reads a byte vector back.
class MemoryInputStream : public ISwfByteStream {
public:
    explicit MemoryInputStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint8_t GetByte() override { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
    bool HasByte() override { return pos_ < bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// "43 02 FF" <-> bytes.
std::vector<uint8_t> Hex(const std::string& text);
std::string ToHex(const std::vector<uint8_t>& bytes);

// The bytes a record, primitive or tag body writes on a fresh writer.
std::vector<uint8_t> WriteBytes(SwfSerializeable& record);
std::vector<uint8_t> WriteBytes(SwfPrimitive& primitive);
// Tag header and body, the body length measured first as the movie does.
std::vector<uint8_t> WriteTagBytes(SwfTag& tag);

// Byte count of a counting (stream-less) write.
uint32_t CountBytes(SwfSerializeable& record);
uint32_t CountBytes(SwfPrimitive& primitive);

// Fails the current test unless the counting writer's size equals the bytes a real write puts.
// Returns the real bytes so a test can go on to compare them.
std::vector<uint8_t> ExpectCountMatchesWrite(SwfSerializeable& record);
std::vector<uint8_t> ExpectCountMatchesWrite(SwfPrimitive& primitive);

}  // namespace swftest
