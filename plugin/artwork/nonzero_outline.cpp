#include "plugin/artwork/nonzero_outline.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace pelagon::artwork {
namespace {

// Clipper works on integers: a hundredth of a twip (20 twips a pixel) per unit.
constexpr double kUnitsPerPixel = 2000;
constexpr double kTenthOfATwip = 10;
// Coordinates beyond this are far outside what a shape's twips can hold; the shape refuses them.
constexpr double kLargestUnit = 1e15;

bool ToUnits(const PathPoint& p, ClipperLib::IntPoint* out) {
  const double x = p.x * kUnitsPerPixel, y = p.y * kUnitsPerPixel;
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLargestUnit || std::fabs(y) > kLargestUnit)
    return false;
  *out = ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(x)),
                              static_cast<ClipperLib::cInt>(std::llround(y)));
  return true;
}

// A cubic as enough chords that none strays more than a tenth of a twip from the curve: the
// distance of uniform chords is at most 3/4 of the largest second difference over n squared.
bool AddCubic(const PathPoint& p0, const PathPoint& c1, const PathPoint& c2, const PathPoint& p3,
              ClipperLib::Path* polygon) {
  const double d = std::max(std::hypot(p0.x - 2.0 * c1.x + c2.x, p0.y - 2.0 * c1.y + c2.y),
                            std::hypot(c1.x - 2.0 * c2.x + p3.x, c1.y - 2.0 * c2.y + p3.y)) *
                   kUnitsPerPixel;
  if (!std::isfinite(d)) return false;
  const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * d / kTenthOfATwip))), 1, 4096);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
    const PathPoint q{static_cast<float>(a * p0.x + b * c1.x + c * c2.x + e * p3.x),
                      static_cast<float>(a * p0.y + b * c1.y + c * c2.y + e * p3.y)};
    ClipperLib::IntPoint point;
    if (!ToUnits(q, &point)) return false;
    polygon->push_back(point);
  }
  return true;
}

// Every subpath as a closed polygon, as filling closes it.
bool Flatten(const RecordedPath& path, ClipperLib::Paths* polygons) {
  size_t at = 0;
  PathPoint current;
  ClipperLib::Path polygon;
  auto end_subpath = [&] {
    if (polygon.size() >= 3) polygons->push_back(polygon);
    polygon.clear();
  };
  for (RecordedPath::Step step : path.steps) {
    switch (step) {
      case RecordedPath::Step::kMove:
      case RecordedPath::Step::kLine: {
        if (at >= path.points.size()) return false;
        if (step == RecordedPath::Step::kMove) end_subpath();
        current = path.points[at++];
        ClipperLib::IntPoint point;
        if (!ToUnits(current, &point)) return false;
        polygon.push_back(point);
        break;
      }
      case RecordedPath::Step::kCurve: {
        if (at + 3 > path.points.size()) return false;
        if (polygon.empty()) {
          ClipperLib::IntPoint point;
          if (!ToUnits(current, &point)) return false;
          polygon.push_back(point);
        }
        if (!AddCubic(current, path.points[at], path.points[at + 1], path.points[at + 2], &polygon)) return false;
        current = path.points[at + 2];
        at += 3;
        break;
      }
      case RecordedPath::Step::kClose:
        if (!polygon.empty()) current = PathPoint{static_cast<float>(polygon.front().X / kUnitsPerPixel),
                                                  static_cast<float>(polygon.front().Y / kUnitsPerPixel)};
        end_subpath();
        break;
    }
  }
  end_subpath();
  return true;
}

ClipperLib::Paths Filled(const ClipperLib::Paths& polygons, ClipperLib::PolyFillType rule) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(polygons, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  clipper.Execute(ClipperLib::ctUnion, out, rule, rule);
  return out;
}

}  // namespace

bool ResolveNonZeroOverlaps(const RecordedPath& path, Outline* outline) {
  outline->clear();
  ClipperLib::Paths polygons;
  if (!Flatten(path, &polygons) || polygons.empty()) return false;
  try {
    const ClipperLib::Paths non_zero = Filled(polygons, ClipperLib::pftNonZero);
    const ClipperLib::Paths even_odd = Filled(polygons, ClipperLib::pftEvenOdd);
    // What the non-zero rule covers beyond the even-odd one, shrunk by half a tenth of a twip
    // from every side: anything left is an overlap wider than a tenth of a twip.
    ClipperLib::Clipper difference;
    difference.AddPaths(non_zero, ClipperLib::ptSubject, true);
    difference.AddPaths(even_odd, ClipperLib::ptClip, true);
    ClipperLib::Paths extra;
    difference.Execute(ClipperLib::ctDifference, extra, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::ClipperOffset shrink;
    shrink.AddPaths(extra, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths core;
    shrink.Execute(core, -kTenthOfATwip / 2);
    if (core.empty()) return false;
    for (const ClipperLib::Path& polygon : non_zero) {
      std::vector<PathPoint> points;
      points.reserve(polygon.size());
      for (const ClipperLib::IntPoint& p : polygon)
        points.push_back(PathPoint{static_cast<float>(p.X / kUnitsPerPixel), static_cast<float>(p.Y / kUnitsPerPixel)});
      outline->push_back(std::move(points));
    }
  } catch (const ClipperLib::clipperException&) {
    outline->clear();
    return false;
  }
  return !outline->empty();
}

}  // namespace pelagon::artwork
