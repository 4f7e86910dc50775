/*
 * Checks the value types that tag bodies are built from: number conversions, colours, colour
 * transforms, matrices, rectangles and strings. The conversions throw as soon as a value does not
 * fit, while the bit-packed records accept their values in the setters and throw only when
 * written. Signed fields are sized as the magnitude bits plus a sign bit, and the widest term of a
 * group sets the width for that group. Expected bytes are the packed bits, high bit first, padded
 * with zeros to a whole byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "swf/tags/color.h"
#include "swf/tags/cxform.h"
#include "swf/tags/fixed_point.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/rect.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/swf_string.h"
#include "swf/tags/tag_matrix.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::ExpectCountMatchesWrite;
using swftest::ToHex;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Passes only if f throws an SwfException with the overflow code and a message. An exception of
// another type is not caught here and fails the whole test.
void ExpectOverflow(const std::function<void()>& f, const char* what) {
    try {
        f();
        ADD_FAILURE() << what << ": no exception";
    } catch (const SwfException& e) {
        EXPECT_EQ(e.code, kSwfErrorFieldOverflow) << what;
        EXPECT_NE(e.message, nullptr) << what;
    }
}

TEST(NumberFormats, RoundHalfAway) {
    struct Case { double v; int32_t r; };
    // 0.49999999999999994 is the double just below one half: adding 0.5 and truncating would give
    // 1, because the sum itself rounds up to 1.0. INT32_MIN is still in range.
    for (const Case& c : {Case{0.5, 1}, Case{-0.5, -1}, Case{1.4999, 1}, Case{0, 0}, Case{2.5, 3}, Case{-2.5, -3},
                          Case{2.49, 2}, Case{0.49999999999999994, 0}, Case{-2147483648.0, INT32_MIN}}) {
        EXPECT_EQ(RoundHalfAway(c.v), c.r) << c.v;
    }
    ExpectOverflow([] { RoundHalfAway(2147483647.5); }, "rounds past INT32_MAX");
    ExpectOverflow([] { RoundHalfAway(std::nan("")); }, "NaN");
}

TEST(NumberFormats, Fixed8_8) {
    struct Case { float v; uint16_t r; };
    // The value is scaled by 256 and rounded: 29.97 gives 7672.32, stored as 7672 or 0x1DF8.
    // Negative rates keep their two's complement bits, so -1.0 is 0xFF00.
    for (const Case& c : {Case{1.0f, 0x0100}, Case{0.5f, 0x0080}, Case{-1.0f, 0xFF00}, Case{12.0f, 0x0C00},
                          Case{29.97f, 0x1DF8}, Case{255.99f, 0xFFFD}}) {
        EXPECT_EQ(ToFixed8_8(c.v), c.r) << c.v;
    }
    ExpectOverflow([] { ToFixed8_8(256.0f); }, "frame rate 256");
    ExpectOverflow([] { ToFixed8_8(std::numeric_limits<float>::infinity()); }, "infinite rate");
}

TEST(NumberFormats, Fixed16_16) {
    struct Case { double v; int32_t value; uint8_t width; };
    // Width counts the bits of the magnitude plus one for the sign: 0x10000 takes 17 + 1 and
    // 0x8000 takes 16 + 1. Zero still gets 2 bits.
    for (const Case& c : {Case{1.0, 0x10000, 18}, Case{-0.5, -0x8000, 17}, Case{0.0, 0, 2},
                          Case{16383.99999, 0x3FFFFFFF, 31}}) {
        const SwfFixedPoint f = ToFixed16_16(c.v);
        EXPECT_EQ(f.Value(), c.value) << c.v;
        EXPECT_EQ(f.Width(), c.width) << c.v;
    }
    // 16384 * 65536 is 2^30, which would need 31 + 1 bits, one more than the 31 that a five-bit
    // width field can state.
    ExpectOverflow([] { ToFixed16_16(16384.0); }, "term of 16384");
    ExpectOverflow([] { ToFixed16_16(-1e9); }, "huge negative term");
}

TEST(Color, RgbAndRgba) {
    SwfColor rgb(1, 2, 3);
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(rgb)), "01 02 03");
    SwfColor rgba(1, 2, 3, 4);
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(rgba)), "01 02 03 04");
}

TEST(CXForm, MultiplyOnlyWithAlpha) {
    SwfCXForm cx;
    cx.SetMultiply(256, 256, 256, 128);
    // 256 has 9 magnitude bits, plus the sign.
    EXPECT_EQ(cx.Width(), 10);
    // 0, 1, 1010, then 256 256 256 128 in 10 bits each: 46 bits in 6 bytes.
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(cx)), "69 00 40 10 02 00");
}

TEST(CXForm, AddAndMultiplyAndWithoutAlpha) {
    SwfCXForm cx;
    cx.SetAdd(-1, 0, 1, 0);
    cx.SetMultiply(256, 0, 0, 0);
    ExpectCountMatchesWrite(cx);
    SwfCXForm plain;  // a new transform is CXFORM: no terms, width from the initial ones
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(plain)), "28");
}

TEST(CXForm, TermBeyondWidthFieldIsRefused) {
    SwfCXForm cx;
    // 16384 needs 15 + 1 bits, but the four-bit width field stops at 15. The setter takes the
    // value; the error comes on writing.
    cx.SetMultiply(16384, 256, 256, 256);
    ExpectOverflow([&] { swftest::WriteBytes(cx); }, "multiply 16384");
    SwfCXForm fits;
    fits.SetMultiply(16383, 256, 256, -16383);
    EXPECT_EQ(fits.Width(), 15);
    EXPECT_NO_THROW(swftest::WriteBytes(fits));
}

TEST(TagMatrix, IdentityIsTwoBytes) {
    // Scale flag 0, rotate flag 0, width 2 as 00010, then two zero coordinates of 2 bits: 11 bits,
    // padded to two bytes.
    TagMatrix m;
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(m)), "04 00");
}

TEST(TagMatrix, TranslationOnly) {
    TagMatrix m;
    m.SetTranslate(30, -45);
    // 0, 0, width 7 (00111), 30 = 0011110, -45 = 1010011.
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(m)), "0E 7A 98");
}

TEST(TagMatrix, ScaleOnly) {
    TagMatrix m;
    m.SetScale(2.0, 0.5);
    // 1, width 19 (10011), 0x20000 and 0x08000 in 19 bits, 0, width 2, 00, 00.
    const auto bytes = ExpectCountMatchesWrite(m);
    EXPECT_EQ(ToHex(bytes), "CD 00 00 08 00 00 80");
}

TEST(TagMatrix, RotationWritesCosAndSin) {
    TagMatrix m;
    m.Rotate(kPi / 2);
    // Index 1 holds the sine and index 3 its negative. The cosine is not exactly zero in floating
    // point, but it rounds to 0 in 16.16, so the scale pair is written 2 bits wide.
    const SwfMatrix e = m.Effective();
    EXPECT_NEAR(e[1], 1.0f, 1e-6);
    EXPECT_NEAR(e[3], -1.0f, 1e-6);
    EXPECT_TRUE(m.HasScale());
    EXPECT_TRUE(m.HasRotate());
    // 1, width 2, scale 0 and 0 (cos of a quarter turn), 1, width 18, sin 1.0 and -sin -1.0,
    // then the zero translation.
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(m)), "88 32 40 00 30 00 01 00");
}

TEST(TagMatrix, FullMatrixFlagsAndCopy) {
    TagMatrix m;
    m.SetMatrix(SwfMatrix(1, 0, 0, 0, 1, 0, 20, 40, 1));
    EXPECT_FALSE(m.HasScale());
    EXPECT_FALSE(m.HasRotate());
    // The 0.5 skew turns on both flags, although the two diagonal terms are still 1.
    m.SetMatrix(SwfMatrix(1, 0.5f, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_TRUE(m.HasRotate());
    EXPECT_TRUE(m.HasScale());
    TagMatrix copy(m);
    ASSERT_NE(copy.FullMatrix(), nullptr);
    EXPECT_NE(copy.FullMatrix(), m.FullMatrix());
    EXPECT_EQ(ToHex(swftest::WriteBytes(copy)), ToHex(swftest::WriteBytes(m)));
}

TEST(TagMatrix, ValuesBeyondTheRecordAreRefused) {
    TagMatrix big;
    big.SetScale(20000.0, 1.0);
    ExpectOverflow([&] { swftest::WriteBytes(big); }, "scale 20000");
    TagMatrix far;
    // 1.5e9 fits an int32 but needs 31 + 1 bits, beyond the five-bit width field, so SetMatrix
    // accepts it and the write refuses it.
    far.SetMatrix(SwfMatrix(1, 0, 0, 0, 1, 0, 1.5e9f, 0, 1));
    ExpectOverflow([&] { swftest::WriteBytes(far); }, "translation 1.5e9");
}

TEST(Rect, FrameRectangle) {
    // The arguments are both minimums and then both maximums, but the record stores x min, x max,
    // y min, y max. 11000 needs 14 + 1 bits, so the record is 5 + 4 * 15 = 65 bits, or 9 bytes.
    SwfRect r(RectWidthFor(0, 0, 11000, 8000), 0, 0, 11000, 8000);
    EXPECT_EQ(r.Width(), 15u);
    EXPECT_EQ(r.ByteSize(), 9u);
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(r)), "78 00 05 5F 00 00 0F A0 00");
}

TEST(Rect, CoordinateWiderThanWidthIsRefused) {
    // Four signed bits reach only 7, so 8 would need a width of 5.
    SwfRect r(4, 0, 0, 8, 0);
    ExpectOverflow([&] { swftest::WriteBytes(r); }, "8 in 4 bits");
    SwfRect wide(32, 0, 0, 1, 1);
    ExpectOverflow([&] { swftest::WriteBytes(wide); }, "width 32");
}

TEST(SwfString, Writes) {
    struct Case { const char* chars; uint32_t n; const char* bytes; uint32_t length; };
    // The string ends at the given count or at the first zero byte, whichever comes first: five
    // characters of ab, zero, cd keep only two.
    for (const Case& c : {Case{"", 0, "00", 0}, Case{"abc", 3, "61 62 63 00", 3}, Case{"abcdef", 2, "61 62 00", 2},
                          Case{"ab\0cd", 5, "61 62 00", 2}}) {
        SwfString s;
        s.Set(c.chars, c.n);
        EXPECT_EQ(s.Length(), c.length) << c.chars;
        EXPECT_EQ(ToHex(ExpectCountMatchesWrite(s)), c.bytes) << c.chars;
    }
    SwfString never;
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(never)), "00");
    SwfString fromStd;
    // The explicit length of 3 is needed to get the embedded zero into the std::string at all.
    fromStd.Set(std::string("x\0y", 3));
    EXPECT_EQ(fromStd.Length(), 1u);
    SwfString copy(fromStd);
    EXPECT_STREQ(copy.CStr(), "x");
}

}  // namespace
