#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/bit_reader.h"
#include "swf/tags/rect.h"
#include "swf/tags/swf_tag.h"

// Reads an uncompressed SWF file back as a header and a sequence of tags made by TagFactory.
// Tag bodies are not parsed (no tag reads itself); they are skipped by their stored length.
// Truncated or foreign input raises SwfException (kSwfErrorBadInput).
class SwfTagReader {
public:
    explicit SwfTagReader(ISwfByteStream* stream) : reader_(stream) {}

    // Signature, version, file length, frame rectangle, frame rate and frame count.
    void ReadHeader();
    // The next tag with its code, name, body length and body position; null once End has been
    // read (End itself is returned first).
    std::unique_ptr<SwfTag> NextTag();

    uint8_t Version() const { return version_; }
    uint32_t FileLength() const { return fileLength_; }
    const SwfRect& FrameRect() const { return frameRect_; }
    // Frames per second from the 8.8 header field.
    double FrameRate() const { return frameRate_ / 256.0; }
    uint16_t FrameCount() const { return frameCount_; }

private:
    // Raises kSwfErrorBadInput when a read so far ran past the end of the input.
    void CheckNotTruncated();

    SwfBitReader reader_;
    uint8_t version_ = 0;
    uint32_t fileLength_ = 0;
    SwfRect frameRect_;
    uint16_t frameRate_ = 0;
    uint16_t frameCount_ = 0;
    bool ended_ = false;
};
