#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/bit_writer.h"
#include "swf/tags/rect.h"
#include "swf/tags/swf_tag.h"

// The uncompressed file header ("FWS"). The frame count's position is kept so that the movie can
// patch it once the last frame is known.
struct SwfHeader {
    uint32_t frameCountPosition = 0;
    uint32_t headerSize = 12;
    uint8_t signature[3] = {'F', 'W', 'S'};
    uint8_t version = 0;
    uint32_t fileLength = 0;
    std::unique_ptr<SwfRect> frameRect;
    uint16_t frameRate = 0;
    uint16_t frameCount = 0;

    void Write(SwfBitWriter& writer);
};

// Writes the header, tags (header + body) and the End tag onto a bit writer.
class SwfFileWriter {
public:
    explicit SwfFileWriter(SwfBitWriter* writer) : writer_(writer) {}

    // Byte size of all tags still to come; the End tag's two bytes are always added.
    void SetTagsSize(uint32_t n);
    void SetFrameCount(uint16_t count) { header_.frameCount = count; }
    // Frame rectangle (0, 0)-(width, height) in twips. Sizes beyond 2^30 - 1 twips do not fit a
    // RECT and raise SwfException (field overflow).
    void SetFrameSize(uint32_t width, uint32_t height);
    // 8.8 fixed; a rate of 256 or more raises SwfException (field overflow).
    void SetFrameRate(float rate);
    void SetVersion(uint8_t version) { header_.version = version; }

    void WriteHeader();
    // Header and body. The body length must be set (TagBodySize); a body that comes out at a
    // different length raises SwfException (kSwfErrorBodyLengthMismatch).
    void WriteTag(SwfTag& tag);
    void WriteEnd();

    const SwfHeader& Header() const { return header_; }
    uint32_t TagsSize() const { return tagsSize_; }
    SwfBitWriter* Writer() const { return writer_; }

private:
    SwfBitWriter* writer_;
    SwfHeader header_;
    uint32_t tagsSize_ = 0;
};

// Short form only for bodies below 63 bytes, never for code 20. Codes beyond 10 bits do not fit
// the header and raise SwfException (field overflow).
void WriteTagHeader(SwfBitWriter& writer, const SwfTag& tag);

// Sizes measured by a counting write; nothing reaches any stream.
uint32_t RecordSize(SwfSerializeable& record);
uint32_t RecordSize(SwfPrimitive& primitive);
uint32_t TagBodySize(SwfTag& tag);
uint32_t TagHeaderSize(const SwfTag& tag);

// Sets the body length from a counting write, then writes header and body.
void WriteSizedTag(SwfFileWriter& fileWriter, SwfTag& tag);

// After the End tag: file length = the stream's position, written at offset 4, and the frame
// count written at the header's frame-count position. The stream is left just after the count.
void PatchFileHeader(OSwfByteStream& stream, const SwfHeader& header, uint16_t frameCount);
