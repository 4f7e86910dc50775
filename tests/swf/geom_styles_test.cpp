// Model fill and line styles as the records they add to a shape.
#include <gtest/gtest.h>

#include "swf/model/animation.h"
#include "swf/model/color_byte.h"
#include "swf/model/fill_style.h"
#include "swf/model/shape.h"
#include "swf/tags/define_shape_tag.h"
#include "tests/swf/support/geom_record_outline.h"

namespace {

using geomtest::DescribeRecords;

// The cast to a reference throws std::bad_cast when the style at `i` is another kind of fill, so a
// wrong kind fails the test instead of being misread. `i` counts from 0, while the shape's records
// select styles from 1.
const TagSolidFill& SolidAt(DefineShapeTag& tag, uint32_t i) {
    return dynamic_cast<const TagSolidFill&>(*tag.Shape().FillStyles()->At(i));
}

// A component is scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.2 gives 51. 1.2 would
// reach 306 and -0.3 would fall below zero; both stop at the ends of the byte.
TEST(GeomStyles, ColourComponentsScaleRoundAndClamp) {
    struct Case {
        float component;
        uint8_t byte;
    } cases[] = {{0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {1.2f, 255}, {-0.3f, 0}, {0.2f, 51}};
    for (const Case& c : cases) EXPECT_EQ(ColorByte(c.component), c.byte) << c.component;
}

TEST(GeomStyles, SolidFillsAreSelectedByTheirIndex) {
    DefineShapeTag tag("DefineShape3", 32);
    SwfSolidFill(1.0f, 0.5f, 0.0f, 1.0f).AddToShape(tag);
    SwfSolidFill(1.2f, 0.0f, 0.0f, 1.0f).AddToShape(tag);
    const SwfColor first = SolidAt(tag, 0).Color();
    EXPECT_EQ((std::vector<int>{first.red, first.green, first.blue, first.alpha}),
              (std::vector<int>{255, 128, 0, 255}));
    EXPECT_EQ(SolidAt(tag, 1).Color().red, 255);
    // Each AddToShape appends its style and then a change record that selects it by its one-based
    // place in the list, so the second fill is 2.
    EXPECT_EQ(DescribeRecords(tag.Shape()),
              (std::vector<std::string>{"style fill1=1", "style fill1=2"}));
}

TEST(GeomStyles, FillSidesSelectFillStyleZeroOrNothing) {
    DefineShapeTag tag("DefineShape3", 32);
    SwfSolidFill side0(0, 0, 0, 255);
    side0.mSide = SwfFillStyle::kSideFill0;
    side0.AddToShape(tag);
    SwfSolidFill none(0, 0, 0, 255);
    // 7 is neither side. The style's change record is still added, but its flags are 0 and it
    // selects nothing.
    none.mSide = 7;
    none.AddToShape(tag);
    const auto& records = tag.Shape().Records();
    ASSERT_EQ(records.size(), 2u);
    const auto* a = dynamic_cast<const TagChangeRecord*>(records[0].get());
    const auto* b = dynamic_cast<const TagChangeRecord*>(records[1].get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Flags(), TagChangeRecord::kFillStyle0);
    EXPECT_EQ(a->FillStyle0(), 1u);
    EXPECT_EQ(b->Flags(), 0u);
}

// Entries are added as 200, 0, 100 and must be kept as 0, 100, 200. Ten more on top of those three
// would make 13, but the list stops at 8.
TEST(GeomStyles, GradientEntriesKeepRatioOrderAndAtMostEight) {
    SwfGradientFill gradient(0);
    gradient.AddEntry(1.0f, 0.0f, 0.0f, 1.0f, 200);
    gradient.AddEntry(0, 255, 0, 255, 0);
    gradient.AddEntry(0.0f, 0.0f, 1.0f, 1.0f, 100);
    std::vector<uint16_t> ratios;
    for (const auto& e : gradient.mEntries) ratios.push_back(e.ratio);
    EXPECT_EQ(ratios, (std::vector<uint16_t>{0, 100, 200}));
    for (int i = 0; i < 10; ++i) gradient.AddEntry(0.0f, 0.0f, 0.0f, 1.0f, 50);
    EXPECT_EQ(gradient.mEntries.size(), 8u);

    DefineShapeTag tag("DefineShape3", 32);
    SwfGradientFill(1).AddToShape(tag);  // no entries: nothing at all
    EXPECT_EQ(tag.Shape().FillStyleCount(), 0u);
    EXPECT_TRUE(tag.Shape().Records().empty());
    gradient.AddToShape(tag);
    EXPECT_EQ(tag.Shape().FillStyleCount(), 1u);
}

// CloneFill must keep the derived type, which the casts check, along with the side, the colour and
// the gradient entries.
TEST(GeomStyles, ClonesKeepKindAndSide) {
    SwfSolidFill solid(0.25f, 0.5f, 0.75f, 1.0f);
    solid.mSide = SwfFillStyle::kSideFill0;
    auto copy = CloneFill(solid);
    auto* typed = dynamic_cast<SwfSolidFill*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->mB, 0.75f);
    EXPECT_EQ(typed->mSide, SwfFillStyle::kSideFill0);
    SwfGradientFill gradient(1);
    gradient.AddEntry(1.0f, 1.0f, 1.0f, 1.0f, 9);
    auto gradientCopy = CloneFill(gradient);
    ASSERT_NE(dynamic_cast<SwfGradientFill*>(gradientCopy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SwfGradientFill*>(gradientCopy.get())->mEntries.size(), 1u);
}

TEST(GeomStyles, LineStyleRecordAndSelection) {
    geomtest::RecordOutline outline;
    SwfLineStyle style(&outline);
    style.mR = 1.0f;
    style.mG = 1.5f;  // clamped, not wrapped
    style.mA = 0.5f;
    // 0.01 px is 0.2 twips, which would round to 0; the record must still get a width of 1.
    style.mWidth = 0.01f;
    style.AddToShape();
    const TagLineStyle* record = outline.Shape().LineStyles()->At(0);
    EXPECT_EQ(record->Width(), 1);
    EXPECT_EQ((std::vector<int>{record->Color().red, record->Color().green, record->Color().blue,
                                record->Color().alpha}),
              (std::vector<int>{255, 255, 0, 128}));
    EXPECT_EQ(DescribeRecords(outline.Shape()), (std::vector<std::string>{"style line=1"}));
}

}  // namespace
