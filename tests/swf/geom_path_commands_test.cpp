// Path commands replayed into an outline with their transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "swf/geometry/path_commands.h"
#include "tests/swf/support/geom_record_outline.h"

namespace {

using geomtest::RecordOutline;

// Replays path commands into an outline and reads back where the pen ends up. A command keeps its
// own numbers and transform, and Apply works out the final point and passes it on. Absolute
// commands transform the point itself, relative ones the step from the current point. Here scaling
// comes before translation: 3 · 2 + 10 = 16 and 4 · 2 = 8.
TEST(GeomPathCommands, ScaledAndTranslatedLineTo) {
    RecordOutline outline;
    outline.MoveTo(false, 0, 0);
    SwfLineTo line(3, 4);
    line.Scale(2, 2);
    line.Translate(10, 0);
    line.Apply(&outline, false);
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(16, 8));
}

TEST(GeomPathCommands, RelativeLineScalesFromTheCurrentPoint) {
    RecordOutline outline;
    outline.MoveTo(false, 100, 100);
    SwfRLineTo line(5, 0);
    // The step is scaled, not the position: 100 + 5 · 2 = 110, and y stays at 100.
    line.Scale(2, 3);
    line.Rotate(1.0f);  // relative commands are never rotated
    line.Apply(&outline, false);
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(110, 100));
}

TEST(GeomPathCommands, QuadraticTruncatesWhereLineRounds) {
    // Both commands land on -2.7 after a scale of -0.9.
    RecordOutline outline;
    outline.MoveTo(false, 0, 0);
    SwfQuadraticCurveTo quad(3, 3, 3, 3);
    quad.Scale(-0.9f, -0.9f);
    quad.Apply(&outline, false);
    // Truncation goes towards zero, so -2.7 becomes -2, whereas the line below rounds it to -3.
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(-2, -2));
    SwfLineTo line(3, 3);
    line.Scale(-0.9f, -0.9f);
    line.Apply(&outline, false);
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(-3, -3));
}

TEST(GeomPathCommands, GivenMatrixWinsOverLaterRotationUntilReset) {
    RecordOutline outline;
    SwfMoveTo move(10, 0);
    move.SetMatrix(SwfMatrix(1, 0, 0, 1, 5, 5));
    move.Rotate(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(move.RotationMatrix()[1], 1.0f, 1e-6f);  // recorded, but not used
    move.Apply(&outline, false);
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(15, 5));
    // Clears the given matrix and the recorded rotation together. Had the first quarter turn
    // remained, the next would bring (10, 0) to (-10, 0) instead of (0, 10).
    move.ResetTransform();
    move.Rotate(static_cast<float>(M_PI / 2));
    move.Apply(&outline, false);
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(0, 10));
}

TEST(GeomPathCommands, CubicAndCloseReachTheOutline) {
    RecordOutline outline;
    SwfMoveTo(0, 0).Apply(&outline, false);
    SwfCubicCurveTo cubic(0, 0, 0, 0, 1000, 0, 1.0);
    cubic.Apply(&outline, false);
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(1000, 0));
    SwfClosePath close;
    close.Scale(5, 5);  // does nothing
    close.Apply(&outline, false);
    // Closing moves the current point back to the start of the sub-path.
    EXPECT_EQ(outline.CurrentPoint(), SwfVector(0, 0));
    ASSERT_EQ(outline.Paths().size(), 1u);
    // move, five quadratics, the closing line
    EXPECT_EQ(outline.Paths()[0]->segments.size(), 7u);
}

}  // namespace
