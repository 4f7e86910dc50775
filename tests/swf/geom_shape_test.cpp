// Shapes and clipping shapes: tag bytes worked out by hand, bounds padding, pixel rounding,
// the shape tag kinds by option word, state rules and objects.
#include <gtest/gtest.h>

#include "swf/model/animation.h"
#include "swf/model/clipping_shape.h"
#include "swf/model/frame.h"
#include "swf/model/text.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/tags/define_shape_tag.h"
#include "tests/swf/support/geom_bits.h"
#include "tests/swf/support/geom_record_outline.h"
#include "tests/swf/support/swf_test_support.h"

namespace {

using geomtest::Bits;
using geomtest::Concat;
using geomtest::DescribeRecords;

// Checks shapes from drawing calls down to finished tag bytes. A shape must be in use before it
// accepts drawing, CreateTags then fixes its bounds and records, and later drawing is ignored.
// Callers work in pixels while the tags hold twips, so the tests also pin down rounding, stroke
// padding and line widths. The movie's option word decides which tags a shape gets, and the last
// tests cover objects, references and ownership by frames. This helper draws a 10 px square, 200
// twips a side.
void DrawSquare(SwfShape& shape) {
    shape.MoveTo(0, 0);
    shape.LineTo(10, 0);
    shape.LineTo(10, 10);
    shape.LineTo(0, 10);
    shape.ClosePath();
}

// Joins the bytes of a character's tags in file order. TakeTags hands the tags over, so this
// belongs after CreateTags and after any look at the tags through the character.
std::vector<uint8_t> TagBytes(SwfCharacter& character) {
    std::vector<uint8_t> bytes;
    for (auto& tag : character.TakeTags()) {
        const auto b = swftest::WriteTagBytes(*tag);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// The records of the square from (0, 0) to (200, 200) twips, after the style selections.
const char* const kSquareRecords =
    "0 00001 00010 00 00"        // move to (0, 0)
    "11 0111 0 0 011001000"      // horizontal +200
    "11 0111 0 1 011001000"      // vertical +200
    "11 0111 0 0 100111000"      // horizontal -200
    "11 0111 0 1 100111000"      // vertical -200
    "000000";                    // end

TEST(GeomShape, RedSquareBytes) {
    SwfAnimation movie;
    // Set before the shape is made, because a shape already has its tags when it is created.
    movie.mFlags = SwfAnimation::kFlagMysteryTag;
    SwfShape* shape = movie.NewShape();
    shape->Use();
    shape->SetFillStyle(SwfSolidFill(1.0f, 0.0f, 0.0f, 1.0f));
    DrawSquare(*shape);
    shape->CreateTags();
    // A tag header is the code times 64 plus the length, low byte first: 32 · 64 + 28 = 0x081C. In
    // the edges, 0111 is 7 and stands for 7 + 2 = 9 bits, enough for 200 and its sign. The shape
    // records come to 96 bits, or 12 bytes, of the 28.
    const auto expected = Concat({
        swftest::Hex("40 06"),           // tag 25, empty
        swftest::Hex("1C 08"),           // DefineShape3, 28 bytes
        swftest::Hex("01 00"),           // character id 1
        Bits("01001 000000000 011001000 000000000 011001000"),  // RECT 0..200, 9 bits
        swftest::Hex("01 00 FF 00 00 FF"),  // one solid RGBA fill
        swftest::Hex("00"),              // no line styles
        swftest::Hex("10"),              // fill bits 1, line bits 0
        Bits(std::string("0 00100 1") + kSquareRecords),  // select fill style 1, the square
    });
    EXPECT_EQ(swftest::ToHex(TagBytes(*shape)), swftest::ToHex(expected));
}

// Using a mask gives it a red fill and a hairline. A second Use must add neither styles nor
// selections, or the bytes would differ. Compared with the plain square, the line style adds 6
// bytes and its selection pushes the records into one more, so 28 becomes 35.
TEST(GeomShape, ClippingSquareBytesAndIdempotentUse) {
    for (int uses : {1, 2}) {
        SwfAnimation movie;
        movie.mFlags = SwfAnimation::kFlagMysteryTag;
        SwfClippingShape* mask = movie.NewClippingShape();
        for (int i = 0; i < uses; ++i) mask->Use();
        DrawSquare(*mask);
        mask->CreateTags();
        const auto expected = Concat({
            swftest::Hex("40 06 23 08 01 00"),  // tag 25; DefineShape3 of 35 bytes, id 1
            // the hairline pads by half a twip, rounded away from zero: -1 .. 201
            Bits("01001 111111111 011001001 111111111 011001001"),
            swftest::Hex("01 00 FF 00 00 FF"),  // opaque red fill
            swftest::Hex("01 01 00 00 00 00 FF"),  // one line style: 1 twip, opaque black
            swftest::Hex("11"),                 // fill bits 1, line bits 1
            Bits(std::string("0 00100 1") + "0 01000 1" + kSquareRecords),
        });
        EXPECT_EQ(swftest::ToHex(TagBytes(*mask)), swftest::ToHex(expected)) << uses << " uses";
        // A mask cannot be placed as an ordinary object; it is placed through a clipping object,
        // whose clip depth starts at 0.
        EXPECT_EQ(mask->NewObject(), nullptr);
        SwfClippingObject* clip = mask->NewClippingObject();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->mClipDepth, 0u);
        EXPECT_EQ(clip->Character(), mask);
    }
}

// Bit 1 chooses tag 2 in place of 32, and bit 4 puts tag 25 in front. The two work independently,
// as 5 shows.
TEST(GeomShape, TagKindsFollowTheOptionWord) {
    struct Case {
        uint32_t flags;
        std::vector<uint16_t> codes;
    } cases[] = {{0, {32}}, {1, {2}}, {4, {25, 32}}, {5, {25, 2}}};
    for (const Case& c : cases) {
        SwfAnimation movie;
        movie.mFlags = c.flags;
        SwfShape* shape = movie.NewShape();
        std::vector<uint16_t> codes;
        for (const auto& tag : shape->OwnTags()) codes.push_back(tag->Code());
        EXPECT_EQ(codes, c.codes) << "flags " << c.flags;
    }
}

// The wider line is 2 px, or 40 twips, so 20 are added on each side: x runs from 0 - 20 to 200 +
// 20, and the flat y range becomes -20 to 20.
TEST(GeomShape, StrokePadsTheBoundsByHalfTheWidestLine) {
    SwfAnimation movie;
    SwfShape* shape = movie.NewShape();
    shape->Use();
    shape->SetLineStyle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    shape->SetLineStyle(0.0f, 0.0f, 0.0f, 1.0f, 2.0f);
    shape->MoveTo(0, 0);
    shape->LineTo(10, 0);
    shape->CreateTags();
    const SwfRect& b = shape->ShapeTag()->Bounds();
    EXPECT_EQ((std::vector<int32_t>{b.XMin(), b.YMin(), b.XMax(), b.YMax()}),
              (std::vector<int32_t>{-20, -20, 220, 20}));
}

TEST(GeomShape, PixelCoordinatesRoundHalfAwayFromZero) {
    SwfAnimation movie;
    SwfShape* shape = movie.NewShape();
    shape->Use();
    // 0.125 px is exactly 2.5 twips and has an exact binary form, so this is a true tie in both
    // directions. The line then runs from (3, -3) to (20, 40), a step of 17 and 43.
    shape->MoveTo(0.125f, -0.125f);
    shape->LineTo(1, 2);
    shape->CreateTags();
    const auto lines = DescribeRecords(shape->ShapeTag()->Shape());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "move 3 -3");
    EXPECT_EQ(lines[1], "line 17 43");
}

// Zero stays zero, but a positive width never drops below one twip: 0.01 px is 0.2 twips and
// becomes 1. Huge widths stop at 65535, the most a 16-bit field can hold.
TEST(GeomShape, LineWidthsInTwips) {
    struct Case {
        float px;
        uint16_t twips;
    } cases[] = {{0.0f, 0}, {0.01f, 1}, {0.04f, 1}, {0.05f, 1}, {1.5f, 30}, {2.0f, 40}, {1e9f, 65535}};
    for (const Case& c : cases) EXPECT_EQ(LineWidthTwips(c.px), c.twips) << c.px;
}

TEST(GeomShape, DrawingAndFinishingNeedTheShapeInUse) {
    SwfAnimation movie;
    SwfShape* shape = movie.NewShape();
    shape->MoveTo(0, 0);
    shape->LineTo(5, 5);
    // Without Use, drawing is dropped and CreateTags leaves the state as new, so the shape can
    // still be used afterwards.
    shape->CreateTags();
    EXPECT_EQ(shape->TagState(), SwfDefinition::kStateNew);
    EXPECT_TRUE(shape->Outline().Paths().empty());
    shape->Use();
    shape->CreateTags();
    EXPECT_EQ(shape->TagState(), SwfDefinition::kStateReady);
    // only the end record: no drawing, no styles
    EXPECT_EQ(DescribeRecords(shape->ShapeTag()->Shape()), (std::vector<std::string>{"end"}));
    const SwfRect& b = shape->ShapeTag()->Bounds();
    EXPECT_EQ((std::vector<int32_t>{b.XMin(), b.YMin(), b.XMax(), b.YMax()}),
              (std::vector<int32_t>{0, 0, 0, 0}));
    shape->LineTo(9, 9);  // finished: ignored
    EXPECT_TRUE(shape->Outline().Paths().empty());
}

TEST(GeomShape, DeferredShapeFinishesOnlyWhenForced) {
    SwfAnimation movie;
    // The last argument makes the shape deferred: CreateTags leaves it in use and Finish(true)
    // completes it. Being declared after the movie, it is destroyed first, while the movie it
    // points to still exists.
    SwfShape shape(&movie, &movie, true);
    shape.Use();
    shape.MoveTo(0, 0);
    shape.LineTo(1, 0);
    shape.CreateTags();
    EXPECT_EQ(shape.TagState(), SwfDefinition::kStateInUse);
    shape.Finish(true);
    EXPECT_EQ(shape.TagState(), SwfDefinition::kStateReady);
}

// The origin is taken when the object is made and is not updated later. The early object keeps 0
// although the shape is drawn afterwards; the late one gets (10 + 30) / 2 = 20 and (20 + 60) / 2 =
// 40, in pixels.
TEST(GeomShape, ObjectsStartAtTheCentreOfTheBounds) {
    SwfAnimation movie;
    SwfShape* shape = movie.NewShape();
    SwfObject* early = shape->NewObject();
    shape->Use();
    shape->MoveTo(10, 20);
    shape->LineTo(30, 60);
    SwfObject* late = shape->NewObject();
    EXPECT_EQ(early->mOriginX, 0.0);
    EXPECT_EQ(late->mOriginX, 20.0);
    EXPECT_EQ(late->mOriginY, 40.0);
    EXPECT_EQ(late->Character(), shape);
}

TEST(GeomShape, CurvedShapeBoundsHoldTheWholeCircle) {
    // A circle of radius 100 px from four cubics: the bounds must reach the curve's extreme
    // points, which here are the anchors, and no further than the rounding allows.
    SwfAnimation movie;
    SwfShape* shape = movie.NewShape();
    shape->Use();
    const float r = 100.0f;
    // The usual factor 4/3 · (√2 - 1) places the controls so that one cubic closely follows a
    // quarter circle.
    const float k = 0.5522847f * r;
    shape->MoveTo(r, 0.0f);
    shape->CurveTo(r, k, k, r, 0.0f, r);
    shape->CurveTo(-k, r, -r, k, -r, 0.0f);
    shape->CurveTo(-r, -k, -k, -r, 0.0f, -r);
    shape->CurveTo(k, -r, r, -k, r, 0.0f);
    shape->CreateTags();
    const SwfRect& b = shape->ShapeTag()->Bounds();
    // Negating the minimums lets one range test all four sides. The radius is 2000 twips, and no
    // line style is set, so stroke padding cannot hide a bound that is too small.
    for (int32_t v : {-b.XMin(), -b.YMin(), b.XMax(), b.YMax()}) {
        EXPECT_GE(v, 2000);
        EXPECT_LE(v, 2002);
    }
}

TEST(GeomShape, BitmapFillNamesItsBitmapAsAReference) {
    SwfAnimation movie;
    SwfShape* bitmapStandIn = movie.NewShape();  // any character gives the id
    SwfShape* shape = movie.NewShape();
    shape->SetFillStyle(SwfBitmapFill(*bitmapStandIn, 0));
    std::vector<uint32_t> ids;
    // The list holds the bitmap's id alone; the shape's own id is not a reference.
    shape->AddReferencedIds(ids);
    EXPECT_EQ(ids, std::vector<uint32_t>{bitmapStandIn->CharacterId()});
}

}  // namespace

namespace {

// A frame made with false refuses definitions by returning null, while one made with true creates
// them, owns them and is their factory.
TEST(GeomShape, FrameFactoriesOwnTheirShapesAndRefuseWithoutDefining) {
    SwfAnimation movie;
    SwfFrame* clipFrame = movie.NewFrame(false);
    EXPECT_EQ(clipFrame->NewShape(), nullptr);
    EXPECT_EQ(clipFrame->NewClippingShape(), nullptr);
    EXPECT_EQ(clipFrame->NewText(), nullptr);
    EXPECT_EQ(clipFrame->NewFont(), nullptr);
    SwfFrame* frame = movie.NewFrame(true);
    SwfShape* shape = frame->NewShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Factory(), frame);
    ASSERT_EQ(frame->Definitions().size(), 1u);
    EXPECT_EQ(frame->Definitions()[0].get(), shape);
    SwfText* mask = frame->NewClippingText();
    // The first Use already creates the mask shape, before CreateTags, and the frame owns it as a
    // further definition. The second Use must not create another, or the count below would be
    // four.
    mask->Use();
    mask->Use();
    EXPECT_EQ(mask->NewObject(), nullptr);
    ASSERT_NE(mask->Shape(), nullptr);
    EXPECT_EQ(frame->Definitions().size(), 3u);  // shape, clipping text and its mask shape
}

}  // namespace
