/*
 * Round-trip tests for the SWF tag reader, plus a direct test of the bit reader beneath it. One
 * helper writes a small movie into memory with the writer classes, and the tag tests parse those
 * bytes back, whole, cut short or with an altered signature. ReadHeader runs before NextTag, which
 * is then called until it returns null.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "swf/tags/action_tags.h"
#include "swf/tags/bit_reader.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_reader.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::Hex;
using swftest::MemoryByteStream;
using swftest::MemoryInputStream;

namespace {

std::vector<uint8_t> SmallMovie() {
    MemoryByteStream stream;
    SwfBitWriter writer(&stream);
    SwfFileWriter file(&writer);
    file.SetTagsSize(0);
    file.SetFrameSize(11000, 8000);
    file.SetFrameRate(29.97f);
    file.SetVersion(3);
    file.WriteHeader();
    SetBackgroundColorTag bg;
    bg.SetColor(1, 2, 3);
    WriteSizedTag(file, bg);
    FrameLabelTag label;
    label.SetLabel(std::string(70, 'L'));  // long header form
    WriteSizedTag(file, label);
    ShowFrameTag show;
    WriteSizedTag(file, show);
    file.WriteEnd();
    // The header was written with a tags size of 0, ahead of the tags, so length and frame count
    // are filled in once all bytes exist.
    PatchFileHeader(stream, file.Header(), 1);
    return stream.Bytes();
}

TEST(TagReader, ReadsBackHeaderAndTags) {
    const std::vector<uint8_t> bytes = SmallMovie();
    MemoryInputStream in(bytes);
    SwfTagReader reader(&in);
    reader.ReadHeader();
    EXPECT_EQ(reader.Version(), 3);
    EXPECT_EQ(reader.FileLength(), bytes.size());
    EXPECT_EQ(reader.FrameRect().XMax(), 11000);
    EXPECT_EQ(reader.FrameRect().YMax(), 8000);
    // 11000 needs 14 bits plus a sign bit, hence 15.
    EXPECT_EQ(reader.FrameRect().Width(), 15u);
    // The rate is stored in 8.8 fixed point: 0.97 * 256 = 248.32, cut to 248.
    EXPECT_DOUBLE_EQ(reader.FrameRate(), 29.0 + 248.0 / 256.0);
    EXPECT_EQ(reader.FrameCount(), 1);

    struct Expected { uint16_t code; uint32_t length; uint32_t position; const char* name; };
    // The rectangle takes 5 + 4 * 15 = 65 bits, padded to 9 bytes, so the header is 8 + 9 + 4 = 21
    // bytes. A short tag header adds 2, giving 23; the label's long one adds 6 after byte 26,
    // giving 32. Its 71 bytes are 70 letters and a terminator.
    const Expected expected[] = {{9, 3, 23, "SetBackgroundColor"}, {43, 71, 32, "FrameLabel"},
                                 {1, 0, 105, "ShowFrame"}, {0, 0, 107, "End"}};
    for (const Expected& e : expected) {
        auto tag = reader.NextTag();
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Code(), e.code);
        EXPECT_EQ(tag->BodyLength(), e.length);
        EXPECT_EQ(tag->BodyPosition(), e.position) << e.name;
        EXPECT_STREQ(tag->Name(), e.name);
    }
    EXPECT_EQ(reader.NextTag(), nullptr);
}

TEST(TagReader, RefusesTruncatedAndForeignInput) {
    const std::vector<uint8_t> bytes = SmallMovie();
    // The cuts fall in the signature, the rectangle, the first tag's header, the label's long
    // header and the End tag's header.
    for (size_t cut : {size_t{2}, size_t{10}, size_t{22}, size_t{30}, bytes.size() - 1}) {
        MemoryInputStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        SwfTagReader reader(&in);
        try {
            reader.ReadHeader();
            while (reader.NextTag()) {
            }
            ADD_FAILURE() << "cut at " << cut;
        } catch (const SwfException& e) {
            EXPECT_EQ(e.code, kSwfErrorBadInput) << cut;
        }
    }
    std::vector<uint8_t> compressed = bytes;
    // A leading C marks a zlib-compressed movie, which this reader rejects.
    compressed[0] = 'C';
    MemoryInputStream in(compressed);
    SwfTagReader reader(&in);
    EXPECT_THROW(reader.ReadHeader(), SwfException);
}

TEST(BitReader, FieldsAndBytes) {
    MemoryInputStream in(Hex("A8 F8 02 01 00 00 FF"));
    SwfBitReader r(&in);
    EXPECT_EQ(r.GetBits(1), 1u);
    EXPECT_EQ(r.GetBits(4), 5u);
    EXPECT_EQ(r.GetSignedBits(5), 3);  // 000 then 11: crosses into the second byte
    // Three one bits are -1 in two's complement.
    EXPECT_EQ(r.GetSignedBits(3), -1);
    EXPECT_EQ(r.GetU32(), 0x00000102u);  // drops the rest of F8
    EXPECT_EQ(r.GetU8(), 0xFF);
    // Consuming the last byte exactly doesn't set the flag; only the read past it does, and that
    // read yields 0.
    EXPECT_FALSE(r.RanOut());
    EXPECT_EQ(r.GetU8(), 0);
    EXPECT_TRUE(r.RanOut());
    uint8_t buf[2];
    EXPECT_EQ(r.GetBytes(buf, 0), 0);
}

}  // namespace
