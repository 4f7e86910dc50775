// Outline drawing, bounds, record emission and the splitting of edges too wide for a record.
#include <gtest/gtest.h>

#include "swf/geometry/edge_records.h"
#include "swf/model/line_style.h"
#include "tests/swf/support/geom_record_outline.h"

namespace {

using geomtest::DescribeRecords;
using geomtest::RecordOutline;
using geomtest::SumEdges;
using Lines = std::vector<std::string>;

// Checks how an outline collects drawing steps, measures them and turns them into shape records.
// Coordinates go in as whole twips, GetBounds reports pixels (20 twips each), and records hold
// steps relative to the previous point. Emission comes last, since it reads the paths, styles and
// offset gathered before it. Edges too wide for a record are divided there, and the parts must add
// up to the original step. The helper fills the array in the order xmin, ymin, xmax, ymax.
void Bounds(const SwfOutline& outline, double (&b)[4]) {
    outline.GetBounds(b[0], b[1], b[2], b[3]);
}

TEST(GeomOutline, DegenerateStepsAddNoSegment) {
    RecordOutline outline;
    outline.MoveTo(false, 20, 40);
    outline.ClosePath();            // already at the sub-path start
    outline.LineTo(20, 40);         // to the current point
    ASSERT_EQ(outline.Paths().size(), 1u);
    EXPECT_EQ(outline.Paths()[0]->segments.size(), 1u);  // the move alone
}

TEST(GeomOutline, BoundsTakeTheCurvesExtentAndDefaultToZero) {
    RecordOutline empty;
    // Starting from ones shows that an empty outline really writes zeros.
    double b[4] = {1, 1, 1, 1};
    Bounds(empty, b);
    EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>({0, 0, 0, 0}));

    // The curve's apex lies at y = 500 twips although no anchor point is there.
    RecordOutline outline;
    outline.MoveTo(false, 0, 0);
    // At t = 0.5 the height is 2 · 0.25 · 1000 = 500 twips, which is 25 px. Using the control
    // point itself would give 50.
    outline.QuadTo(500, 1000, 1000, 0);
    Bounds(outline, b);
    EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>({0, 0, 50, 25}));

    // Extremes off the whole twips are rounded outwards; a curve inside its anchors adds
    // nothing.
    RecordOutline negative;
    negative.MoveTo(false, 0, 0);
    negative.QuadTo(-1, -1, -2, 0);  // apex y = -0.5
    negative.QuadTo(-1, 0, 0, 0);
    // These bounds are in twips, unlike those of GetBounds. The apex at -0.5 is widened to -1.
    const SwfBounds* box = negative.ComputedBounds();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ymin, -1.0);
    EXPECT_EQ(box->ymax, 0.0);
    EXPECT_EQ(box->xmin, -2.0);
}

TEST(GeomOutline, OverrideAndOffset) {
    RecordOutline outline;
    outline.MoveTo(false, 0, 0);
    outline.LineTo(100, 0);
    // Bounds set by hand replace the measured ones, which would be 0 to 5 px wide and flat.
    outline.SetBounds(1, 2, 3, 4);
    double b[4];
    Bounds(outline, b);
    EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>({1, 2, 3, 4}));
    // The offset shows up in the move alone, since edges are relative.
    outline.Offset({10, 20});
    outline.EmitRecords();
    EXPECT_EQ(DescribeRecords(outline.Shape()), (Lines{"move 10 20", "line 100 0"}));
}

TEST(GeomOutline, UnstrokedPathAfterStrokedPathDeselectsTheLine) {
    RecordOutline outline;
    SwfLineStyle style(&outline);
    style.mWidth = 1.0f;
    style.mA = 1.0f;
    outline.NewPath(&style);
    outline.MoveTo(false, 0, 0);
    outline.LineTo(100, 0);
    // A selected line style stays in force until changed, so without a "line=0" record the second
    // path would be stroked too.
    outline.NewPath(nullptr);
    outline.MoveTo(false, 0, 100);
    outline.LineTo(0, 200);
    outline.EmitRecords();
    EXPECT_EQ(DescribeRecords(outline.Shape()),
              (Lines{"style line=1", "move 0 0", "line 100 0", "style line=0", "move 0 100",
                     "line 0 100"}));
    EXPECT_EQ(outline.StyleGroups(), 0);
}

TEST(GeomOutline, FirstUnstrokedPathSelectsNothing) {
    RecordOutline outline;
    outline.MoveTo(false, 0, 0);
    outline.LineTo(0, 7);
    outline.LineTo(3, 7);
    outline.LineTo(5, 9);
    outline.EmitRecords();
    EXPECT_EQ(DescribeRecords(outline.Shape()),
              (Lines{"move 0 0", "line 0 7", "line 3 0", "line 2 2"}));
}

// An edge field holds at most 17 signed bits, so 65535 fits and 65536 does not. The longer axis
// decides the count: 300000 / 65535 is about 4.6, hence five records. The parts must sum exactly
// to the whole, so rounding must not build up.
TEST(GeomOutline, LongStraightEdgesAreSplitIntoRecordsThatFit) {
    struct Case {
        int32_t x, y;
        int records;
    } cases[] = {
        {65535, 0, 1}, {65536, 0, 2}, {0, -100000, 2}, {100000, 300000, 5}, {-200000, 7, 4},
    };
    for (const Case& c : cases) {
        RecordOutline outline;
        outline.MoveTo(false, 0, 0);
        outline.LineTo(c.x, c.y);
        outline.EmitRecords();
        const auto travel = SumEdges(outline.Shape());
        EXPECT_EQ(travel.dx, c.x);
        EXPECT_EQ(travel.dy, c.y);
        EXPECT_EQ(travel.edges, c.records) << c.x << "," << c.y;
        EXPECT_LE(travel.widest, 17u);
    }
}

// Both the step to the control point and the step from there to the end must fit. The odd 70001
// cannot be halved evenly, so the rounded parts have to make up for each other. For 1 << 20, four
// halvings leave a first step of 65536, still one too wide, so a fifth is needed.
TEST(GeomOutline, WideCurvesAreHalvedUntilTheyFit) {
    struct Case {
        int32_t cx, cy, x, y;
    } cases[] = {
        {50000, 90000, 100000, 0}, {-70001, 0, -70001, 70001}, {0, 1 << 20, 1 << 20, 1 << 20},
    };
    for (const Case& c : cases) {
        RecordOutline outline;
        outline.MoveTo(false, 0, 0);
        outline.QuadTo(c.cx, c.cy, c.x, c.y);
        outline.EmitRecords();
        const auto travel = SumEdges(outline.Shape());
        EXPECT_EQ(travel.dx, c.x);
        EXPECT_EQ(travel.dy, c.y);
        EXPECT_GT(travel.edges, 1);
        EXPECT_LE(travel.widest, 17u);
    }
}

TEST(GeomOutline, SplitCurveFollowsTheOriginal) {
    // Halves of (0,0) (100000,200000) (200000,0): the middle piece ends at the apex.
    RecordOutline outline;
    outline.MoveTo(false, 0, 0);
    // One halving leaves a control step of 100000 twips in y, still over 65535, so both halves are
    // divided again into quarters.
    outline.QuadTo(100000, 200000, 200000, 0);
    outline.EmitRecords();
    const Lines lines = DescribeRecords(outline.Shape());
    ASSERT_EQ(lines.size(), 5u);  // move and four quarters
    EXPECT_EQ(lines[1], "curve 25000 50000 25000 25000");
    EXPECT_EQ(lines[2], "curve 25000 25000 25000 0");
}

}  // namespace
