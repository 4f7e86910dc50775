/*
 * Checks tag headers, the file header and the rule that a tag's stated length equals its body. A
 * movie is written either with sizes known ahead, which makes the first header exact, or with
 * zeros that PatchFileHeader corrects once the tags and the End tag are out. A filler tag with a
 * free choice of code and size reaches the short and long header forms and makes a wrong length
 * possible.
 */
#include <gtest/gtest.h>

#include "swf/tags/file_writer.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::Hex;
using swftest::MemoryByteStream;
using swftest::ToHex;

namespace {

// A tag with a body of a chosen length, to reach both header forms.
class FillerTag : public SwfTag {
public:
    // The size given here governs what Write puts out, independently of SetBodyLength, so a test
    // can make the two disagree.
    FillerTag(uint16_t code, uint32_t n) : SwfTag("Filler", code), n_(n) {}
    void Write(SwfBitWriter& w) override {
        for (uint32_t i = 0; i < n_; ++i) w.PutU8(0xAB);
    }

private:
    uint32_t n_;
};

// Only the header is written and the body stays empty, so a stated length of 421 needs no data.
// The helper also checks that TagHeaderSize predicts the bytes written.
std::vector<uint8_t> HeaderBytes(uint16_t code, uint32_t length) {
    FillerTag t(code, 0);
    t.SetBodyLength(length);
    MemoryByteStream s;
    SwfBitWriter w(&s);
    WriteTagHeader(w, t);
    EXPECT_EQ(TagHeaderSize(t), s.Bytes().size());
    return s.Bytes();
}

TEST(TagHeader, ShortAndLongForms) {
    struct Case { uint16_t code; uint32_t length; const char* bytes; };
    // The short form packs code * 64 + length: 12 and 62 give 830, or 3E 03. A length field of 63
    // marks the long form, so a body of exactly 63 bytes already needs the extra 32-bit length.
    // Code 20 uses the long form even for an empty body.
    for (const Case& c : {Case{1, 0, "40 00"}, Case{0, 0, "00 00"}, Case{9, 3, "43 02"}, Case{12, 62, "3E 03"},
                          Case{12, 63, "3F 03 3F 00 00 00"}, Case{19, 421, "FF 04 A5 01 00 00"},
                          Case{20, 10, "3F 05 0A 00 00 00"}, Case{20, 0, "3F 05 00 00 00 00"},
                          Case{36, 10, "0A 09"}, Case{1000, 1, "01 FA"}}) {
        EXPECT_EQ(ToHex(HeaderBytes(c.code, c.length)), c.bytes) << c.code << "/" << c.length;
    }
}

TEST(TagHeader, CodeBeyondTenBitsIsRefused) {
    // The code has 10 bits above the 6 length bits, so 1023 is the highest that fits.
    FillerTag t(1024, 0);
    SwfBitWriter w;
    EXPECT_THROW(WriteTagHeader(w, t), SwfException);
}

TEST(FileWriter, HeaderOfA550By400MovieAt12Fps) {
    MemoryByteStream s;
    SwfBitWriter w(&s);
    SwfFileWriter f(&w);
    f.SetTagsSize(0);
    f.SetFrameCount(0);
    f.SetFrameSize(11000, 8000);
    f.SetFrameRate(12.0f);
    f.SetVersion(3);
    f.WriteHeader();
    // Eight fixed bytes come first. The rectangle needs 5 + 4 * 15 = 65 bits, so 9 bytes, and rate
    // and frame count add 4. The length field reads 23 because it includes the 2-byte End tag.
    EXPECT_EQ(f.Header().headerSize, 21u);
    EXPECT_EQ(ToHex(s.Bytes()), "46 57 53 03 17 00 00 00 78 00 05 5F 00 00 0F A0 00 00 0C 00 00");
    EXPECT_EQ(f.Header().frameCountPosition, 19u);
}

TEST(FileWriter, WholeFileIsPatchedWithLengthAndFrameCount) {
    MemoryByteStream s;
    SwfBitWriter w(&s);
    SwfFileWriter f(&w);
    f.SetTagsSize(0);
    f.SetFrameSize(20, 20);
    f.SetFrameRate(1.0f);
    f.SetVersion(3);
    f.WriteHeader();
    for (int i = 0; i < 300; ++i) {
        ShowFrameTag sf;
        WriteSizedTag(f, sf);
    }
    f.WriteEnd();
    // The count 300 is 0x012C and appears as 2C 01, so both bytes of the field must be patched.
    PatchFileHeader(s, f.Header(), 300);
    const auto& b = s.Bytes();
    const uint32_t len = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t{b[7]} << 24);
    EXPECT_EQ(len, b.size());
    const uint32_t pos = f.Header().frameCountPosition;
    EXPECT_EQ(ToHex({b[pos], b[pos + 1]}), "2C 01");
    EXPECT_EQ(ToHex({b[b.size() - 4], b[b.size() - 3], b[b.size() - 2], b[b.size() - 1]}), "40 00 00 00");
}

TEST(FileWriter, ExactHeaderWhenTagsAreKnownAhead) {
    MemoryByteStream s;
    SwfBitWriter w(&s);
    SwfFileWriter f(&w);
    ShowFrameTag sf;
    // The body length is set before the header size is asked for, because it decides the header
    // form, and WriteTag later compares it with the real body.
    sf.SetBodyLength(TagBodySize(sf));
    f.SetTagsSize(TagHeaderSize(sf) + sf.BodyLength());
    f.SetFrameCount(1);
    f.SetFrameSize(100, 100);
    f.SetFrameRate(12);
    f.WriteHeader();
    f.WriteTag(sf);
    f.WriteEnd();
    EXPECT_EQ(f.Header().fileLength, s.Bytes().size());
}

TEST(FileWriter, BodyLengthThatDiffersFromTheBodyIsRefused) {
    FillerTag t(77, 5);
    t.SetBodyLength(4);
    SwfBitWriter w;
    SwfFileWriter f(&w);
    try {
        f.WriteTag(t);
        FAIL();
    } catch (const SwfException& e) {
        EXPECT_EQ(e.code, kSwfErrorBodyLengthMismatch);
        EXPECT_EQ(e.object, &t);
    }
}

TEST(FileWriter, OversizedHeaderFieldsAreRefused) {
    SwfBitWriter w;
    SwfFileWriter f(&w);
    // The rate is stored as 8.8 fixed point, so its whole part must stay below 256.
    EXPECT_THROW(f.SetFrameRate(256.0f), SwfException);
    EXPECT_THROW(f.SetFrameSize(1u << 30, 10), SwfException);
    EXPECT_NO_THROW(f.SetFrameSize((1u << 30) - 1, 10));
    // The widest coordinate takes 31 bits, so the rectangle is 5 + 124 = 129 bits, or 17 bytes,
    // beside 12 fixed ones. A size of 20 takes 6 bits, which gives 29 bits, or 4 bytes.
    EXPECT_EQ(f.Header().headerSize, 12u + 17u);
    f.SetFrameSize(20, 20);  // replacing the rectangle keeps the header size right
    EXPECT_EQ(f.Header().headerSize, 12u + 4u);
}

TEST(Sizing, BodyAndRecordSizesMatchTheRealWrite) {
    FillerTag t(50, 70);
    EXPECT_EQ(TagBodySize(t), 70u);
    const auto bytes = swftest::WriteTagBytes(t);
    EXPECT_EQ(bytes.size(), 76u);
    // A body of 70 bytes is past the short limit of 62, so the header takes 6 bytes and the whole
    // tag 76.
    EXPECT_EQ(TagHeaderSize(t), 6u);
}

}  // namespace
