// Shape records, style lists and the shape bit stream, checked against bit layouts worked out by
// hand from the SWF shape record formats.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "swf/tags/bit_writer.h"
#include "swf/tags/shape_records.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_shape.h"
#include "tests/swf/support/hex_pairs.h"
#include "tests/swf/support/swf_test_support.h"


using swftest::HexPairs;
using Bytes = std::vector<uint8_t>;
using swftest::ExpectCountMatchesWrite;
using swftest::ToHex;

namespace {

// A lone bit-stream record (shape records are written without alignment of their own).
Bytes BitRecordBytes(TagShapeRecord& record) {
  // The record is written twice, once to memory and once to a writer without a stream, which only
  // counts. Both passes must use the same calls, since FlushBits pads the last partial byte and so
  // affects the size.
  swftest::MemoryByteStream stream;
  SwfBitWriter writer(&stream);
  writer.BeginBits();
  record.Write(writer);
  writer.FlushBits();
  SwfBitWriter counter;
  counter.BeginBits();
  record.Write(counter);
  counter.FlushBits();
  EXPECT_EQ(counter.ByteCount(), stream.Bytes().size());
  return stream.Bytes();
}

// One expected layout. The factory returns the base type so that straight, curve, change and end
// records can share one table.
struct RecordCase {
  const char* name;
  std::function<std::unique_ptr<TagShapeRecord>()> make;
  const char* bytes;
};

std::unique_ptr<TagShapeRecord> Line(std::function<void(TagStraightLineRecord&)> set) {
  auto record = std::make_unique<TagStraightLineRecord>();
  set(*record);
  return record;
}

std::unique_ptr<TagShapeRecord> Change(std::function<void(TagChangeRecord&)> set) {
  auto record = std::make_unique<TagChangeRecord>();
  set(*record);
  return record;
}

// An edge record starts with 1 and a second bit that is 1 for straight or 0 for curved. Four bits
// then hold the coordinate width minus 2: 100 needs 7 + 1 = 8 bits, stored as 0110. A change
// record starts with 0, then flags for new styles, line, fill 1, fill 0 and move.
TEST(ShapeRecords, LoneRecordBitLayouts) {
  const RecordCase cases[] = {
      // 1 1 0110 0 0 01100100
      {"horizontal +100", [] { return Line([](auto& r) { r.SetHorizontal(100); }); }, "D8 64"},
      // 1 1 0000 0 1 11
      {"vertical -1", [] { return Line([](auto& r) { r.SetVertical(-1); }); }, "C1 C0"},
      // 1 1 0010 1 0011 1100
      {"general (3,-4)", [] { return Line([](auto& r) { r.SetLine(3, -4); }); }, "CA 78"},
      // 1 1 1111 0 0 then 65535 in 17 bits: the widest edge that fits
      {"horizontal 65535", [] { return Line([](auto& r) { r.SetHorizontal(65535); }); }, "FC 7F FF 80"},
      {"curve (10,0)(0,10)",
       [] {
         auto r = std::make_unique<TagCurveRecord>();
         r->SetCurve(10, 0, 0, 10);
         return std::unique_ptr<TagShapeRecord>(std::move(r));
       },
       // 1 0 0011 01010 00000 00000 01010
       "8D 40 02 80"},
      // 0 00001 00010 00 00
      {"move to origin", [] { return Change([](auto& r) { r.SetMoveTo(0, 0); }); }, "04 40"},
      // 0 00100 1 (one fill: one fill bit)
      {"fill style 1 of one",
       [] {
         return Change([](auto& r) {
           // A lone record has no shape to give it the width of its style indexes, so the number
           // of fills is set by hand.
           r.SetFillStyleCount(1);
           r.SetFillStyle1(1);
         });
       },
       "12"},
      // 0 01101 00010 00 00 1: fill style 1 in one bit, the line style in none
      {"single-style move", [] { return Change([](auto& r) { r.SetMoveToSingleStyle(0, 0); }); }, "34 41"},
      {"end", [] { return std::unique_ptr<TagShapeRecord>(std::make_unique<TagEndOfShapeRecord>()); }, "00"},
  };
  for (const auto& c : cases) {
    auto record = c.make();
    EXPECT_EQ(ToHex(BitRecordBytes(*record)), ToHex(HexPairs(c.bytes))) << c.name;
  }
}

// The setters accept these values and the error is raised when the shape is written. An edge has
// at most 15 + 2 = 17 bits, and 65536 needs 17 + 1. The width is taken from the magnitude, so
// -65536 is refused too, although 17 bits of two's complement could hold it.
TEST(ShapeRecords, ValuesBeyondTheirFieldsRaise) {
  const std::pair<const char*, std::function<void(TagShape&)>> cases[] = {
      {"edge of 65536", [](TagShape& s) { s.NewStraightEdgeRecord()->SetHorizontal(65536); }},
      {"edge of -65536", [](TagShape& s) { s.NewStraightEdgeRecord()->SetLine(0, -65536); }},
      {"curve anchor of 70000", [](TagShape& s) { s.NewCurveRecord()->SetCurve(0, 0, 70000, 0); }},
      {"move of 2^30", [](TagShape& s) { s.NewChangeRecord()->SetMoveTo(1 << 30, 0); }},
      {"fill index past the fill bits", [](TagShape& s) { s.NewChangeRecord()->SetFillStyle1(2); }},
      {"line index without line styles", [](TagShape& s) { s.NewChangeRecord()->SetLineStyle(1); }},
      {"edge never set", [](TagShape& s) { s.NewStraightEdgeRecord(); }},
  };
  for (const auto& [name, add] : cases) {
    // A new shape for each case, with one fill and no lines. Fill indexes therefore get one bit,
    // which cannot hold 2, and line indexes get none, which cannot hold 1.
    TagShape shape(true, true);
    shape.NewSolidFill();
    // Kept outside the try block, so an exception from a setter would fail the test rather than
    // pass for the write error.
    add(shape);
    try {
      ExpectCountMatchesWrite(shape);
      ADD_FAILURE() << name << ": no exception";
    } catch (const SwfException& e) {
      EXPECT_EQ(e.code, kSwfErrorFieldOverflow) << name;
      EXPECT_NE(e.message, nullptr) << name;
    }
  }
  // The largest move that fits the 5-bit width is written.
  TagShape shape(true, true);
  // Both coordinates have 30 magnitude bits, so with the sign they need 31, the highest width that
  // five bits can state.
  shape.NewChangeRecord()->SetMoveTo((1 << 30) - 1, -((1 << 30) - 1));
  EXPECT_NO_THROW(ExpectCountMatchesWrite(shape));
}

// One solid RGBA fill, no line style; move with fill, two axis edges, a diagonal, a curve and the
// end, all in one bit stream after the style lists.
TEST(TagShapeWrite, StylesThenOneContinuousRecordStream) {
  TagShape shape(true, true);
  shape.NewSolidFill()->SetColor(0xFF, 0, 0, 0xFF);
  auto* start = shape.NewChangeRecord();
  start->SetMoveTo(0, 0);
  start->SetFillStyle1(1);
  shape.NewStraightEdgeRecord()->SetHorizontal(100);
  shape.NewStraightEdgeRecord()->SetVertical(100);
  // This record takes 7 + 2 * 8 = 23 bits, so the curve begins on the last bit of the second byte
  // 39. Aligning records to bytes would change everything after this point.
  shape.NewStraightEdgeRecord()->SetLine(-100, -100);
  shape.NewCurveRecord()->SetCurve(10, 0, 0, 10);
  shape.NewEndRecord();
  // The style part is one fill of type 00 with its RGBA, a line count of 00, and 10 for one fill
  // bit and no line bits. The move and the fill share one change record, 14 41.
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(shape)), ToHex(HexPairs("01 00 FF0000FF  00  10"
                                                 "14 41 D8 64 D9 64 DB 39 39 1A 80 05 00")));
}

TEST(TagShapeWrite, NewStylesRecordSwitchesTheStyleWidths) {
  TagShape shape(true, false);
  shape.NewSolidFill()->SetColor(0x11, 0x22, 0x33, 0x44);  // alpha dropped: RGB shape
  // This record still writes its own indexes with the old widths, one fill bit and no line bits.
  // The new lists follow on a byte boundary, and later records use the new widths.
  shape.NewStylesRecord();
  ASSERT_NE(shape.CurrentStylesShape(), nullptr);
  // Styles added here go into the new lists carried by the record, not into the lists at the head
  // of the shape.
  TagShape& styles = *shape.CurrentStylesShape();
  styles.NewSolidFill()->SetColor(0, 0xFF, 0);
  auto* thin = styles.NewLineStyle();
  thin->SetWidth(20);
  thin->SetColor(0, 0, 0xFF, 0x80);
  auto* thick = styles.NewLineStyle();
  thick->SetWidth(40);
  thick->SetColor(0x11, 0x22, 0x33);
  shape.NewChangeRecord()->SetLineStyle(2);  // needs the two line bits of the new styles
  shape.NewEndRecord();
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(shape)),
            ToHex(HexPairs("01 00 112233  00  10"
                      "7C 20"                                 // 0 11111 00001 0 0 0 0, aligned
                      "01 00 00FF00  02 1400 0000FF 2800 112233"  // the new lists
                      "12"                                    // fill bits 1, line bits 2
                      "22 00")));                             // 0 01000 10, end, padding
}

// Without style lists the style calls return null and add nothing, so callers must check the
// result. The bit widths are still written, and the empty fill list counts as one fill bit, which
// lets the move select fill 1.
TEST(TagShapeWrite, GlyphShapeWithoutStyleLists) {
  TagShape glyph(false, false);
  EXPECT_EQ(glyph.NewSolidFill(), nullptr);
  EXPECT_EQ(glyph.NewLineStyle(), nullptr);
  glyph.NewChangeRecord()->SetMoveToSingleStyle(0, 0);
  glyph.NewEndRecord();
  // fill bits 1, line bits 0; then 0 01101 00010 00 00 1, end
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(glyph)), ToHex(HexPairs("10 34 41 00")));
}

TEST(StyleLists, CountByteAndExtendedCount) {
  // Counts up to 254 take one byte. From 255 on, an FF byte is followed by the count in 16 bits,
  // low byte first: 300 is 0x012C, so FF 2C 01.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00"}, {1, "01"}, {254, "FE"}, {255, "FF FF 00"}, {300, "FF 2C 01"}, {65535, "FF FF FF"}};
  for (const auto& [count, prefix] : cases) {
    TagLineStyleArray lines(false);
    for (uint32_t i = 0; i < count; ++i) lines.Add(std::make_unique<TagLineStyle>(false));
    const auto bytes = ExpectCountMatchesWrite(lines);
    const auto expected_prefix = HexPairs(prefix);
    // An RGB line style is 5 bytes, two for the width and three for the colour.
    ASSERT_EQ(bytes.size(), expected_prefix.size() + 5u * count) << count;
    EXPECT_EQ(ToHex({bytes.begin(), bytes.begin() + static_cast<long>(expected_prefix.size())}),
              ToHex(expected_prefix))
        << count;
  }
  TagLineStyleArray too_many(false);
  // One more than the 16-bit count can hold; adding succeeds and writing throws.
  for (uint32_t i = 0; i < 65536; ++i) too_many.Add(std::make_unique<TagLineStyle>(false));
  EXPECT_THROW(ExpectCountMatchesWrite(too_many), SwfException);
}

TEST(StyleLists, FillListOf300AndTheStyleBitLimit) {
  TagShape shape(true, false);
  for (int i = 0; i < 300; ++i) shape.NewSolidFill()->SetColor(1, 2, 3);
  auto bytes = ExpectCountMatchesWrite(shape);
  // Seven bytes cover the three-byte count and the first fill, which is its type 00 and three
  // colour bytes.
  EXPECT_EQ(ToHex({bytes.begin(), bytes.begin() + 7}), ToHex(HexPairs("FF 2C 01 00 010203")));
  // 300 fills, no lines, then fill bits 9 and line bits 0.
  ASSERT_EQ(bytes.size(), 3u + 300u * 4u + 1u + 1u);
  // 300 lies between 256 and 511, so an index needs 9 bits: the high half of the byte is 9 and the
  // low half 0.
  EXPECT_EQ(bytes.back(), 0x90);

  TagShape crowded(true, false);
  // 32768 is 2^15 and needs 16 bits, while 32767 fills would still fit in 15.
  for (int i = 0; i < 32768; ++i) crowded.NewSolidFill();
  EXPECT_THROW(ExpectCountMatchesWrite(crowded), SwfException);  // 16 fill bits do not fit four bits
}

TEST(FillStyles, EveryKindByteForByte) {
  TagShape shape(true, true);
  // Passing true gives type 18 (0x12). AddGradient takes the ratio last, but each stop is written
  // with the ratio first and the colour after it.
  auto* gradient = shape.NewGradientFill(true);
  gradient->AddGradient(0xFF, 0, 0, 0x80, 0);
  gradient->AddGradient(0, 0, 0xFF, 0xFF, 255);
  auto* clipped = shape.NewClippedBitmapFill();
  clipped->bitmapId = 7;
  auto* tiled = shape.NewTiledBitmapFill();
  tiled->bitmapId = 0x0102;
  // type 18, identity matrix 04 00, two stops with RGBA; type 65 id 7 matrix; type 64.
  auto bytes = ExpectCountMatchesWrite(shape);
  EXPECT_EQ(ToHex(bytes), ToHex(HexPairs("03"
                                    "12 0400 02 00 FF000080 FF 0000FFFF"
                                    "41 0700 0400"
                                    "40 0201 0400"
                                    "00"
                                    "20")));  // fill bits 2, line bits 0
  // Two stops exist already, so these six bring the gradient to its limit of eight. The ninth is
  // refused by AddGradient itself, not at write time.
  for (int i = 2; i < 8; ++i) gradient->AddGradient(0, 0, 0, 0, 0);
  EXPECT_THROW(gradient->AddGradient(0, 0, 0, 0, 0), SwfException);
}

TEST(FillStyles, FactoryByType) {
  for (uint32_t type : {0u, 16u, 18u, 64u, 65u}) {
    auto style = NewFillStyleOfType(type, true);
    ASSERT_NE(style, nullptr) << type;
    EXPECT_EQ(style->Type(), type);
  }
  // A type without a class gives null rather than an exception, so the result must be checked
  // before use.
  EXPECT_EQ(NewFillStyleOfType(1, true), nullptr);
  EXPECT_EQ(NewFillStyleOfType(66, false), nullptr);
}

TEST(ChangeRecord, CopiesKeepTheMoveButNotTheNewStyles) {
  TagShape shape(true, true);
  TagChangeRecord* with_styles = shape.NewStylesRecord();
  // Copying drops the new style lists, so the copy does not share the styles that belong to the
  // original's shape.
  TagChangeRecord copy(*with_styles);
  EXPECT_EQ(copy.NewStyles(), nullptr);
  // Without its shape the copy writes no new-styles flag: 0 01111 00001 0 0 0 0 (one fill bit of
  // an empty list, no line bits).
  EXPECT_EQ(ToHex(BitRecordBytes(copy)), ToHex(HexPairs("3C 20")));

  TagChangeRecord fill_only;
  fill_only.SetFillStyle1(1);
  // With no move in the record there is nothing to keep, and the result is null.
  EXPECT_EQ(fill_only.CopyMoveOnly(), nullptr);
  TagChangeRecord moved;
  moved.SetMoveTo(-5, 7);
  moved.SetFillStyle0(1);
  // Keeps the coordinates and clears the other flags, so fill style 0 is lost in the result.
  auto move_copy = moved.CopyMoveOnly();
  ASSERT_NE(move_copy, nullptr);
  EXPECT_EQ(move_copy->Flags(), TagChangeRecord::kMoveTo);
  EXPECT_EQ(move_copy->MoveX(), -5);
  EXPECT_EQ(move_copy->MoveY(), 7);
}

TEST(ShapeRecords, DebugDumpLines) {
  TagChangeRecord move;
  move.SetMoveTo(-5, 7);
  TagStraightLineRecord line;
  line.SetLine(3, -4);
  TagCurveRecord curve;
  curve.SetCurve(1, 2, 3, 4);
  // Dump prints to standard output, so capturing has to start before the first call; reading the
  // captured text also ends the capture.
  testing::internal::CaptureStdout();
  move.Dump();
  line.Dump();
  curve.Dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "<moveto x=\"-5\" y=\"7\"/>\n"
            "<rlineto x=\"3\" y=\"-4\"/>\n"
            "<rcurveto x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n");
}

}  // namespace
