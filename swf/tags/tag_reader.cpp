/*
 * Walks through an uncompressed SWF stream: ReadHeader first, then NextTag until it returns null.
 * Both advance the same reader, so skipping the header would make its bytes pass for tags. Values
 * are checked for truncation before they are handed on.
 */
#include "swf/tags/tag_reader.h"

#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"

namespace {

const char* const kTruncated = "The SWF input ends inside a header or a tag.";

}  // namespace

void SwfTagReader::CheckNotTruncated() {
    // The byte reader answers 0 past the end; a header or tag that is cut short must not be
    // taken for zeros.
    if (reader_.RanOut()) {
        throw SwfException(kSwfErrorBadInput, kTruncated, this);
    }
}

void SwfTagReader::ReadHeader() {
    uint8_t sig[3];
    for (uint8_t& c : sig) {
        c = reader_.GetU8();
    }
    CheckNotTruncated();
    if (sig[0] != 'F' || sig[1] != 'W' || sig[2] != 'S') {
        throw SwfException(kSwfErrorBadInput, "The input is not an uncompressed SWF file.", this);
    }
    version_ = reader_.GetU8();
    fileLength_ = reader_.GetU32();
    const uint32_t width = reader_.GetBits(5);
    int32_t v[4];
    for (int32_t& c : v) {
        c = reader_.GetSignedBits(width);
    }
    // The file stores both x values before both y values, while SwfRect takes the two minima
    // first, hence the swapped middle arguments.
    frameRect_ = SwfRect(width, v[0], v[2], v[1], v[3]);
    frameRate_ = reader_.GetU16();
    frameCount_ = reader_.GetU16();
    CheckNotTruncated();
}

std::unique_ptr<SwfTag> SwfTagReader::NextTag() {
    if (ended_) {
        return nullptr;
    }
    // The upper ten bits are the code and the lower six the length: 0x0243 is code 9 with 3 bytes.
    // A length of 0x3F announces a 32-bit length instead.
    const uint16_t word = reader_.GetU16();
    uint32_t length = word & 0x3Fu;
    if (length == 0x3Fu) {
        length = reader_.GetU32();
    }
    // Without this check a missing tag header would read as zeros, that is, as an End tag of
    // length 0.
    CheckNotTruncated();
    std::unique_ptr<SwfTag> tag = TagFactory(word >> 6);
    tag->SetBodyLength(length);
    tag->SetBodyPosition(reader_.ByteCount());
    // The RanOut test stops a large stored length from being counted down long after the input has
    // ended.
    for (uint32_t i = 0; i < length && !reader_.RanOut(); ++i) {
        reader_.GetU8();
    }
    CheckNotTruncated();
    if (tag->Code() == 0) {
        ended_ = true;
    }
    return tag;
}
