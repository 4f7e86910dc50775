// Non-zero fills resolved into the outline of what they cover, against areas worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/artwork/nonzero_outline.h"

namespace pelagon::artwork {
namespace {

using Step = RecordedPath::Step;

// A rectangle as a closed subpath, clockwise on screen or the other way round.
void AddRect(RecordedPath* path, float x, float y, float w, float h, bool reversed = false) {
  const PathPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  for (int i = 0; i < 4; ++i) {
    path->steps.push_back(i == 0 ? Step::kMove : Step::kLine);
    path->points.push_back(corners[reversed ? (4 - i) % 4 : i]);
  }
  path->steps.push_back(Step::kClose);
}

// A circle of four cubics (the usual 0.5523 handles).
void AddCircle(RecordedPath* path, float cx, float cy, float r) {
  const float k = 0.5522847f * r;
  path->steps.push_back(Step::kMove);
  path->points.push_back({cx + r, cy});
  const PathPoint arcs[4][3] = {{{cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}},
                                {{cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}},
                                {{cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}},
                                {{cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}}};
  for (const auto& arc : arcs) {
    path->steps.push_back(Step::kCurve);
    path->points.insert(path->points.end(), {arc[0], arc[1], arc[2]});
  }
  path->steps.push_back(Step::kClose);
}

// Area covered by polygons that do not overlap (holes run the other way and count negative).
double Area(const Outline& outline) {
  double area = 0;
  for (const auto& polygon : outline) {
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const PathPoint& a = polygon[i];
      const PathPoint& b = polygon[(i + 1) % polygon.size()];
      twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    area += twice / 2;
  }
  return std::fabs(area);
}

TEST(NonZeroOutline, OnlyRealOverlapsAreResolved) {
  const float kTwip = 0.05f;
  struct Case {
    const char* what;
    float second_x;  // a 10 x 10 square at 0, 0 and another at (second_x, 2)
    bool reversed;
    bool resolved;
    double area;  // of the outline, when resolved
  } const cases[] = {
      {"apart", 20, false, false, 0},
      {"sharing an edge", 10, false, false, 0},
      {"overlapping by a twentieth of a twip", 10 - kTwip / 20, false, false, 0},
      {"overlapping by two twips", 10 - 2 * kTwip, false, true, 200 - 2 * kTwip * 8},
      {"overlapping by half", 5, false, true, 200 - 5 * 8},
      // Opposite directions cancel in the overlap: both rules leave it empty.
      {"opposite directions", 5, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedPath path;
    AddRect(&path, 0, 0, 10, 10);
    AddRect(&path, c.second_x, 2, 10, 10, c.reversed);
    Outline outline;
    EXPECT_EQ(ResolveNonZeroOverlaps(path, &outline), c.resolved);
    if (c.resolved) {
      EXPECT_NEAR(Area(outline), c.area, 1e-3);
    } else {
      EXPECT_TRUE(outline.empty());
    }
  }
}

TEST(NonZeroOutline, CurvesAreFlattenedWithinATenthOfATwip) {
  RecordedPath path;
  AddCircle(&path, 0, 0, 100);
  AddCircle(&path, 100, 0, 100);
  Outline outline;
  ASSERT_TRUE(ResolveNonZeroOverlaps(path, &outline));
  // Two circles of radius r whose centres are r apart cover 2 pi r^2 less the lens of
  // 2 r^2 acos(1/2) - (r / 2) sqrt(3 r^2), and every outline point lies on one of the circles.
  const double r = 100, pi = std::acos(-1.0);
  const double lens = 2 * r * r * std::acos(0.5) - 0.5 * r * std::sqrt(3 * r * r);
  // Four cubics stray up to 0.027 % of the radius outward from the circle; the chords a tenth of
  // a twip (0.005 px) inward at most.
  const double circle_error = 2.8e-4 * r, chord_error = 0.005;
  EXPECT_NEAR(Area(outline), 2 * pi * r * r - lens, 2 * 2 * pi * r * (circle_error + chord_error));
  for (const auto& polygon : outline) {
    for (const PathPoint& p : polygon) {
      const double d = std::min(std::fabs(std::hypot(p.x, p.y) - r), std::fabs(std::hypot(p.x - 100, p.y) - r));
      EXPECT_LT(d, circle_error + chord_error) << p.x << ", " << p.y;
    }
  }
}

TEST(NonZeroOutline, PathsNoShapeCanHoldAreLeftAsTheyAre) {
  const float kInf = std::numeric_limits<float>::infinity();
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), kInf, 1e30f}) {
    RecordedPath path;
    AddRect(&path, 0, 0, 10, 10);
    AddRect(&path, 5, 2, bad, 10);
    Outline outline;
    EXPECT_FALSE(ResolveNonZeroOverlaps(path, &outline)) << bad;
  }
  RecordedPath empty;
  Outline outline;
  EXPECT_FALSE(ResolveNonZeroOverlaps(empty, &outline));
  // A truncated recording (a curve without its points) is not read past its end.
  RecordedPath truncated;
  truncated.steps = {Step::kMove, Step::kCurve};
  truncated.points = {{0, 0}, {1, 1}};
  EXPECT_FALSE(ResolveNonZeroOverlaps(truncated, &outline));
}

}  // namespace
}  // namespace pelagon::artwork
