#pragma once
// SWF fills a shape's edges by crossing: where two subpaths of one fill overlap, the overlap is
// left empty, as the even-odd rule leaves it. A non-zero fill whose subpaths overlap therefore
// has to be handed to the shape as the outline of the area it covers.
#include <cstdint>
#include <vector>

namespace pelagon::artwork {

struct PathPoint {
  float x = 0, y = 0;
};

// A path as the engine iterates it, in pixels.
struct RecordedPath {
  enum class Step : uint8_t { kMove, kLine, kCurve, kClose };
  std::vector<Step> steps;
  std::vector<PathPoint> points;  // one per move and line, three per curve, none per close
};

using Outline = std::vector<std::vector<PathPoint>>;  // closed polygons, in pixels

// When filling `path` by the non-zero rule covers area that the even-odd rule leaves empty, and
// that area is more than a tenth of a twip across, `outline` receives the polygons (curves
// flattened to within a tenth of a twip) that cover exactly the non-zero area without
// overlapping, and the result is true. Otherwise (no real overlap, or coordinates that no shape
// can hold) the result is false and the path is to be drawn as it is, curves and all.
bool ResolveNonZeroOverlaps(const RecordedPath& path, Outline* outline);

}  // namespace pelagon::artwork
