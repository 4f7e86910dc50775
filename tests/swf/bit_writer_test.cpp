/*
 * Runs lists of writer calls against the SWF bit writer and compares the result byte for byte.
 * Bits fill a byte from its top end and stay pending until the byte is full or FlushBits pads it
 * with zeros, so a row that stops inside a byte has to flush before its output can be compared.
 * The table runs each list twice, once into a memory stream for the bytes and once into a writer
 * without a stream for the count. The later tests cover pending bits that are dropped, a failing
 * stream, range checks and the helpers that choose field widths.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"
#include "swf/tags/swf_exception.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::Hex;
using swftest::MemoryByteStream;
using swftest::ToHex;

namespace {

struct BitCase {
    const char* what;
    std::function<void(SwfBitWriter&)> steps;
    const char* bytes;
};

class BitWriterBytes : public ::testing::TestWithParam<BitCase> {};

TEST_P(BitWriterBytes, PutsExactBytesAndCountsThemWithoutAStream) {
    const BitCase& c = GetParam();
    MemoryByteStream stream;
    SwfBitWriter real(&stream);
    c.steps(real);
    EXPECT_EQ(ToHex(stream.Bytes()), ToHex(Hex(c.bytes))) << c.what;

    // The writer has no stream here, so it can only count; replaying the same calls must give the
    // size that the real write produced.
    SwfBitWriter counter;
    c.steps(counter);
    EXPECT_EQ(counter.ByteCount(), stream.Bytes().size()) << c.what;
}

// The first row gives 1 and 0101, padded to 1010 1000, or A8. In the 9-bit row, three zeros and
// five ones make 1F, and the four ones left pending become F0. PutBits cuts an oversized value:
// 0xFF in 2 bits leaves 11, so 1, 11 and 00000 make E0.
INSTANTIATE_TEST_SUITE_P(
    Table, BitWriterBytes,
    ::testing::Values(
        BitCase{"1 then 0101, flushed", [](SwfBitWriter& w) { w.PutBits(1, 1); w.PutBits(5, 4); w.FlushBits(); }, "A8"},
        BitCase{"flush with nothing pending", [](SwfBitWriter& w) { w.FlushBits(); }, ""},
        BitCase{"zero-bit field", [](SwfBitWriter& w) { w.PutBits(0xFFFFFFFFu, 0); w.FlushBits(); }, ""},
        BitCase{"32-bit field whole", [](SwfBitWriter& w) { w.PutBits(0x89ABCDEFu, 32); }, "89 AB CD EF"},
        BitCase{"32-bit field off the boundary",
                [](SwfBitWriter& w) { w.PutBits(1, 1); w.PutBits(0xFFFFFFFFu, 32); w.FlushBits(); },
                "FF FF FF FF 80"},
        BitCase{"9 bits from position 3 leave 4 pending",
                [](SwfBitWriter& w) { w.PutBits(0, 3); w.PutBits(0x1FF, 9); w.FlushBits(); }, "1F F0"},
        BitCase{"signed -1 in 5 bits", [](SwfBitWriter& w) { w.PutSignedBits(-1, 5); w.FlushBits(); }, "F8"},
        BitCase{"signed -3 in 3 bits", [](SwfBitWriter& w) { w.PutSignedBits(-3, 3); w.FlushBits(); }, "A0"},
        BitCase{"signed most negative in 32 bits", [](SwfBitWriter& w) { w.PutSignedBits(INT32_MIN, 32); }, "80 00 00 00"},
        BitCase{"oversized value keeps only its low bits",
                [](SwfBitWriter& w) { w.PutBits(1, 1); w.PutBits(0xFF, 2); w.PutBits(0, 5); }, "E0"},
        BitCase{"oversized value across a byte boundary",
                [](SwfBitWriter& w) { w.PutBits(0, 6); w.PutBits(0xFFFF0005u, 4); w.PutBits(0, 6); }, "01 40"},
        BitCase{"U32 little endian", [](SwfBitWriter& w) { w.PutU32(258); }, "02 01 00 00"},
        BitCase{"U16 of -1", [](SwfBitWriter& w) { w.PutU16(static_cast<uint32_t>(-1)); }, "FF FF"},
        BitCase{"bytes do not flush pending bits",
                [](SwfBitWriter& w) { w.PutBits(1, 1); w.PutU8(0x42); w.FlushBits(); }, "42 80"},
        BitCase{"PutBytes of none", [](SwfBitWriter& w) { const uint8_t b[1] = {1}; w.PutBytes(b, 0); w.PutBytes(b, -3); }, ""}),
    [](const ::testing::TestParamInfo<BitCase>& info) { return "case" + std::to_string(info.index); });

TEST(BitWriter, BeginBitsDropsPendingBits) {
    MemoryByteStream stream;
    SwfBitWriter w(&stream);
    w.PutBits(1, 3);
    // The pending 001 must vanish here. If it stayed, the next bit would give 0011 and the flushed
    // byte would be 30 instead of 80.
    w.BeginBits();
    w.PutBits(1, 1);
    w.FlushBits();
    EXPECT_EQ(ToHex(stream.Bytes()), "80");
}

TEST(BitWriter, StreamFailureBecomesCodeFourWithTheWriter) {
    MemoryByteStream stream;
    stream.FailAfter(2);
    SwfBitWriter w(&stream);
    try {
        w.PutU32(0x01020304);
        FAIL() << "no exception";
    } catch (const SwfException& e) {
        EXPECT_EQ(e.code, kSwfErrorOutputFailed);
        EXPECT_STREQ(e.message, "Attempt to write a byte to the output stream failed.");
        EXPECT_EQ(e.object, &w);
    }
    // The third byte of four fails, and the count stays at the two bytes that the stream took.
    EXPECT_EQ(w.ByteCount(), 2u);
}

TEST(BitWriter, CheckedFieldsRejectValuesThatDoNotFit) {
    SwfBitWriter w;
    // The owner pointer is passed through to the exception and compared by address, so a plain int
    // is enough.
    int owner = 0;
    struct Case { uint32_t value; uint32_t n; bool fits; };
    // Five unsigned bits hold 0 to 31, so 32 is refused. Where PutBits would cut the value
    // silently, the checked call throws.
    for (const Case& c : {Case{31, 5, true}, Case{32, 5, false}, Case{0xFFFFFFFFu, 32, true}, Case{1, 0, false}}) {
        if (c.fits) {
            EXPECT_NO_THROW(w.PutFieldBits(c.value, c.n, &owner));
        } else {
            try {
                w.PutFieldBits(c.value, c.n, &owner);
                ADD_FAILURE() << c.value << " in " << c.n;
            } catch (const SwfException& e) {
                EXPECT_EQ(e.code, kSwfErrorFieldOverflow);
                EXPECT_NE(e.message, nullptr);
                EXPECT_EQ(e.object, &owner);
            }
        }
    }
    struct SCase { int32_t value; uint32_t n; bool fits; };
    // Five signed bits hold -16 to 15. Width 33 is refused even for 0, so the width is checked as
    // well as the value.
    for (const SCase& c : {SCase{-16, 5, true}, SCase{15, 5, true}, SCase{16, 5, false}, SCase{-17, 5, false},
                           SCase{INT32_MIN, 32, true}, SCase{0, 33, false}}) {
        if (c.fits) {
            EXPECT_NO_THROW(w.PutSignedFieldBits(c.value, c.n, &owner)) << c.value;
        } else {
            EXPECT_THROW(w.PutSignedFieldBits(c.value, c.n, &owner), SwfException) << c.value;
        }
    }
    EXPECT_THROW(w.PutBits(0, 33), SwfException);
}

TEST(BitsNeeded, Table) {
    struct Case { int32_t value; uint32_t bits; };
    // The sign bit is not counted and the minimum is 1: 255 takes 8 bits, 256 and -256 take 9, and
    // INT32_MIN has a magnitude of 2^31, which takes 32.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{-1, 1}, Case{2, 2}, Case{3, 2}, Case{7, 3}, Case{8, 4},
                          Case{255, 8}, Case{256, 9}, Case{-256, 9}, Case{INT32_MAX, 31}, Case{INT32_MIN, 32}}) {
        EXPECT_EQ(BitsNeeded(c.value), c.bits) << c.value;
    }
    // One sign bit is added to the widest value: -100 needs 7 bits, so the width is 8. INT32_MIN
    // gives 33, a width that the writer refuses.
    EXPECT_EQ(SignedWidthFor({0, 0}), 2u);
    EXPECT_EQ(SignedWidthFor({INT32_MIN, 5}), 33u);
    EXPECT_EQ(SignedWidthFor({-100, 30}), 8u);
}

}  // namespace
