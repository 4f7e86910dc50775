/*
 * Writes the file header and tags to a bit writer and checks that each body has the length its
 * header announced. A tag is first written to a counter to learn its length, and then written for
 * real. Frame size and tags size must be set before WriteHeader, which adds them up to the file
 * length; PatchFileHeader later puts the final length and frame count into the finished stream.
 */
#include "swf/tags/file_writer.h"

#include "swf/tags/bits_needed.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"

namespace {

constexpr uint16_t kLosslessCode = 20;  // always takes the long header form
constexpr uint32_t kLongLengthMarker = 63;
constexpr uint32_t kLargestTagCode = 0x3FF;
constexpr uint32_t kLargestRectCoordinate = (1u << 30) - 1;

// The low six header bits hold the length, and 63 there announces a separate 32-bit length, so a
// 62-byte body is the largest with a short header.
bool NeedsLongHeader(const SwfTag& tag) {
    return tag.Code() == kLosslessCode || tag.BodyLength() >= kLongLengthMarker;
}

}  // namespace

void SwfHeader::Write(SwfBitWriter& writer) {
    writer.PutBytes(signature, 3);
    writer.PutU8(version);
    writer.PutU32(fileLength);
    if (frameRect) {
        frameRect->Write(writer);
    }
    writer.PutU16(frameRate);
    // PatchFileHeader uses this as a stream position, so the header must be the first thing
    // written.
    frameCountPosition = writer.ByteCount();
    writer.PutU16(frameCount);
}

void SwfFileWriter::SetTagsSize(uint32_t n) {
    if (n > UINT32_MAX - 2) {
        ThrowSwfOverflow("The tags do not fit the 32-bit file length.", this);
    }
    tagsSize_ = n + 2;
}

void SwfFileWriter::SetFrameSize(uint32_t width, uint32_t height) {
    const uint32_t larger = width > height ? width : height;
    if (larger > kLargestRectCoordinate) {
        ThrowSwfOverflow("The frame size does not fit the header's frame rectangle.", this);
    }
    // One more bit for the sign: 11000 twips needs 14 bits and gets 15.
    const uint32_t bits = BitsNeeded(static_cast<int32_t>(larger)) + 1;
    auto rect = SwfGuardAlloc(this, [&] {
        return std::make_unique<SwfRect>(bits, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    });
    // A second call replaces the rectangle; the header size must then not count both.
    if (header_.frameRect) {
        header_.headerSize -= header_.frameRect->ByteSize();
    }
    header_.headerSize += rect->ByteSize();
    header_.frameRect = std::move(rect);
}

void SwfFileWriter::SetFrameRate(float rate) { header_.frameRate = ToFixed8_8(rate); }

void SwfFileWriter::WriteHeader() {
    if (tagsSize_ > UINT32_MAX - header_.headerSize) {
        ThrowSwfOverflow("The tags do not fit the 32-bit file length.", this);
    }
    header_.fileLength = tagsSize_ + header_.headerSize;
    header_.Write(*writer_);
}

void WriteTagHeader(SwfBitWriter& writer, const SwfTag& tag) {
    if (tag.Code() > kLargestTagCode) {
        ThrowSwfOverflow("A tag code does not fit the 10 bits of a tag header.", &tag);
    }
    // Code 39 with 10 body bytes gives 39 * 64 + 10 = 2506.
    const uint32_t code = uint32_t{tag.Code()} << 6;
    if (NeedsLongHeader(tag)) {
        writer.PutU16(code | kLongLengthMarker);
        writer.PutU32(tag.BodyLength());
    } else {
        writer.PutU16(code | tag.BodyLength());
    }
}

void SwfFileWriter::WriteTag(SwfTag& tag) {
    WriteTagHeader(*writer_, tag);
    const uint32_t start = writer_->ByteCount();
    tag.Write(*writer_);
    if (writer_->ByteCount() - start != tag.BodyLength()) {
        throw SwfException(kSwfErrorBodyLengthMismatch,
                           "A tag body came out at a different length than its header announced.", &tag);
    }
}

void SwfFileWriter::WriteEnd() {
    std::unique_ptr<SwfTag> end = TagFactory(0);
    WriteTag(*end);
}

// Runs the record's real Write, so it throws where that would, and the record must give the same
// bytes both times.
uint32_t RecordSize(SwfSerializeable& record) {
    SwfBitWriter counter;
    record.Write(counter);
    return counter.ByteCount();
}

uint32_t RecordSize(SwfPrimitive& primitive) {
    SwfBitWriter counter;
    primitive.Write(counter);
    return counter.ByteCount();
}

uint32_t TagBodySize(SwfTag& tag) { return RecordSize(static_cast<SwfSerializeable&>(tag)); }

// Right only once the body length is set, as that picks the form.
uint32_t TagHeaderSize(const SwfTag& tag) { return NeedsLongHeader(tag) ? 6 : 2; }

void WriteSizedTag(SwfFileWriter& fileWriter, SwfTag& tag) {
    tag.SetBodyLength(TagBodySize(tag));
    fileWriter.WriteTag(tag);
}

void PatchFileHeader(OSwfByteStream& stream, const SwfHeader& header, uint16_t frameCount) {
    // Read first, since the patches move the stream. Bytes go out lowest first: 0x1234 becomes 34
    // 12 00 00.
    const uint32_t length = stream.Tell();
    stream.WriteByteAt(length, 4);
    stream.PutByte(length >> 8);
    stream.PutByte(length >> 16);
    stream.PutByte(length >> 24);
    stream.WriteByteAt(frameCount, header.frameCountPosition);
    stream.PutByte(static_cast<uint32_t>(frameCount) >> 8);
}
