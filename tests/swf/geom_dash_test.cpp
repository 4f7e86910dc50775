// Dashed stroking: straight and curved segments, carries between segments, and the refusal of
// patterns that can never advance.
#include <gtest/gtest.h>

#include "swf/geometry/geometry_errors.h"
#include "swf/model/line_style.h"
#include "swf/tags/swf_exception.h"
#include "tests/swf/support/geom_record_outline.h"

namespace {

using geomtest::DescribeRecords;
using geomtest::RecordOutline;
using Lines = std::vector<std::string>;

// Lengths in pixels, as the line style keeps them (x 20 gives twips).
SwfDashPattern Pattern(std::initializer_list<float> pixels) {
    SwfDashPattern pattern;
    for (float p : pixels) pattern.Append(p);
    return pattern;
}

TEST(GeomDash, PatternLengthsAreTwipsAndWrap) {
    SwfDashPattern pattern = Pattern({3, 2});
    EXPECT_EQ(pattern.NextLength(), 60.0f);
    EXPECT_EQ(pattern.NextLength(), 40.0f);
    EXPECT_EQ(pattern.NextLength(), 60.0f);
    EXPECT_EQ(SwfDashPattern().NextLength(), 0.0f);
}

TEST(GeomDash, StraightSegmentWorkedExample) {
    RecordOutline outline;
    SwfDashPattern pattern = Pattern({6.4f, 3.2f});  // 128 and 64 twips
    SwfStraightSegment segment(&outline, {0, 0}, {1024, 0});
    segment.EmitDashed(&pattern, 0, 0);
    EXPECT_EQ(DescribeRecords(outline.Shape()),
              (Lines{"move 128 0", "line -128 0", "move 320 0", "line -128 0", "move 512 0",
                     "line -128 0", "move 704 0", "line -128 0", "move 896 0", "line -128 0",
                     "move 1024 0", "line -64 0"}));
    EXPECT_FLOAT_EQ(segment.GetDashCarry(), 64.0f);
    EXPECT_EQ(segment.GetGapCarry(), 0.0f);
}

TEST(GeomDash, ZeroLengthDashesAreFiveTwipMarks) {
    RecordOutline outline;
    SwfDashPattern straightPattern = Pattern({0, 10});
    SwfStraightSegment straight(&outline, {0, 0}, {300, 0});
    straight.EmitDashed(&straightPattern, 0, 0);
    const Lines lines = DescribeRecords(outline.Shape());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "move 0 0");
    EXPECT_EQ(lines[1], "line 5 0");

    RecordOutline curveOutline;
    SwfDashPattern curvePattern = Pattern({0, 100});
    SwfCurveSegment curve(&curveOutline, {0, 0}, {100, 0}, {50, 50});
    curve.EmitDashed(&curvePattern, 0, 0);
    const Lines curveLines = DescribeRecords(curveOutline.Shape());
    ASSERT_FALSE(curveLines.empty());
    EXPECT_EQ(curveLines[0], "line 5 0");
}

TEST(GeomDash, ASegmentNeedingTooManyDashesIsAGeometryError) {
    // 10^8 twips in dashes and gaps of 2 twips.
    SwfDashPattern pattern = Pattern({0.1f, 0.1f});
    RecordOutline outline;
    SwfStraightSegment straight(&outline, {0, 0}, {1e8, 0});
    try {
        straight.EmitDashed(&pattern, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const SwfException& e) {
        EXPECT_EQ(e.code, 10);
        EXPECT_EQ(e.object, &straight);
    }
    // The refusal comes before the records could exhaust memory.
    EXPECT_LE(outline.Shape().Records().size(), 2u * (1u << 18));

    // The same segment in dashes and gaps of 100000 twips: 500 dashes.
    RecordOutline coarseOutline;
    SwfDashPattern coarse = Pattern({5000.0f, 5000.0f});
    SwfStraightSegment longSegment(&coarseOutline, {0, 0}, {1e8, 0});
    longSegment.EmitDashed(&coarse, 0, 0);
    int moves = 0;
    for (const std::string& line : DescribeRecords(coarseOutline.Shape()))
        moves += line.rfind("move", 0) == 0;
    EXPECT_EQ(moves, 500);
}

TEST(GeomDash, LongGapCarriesThroughWithoutDrawing) {
    RecordOutline outline;
    SwfDashPattern pattern = Pattern({1, 1});
    SwfStraightSegment straight(&outline, {0, 0}, {100, 0});
    straight.EmitDashed(&pattern, 0, 250);
    EXPECT_FLOAT_EQ(straight.GetGapCarry(), 150.0f);
    SwfCurveSegment curve(&outline, {0, 0}, {100, 0}, {50, 10});
    curve.EmitDashed(&pattern, 7, 250);
    EXPECT_FLOAT_EQ(curve.GetGapCarry(), 150.0f);
    EXPECT_FLOAT_EQ(curve.GetDashCarry(), 7.0f);
    EXPECT_TRUE(outline.Shape().Records().empty());
}

TEST(GeomDash, ClosedCurvePassesItsCarriesOn) {
    RecordOutline outline;
    SwfDashPattern pattern = Pattern({1, 1});
    SwfCurveSegment curve(&outline, {10, 10}, {10, 10}, {50, 90});
    curve.EmitDashed(&pattern, 3, 0);
    EXPECT_EQ(curve.GetDashCarry(), 3.0f);
    EXPECT_EQ(curve.GetGapCarry(), 0.0f);
    EXPECT_TRUE(outline.Shape().Records().empty());
}

TEST(GeomDash, DashLongerThanCurveDrawsItWholeAndCarriesTheRest) {
    RecordOutline outline;
    SwfDashPattern pattern = Pattern({50, 1});  // 1000 twips
    SwfCurveSegment curve(&outline, {0, 0}, {100, 0}, {50, 40});
    curve.EmitDashed(&pattern, 0, 0);
    EXPECT_EQ(DescribeRecords(outline.Shape()), (Lines{"curve 50 40 50 -40"}));
    EXPECT_FLOAT_EQ(curve.GetDashCarry(), 900.0f);  // the chord is 100 twips
    EXPECT_EQ(curve.GetGapCarry(), 0.0f);
}

TEST(GeomDash, DashedRectangleGivesTheExpectedPieces) {
    // 100 x 50 px rectangle, dashes of 10 px with gaps of 10 px: each side holds whole
    // dash-gap cycles, so 5 + 2.5 + 5 + 2.5 cycles; the half cycles carry across corners.
    RecordOutline outline;
    SwfLineStyle style(&outline);
    style.mA = 1.0f;
    style.mWidth = 1.0f;
    style.AddDash(10.0f, 10.0f);
    outline.NewPath(&style);
    outline.MoveTo(false, 0, 0);
    outline.LineTo(2000, 0);
    outline.LineTo(2000, 1000);
    outline.LineTo(0, 1000);
    outline.ClosePath();
    outline.EmitRecords();
    EXPECT_EQ(outline.StyleGroups(), 1);
    int moves = 0;
    int edges = 0;
    for (const std::string& line : DescribeRecords(outline.Shape())) {
        if (line.rfind("move", 0) == 0) ++moves;
        if (line.rfind("line", 0) == 0) ++edges;
    }
    // 5 + 3 + 5 + 2 dashes, and a 5-twip mark where a dash would begin exactly at the end of
    // the first and the last side (that dash is carried on whole)
    EXPECT_EQ(edges, 17);
    EXPECT_EQ(moves, 1 + 17);  // the sub-path move and one per dash piece
}

TEST(GeomDash, PatternsThatCannotAdvanceAreRefused) {
    RecordOutline outline;
    SwfLineStyle style(&outline);
    EXPECT_THROW(style.AddDash(-1.0f, 2.0f), SwfException);
    EXPECT_THROW(style.SetDashPattern(SwfDashPattern()), SwfException);
    EXPECT_THROW(style.SetDashPattern(Pattern({0, 0})), SwfException);
    EXPECT_TRUE(style.IsSolid());
    style.SetDashPattern(Pattern({0, 0.05f}));  // dots a twip apart still advance
    EXPECT_FALSE(style.IsSolid());

    // A pattern emptied after it was given is caught when the outline is emitted.
    style.DashPattern().Clear();
    outline.NewPath(&style);
    outline.MoveTo(false, 0, 0);
    outline.LineTo(100, 0);
    try {
        outline.EmitRecords();
        ADD_FAILURE() << "an empty pattern was emitted";
    } catch (const SwfException& e) {
        EXPECT_EQ(e.code, kSwfErrorInvalidGeometry);
    }
}

}  // namespace
