/*
 * Turns paths and strokes into flat polygon areas on an integer grid and combines them with
 * Clipper. A path is first broken into polylines with curves as chords, then scaled by kFlatUnits
 * and rounded; strokes take a detour through user space to be widened there. Every area that comes
 * out of a union, intersection or difference has its bounding box recomputed, and later operations
 * use the boxes to skip needless clipping. Fill rules are settled when an area is made, so
 * afterwards nonzero winding applies throughout.
 */
#include "platform/broker/src/graphics_engine_flat_areas.h"

#include <algorithm>
#include <cmath>

namespace miv_broker {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Beyond this a fixed coordinate no longer leaves Clipper room for its products.
constexpr double kLargestFixed = 1e15;
// Curves become chords within this distance, in device units.
constexpr double kCurveTolerance = 0.02;
// Half the side of the square that stands for an unclipped page, in device units: 16777216 each
// way from the origin.
constexpr double kWholePage = 1 << 24;

struct Point {
  double x, y;
};

// A subpath as points: curves are chords, a closed subpath ends where it began.
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};

// Appends the chords' end points but not p0, which must already be the last point in out.
void AddCubic(const Point& p0, const Point& c1, const Point& c2, const Point& p3, std::vector<Point>* out) {
  // The chords of n uniform steps stray at most 3/4 of the largest second difference over n².
  const double d = std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                            std::hypot(c1.x - 2 * c2.x + p3.x, c1.y - 2 * c2.y + p3.y));
  // With d = 6 this gives sqrt(0.75 * 6 / 0.02) = 15 chords. A d that is not finite gets one
  // chord, as it could not be cast to an integer.
  const int n = std::isfinite(d) ? std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * d / kCurveTolerance))), 1, 4096)
                                 : 1;
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
    out->push_back({a * p0.x + b * c1.x + c * c2.x + e * p3.x, a * p0.y + b * c1.y + c * c2.y + e * p3.y});
  }
}

std::vector<Polyline> Polylines(const std::vector<Segment>& path) {
  std::vector<Polyline> out;
  Point current{0, 0};
  // Gives the subpath to draw into. After a close, or with no move at all, it starts a new one at
  // the current point.
  auto open = [&]() -> Polyline& {
    if (out.empty() || out.back().closed) out.push_back(Polyline{{current}, false});
    return out.back();
  };
  for (const Segment& s : path) {
    switch (s.kind) {
      case Segment::kMove:
        current = {s.p[0], s.p[1]};
        // A move with nothing drawn after it leaves a one-point polyline, which the size tests in
        // FillArea and StrokeArea drop.
        out.push_back(Polyline{{current}, false});
        break;
      case Segment::kLine:
        current = {s.p[0], s.p[1]};
        open().points.push_back(current);
        break;
      case Segment::kCurve: {
        Polyline& line = open();
        const Point end{s.p[4], s.p[5]};
        AddCubic(current, {s.p[0], s.p[1]}, {s.p[2], s.p[3]}, end, &line.points);
        current = end;
        break;
      }
      case Segment::kClose:
        // Closing sets the flag without repeating the first point, and a second close does
        // nothing. The current point returns to the start, so a line that follows begins there.
        if (!out.empty() && !out.back().closed) {
          out.back().closed = true;
          current = out.back().points.front();
        }
        break;
    }
  }
  return out;
}

// The range is tested before rounding, since llround has no defined result for NaN or values too
// large for its type.
bool ToFixed(double x, double y, double scale, IntPoint* out) {
  const double fx = x * scale, fy = y * scale;
  if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > kLargestFixed || std::fabs(fy) > kLargestFixed)
    return false;
  *out = IntPoint(static_cast<cInt>(std::llround(fx)), static_cast<cInt>(std::llround(fy)));
  return true;
}

void Bound(FlatArea* area) {
  area->box = FlatBox{};
  bool any = false;
  for (const Path& p : area->paths)
    for (const IntPoint& q : p) {
      // The first point seeds the box, so the default values never mix into the extents.
      if (!any) {
        area->box = FlatBox{q.X, q.Y, q.X, q.Y};
        any = true;
      }
      area->box.l = std::min(area->box.l, q.X);
      area->box.r = std::max(area->box.r, q.X);
      area->box.t = std::min(area->box.t, q.Y);
      area->box.b = std::max(area->box.b, q.Y);
    }
}

// The rule applies to the subject alone; the clip is read as nonzero. With an empty clip, a union
// simply resolves the subject's overlaps.
FlatArea Combined(const Paths& subject, const Paths& clip, ClipperLib::ClipType type, ClipperLib::PolyFillType rule) {
  FlatArea out;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  clipper.Execute(type, out.paths, rule, ClipperLib::pftNonZero);
  Bound(&out);
  return out;
}

}  // namespace

// False means that a coordinate did not fit the grid, and out is then empty. Open subpaths are
// filled as if closed; those with fewer than three points enclose nothing and are left out.
bool FillArea(const std::vector<Segment>& path, bool evenOdd, FlatArea* out) {
  *out = FlatArea{};
  Paths polygons;
  for (const Polyline& line : Polylines(path)) {
    Path polygon;
    for (const Point& p : line.points) {
      IntPoint q;
      if (!ToFixed(p.x, p.y, kFlatUnits, &q)) return false;
      polygon.push_back(q);
    }
    if (polygon.size() >= 3) polygons.push_back(std::move(polygon));
  }
  *out = Combined(polygons, {}, ClipperLib::ctUnion, evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
  return true;
}

bool StrokeArea(const std::vector<Segment>& path, const GState& g, FlatArea* out) {
  *out = FlatArea{};
  const auto& m = g.ctm;
  const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
  const double width = std::fabs(static_cast<double>(g.lineWidth));
  // The tests are negated so that NaN is caught too. A zero width or a matrix that flattens the
  // page gives an empty area and true, a NaN width false.
  if (!(std::fabs(det) > 1e-12) || !(width > 0) || !std::isfinite(det)) return std::isfinite(width);
  // The outline is made in user space, where the width is the same everywhere, scaled so that a
  // fixed unit is about one of the device's.
  const double k = kFlatUnits * std::sqrt(std::fabs(det));
  ClipperLib::ClipperOffset offset(std::max(2.0, static_cast<double>(g.miterLimit)), kCurveTolerance * kFlatUnits);
  const ClipperLib::JoinType join =
      g.join == 1 ? ClipperLib::jtRound : g.join == 2 ? ClipperLib::jtSquare : ClipperLib::jtMiter;
  const ClipperLib::EndType cap =
      g.cap == 1 ? ClipperLib::etOpenRound : g.cap == 2 ? ClipperLib::etOpenSquare : ClipperLib::etOpenButt;
  for (const Polyline& line : Polylines(path)) {
    Path user;
    for (const Point& p : line.points) {
      const double dx = p.x - m[4], dy = p.y - m[5];
      IntPoint q;
      // Applies the inverse matrix, as path points are in device space. With a scale of 2 and an
      // offset of 10, 0, the point 14, 6 has dx = 4, dy = 6 and det = 4, and goes back to 2, 3.
      if (!ToFixed((m[3] * dx - m[2] * dy) / det, (-m[1] * dx + m[0] * dy) / det, k, &q)) return false;
      // Neighbours that round to the same grid point are merged.
      if (user.empty() || !(user.back() == q)) user.push_back(q);
    }
    if (user.size() >= 2) offset.AddPath(user, join, line.closed ? ClipperLib::etClosedLine : cap);
  }
  Paths outline;
  // The offset goes to each side of the line, hence half the width.
  offset.Execute(outline, width / 2 * k);
  Paths device;
  for (const Path& p : outline) {
    Path d;
    for (const IntPoint& q : p) {
      const double x = static_cast<double>(q.X) / k, y = static_cast<double>(q.Y) / k;
      IntPoint r;
      if (!ToFixed(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5], kFlatUnits, &r)) return false;
      d.push_back(r);
    }
    device.push_back(std::move(d));
  }
  // A matrix that turns the page over turns the outline's windings too: the union sets them right.
  *out = Combined(device, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
  return true;
}

FlatArea WholePage() {
  const cInt e = static_cast<cInt>(kWholePage * kFlatUnits);
  FlatArea out;
  out.paths = {Path{IntPoint(-e, -e), IntPoint(e, -e), IntPoint(e, e), IntPoint(-e, e)}};
  Bound(&out);
  return out;
}

// Areas whose boxes do not meet cannot overlap, so the clipper is not run for them.
FlatArea Intersection(const FlatArea& a, const FlatArea& b) {
  if (a.Empty() || b.Empty() || !a.box.Meets(b.box)) return FlatArea{};
  return Combined(a.paths, b.paths, ClipperLib::ctIntersection, ClipperLib::pftNonZero);
}

// With nothing to cut away, a is returned unchanged.
FlatArea Difference(const FlatArea& a, const FlatArea& b) {
  if (a.Empty() || b.Empty() || !a.box.Meets(b.box)) return a;
  return Combined(a.paths, b.paths, ClipperLib::ctDifference, ClipperLib::pftNonZero);
}

// The pointers must not be null; an empty list gives an empty area.
FlatArea Union(const std::vector<const FlatArea*>& areas) {
  Paths all;
  for (const FlatArea* a : areas) all.insert(all.end(), a->paths.begin(), a->paths.end());
  return Combined(all, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
}

// Holes come out as polygons of their own, told apart only by winding, so the result has to be
// filled with the nonzero or even-odd rule as a whole. First points are not repeated at the end.
std::vector<std::vector<std::array<float, 2>>> Outlines(const FlatArea& area) {
  std::vector<std::vector<std::array<float, 2>>> out;
  for (const Path& p : area.paths) {
    std::vector<std::array<float, 2>> polygon;
    for (const IntPoint& q : p)
      polygon.push_back({static_cast<float>(q.X / kFlatUnits), static_cast<float>(q.Y / kFlatUnits)});
    out.push_back(std::move(polygon));
  }
  return out;
}

}  // namespace miv_broker
