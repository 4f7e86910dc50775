// Areas of the page for the flattener: what a fill, a stroke or a clip covers, as planar regions
// (Clipper polygons in fixed units), and the set operations that split paint into the parts
// that lie over nothing and over each earlier colour.
#pragma once

#include <polyclipping/clipper.hpp>

#include <array>
#include <vector>

#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {

// Fixed units per device unit.
constexpr double kFlatUnits = 1024;

struct FlatBox {
  ClipperLib::cInt l = 0, t = 0, r = 0, b = 0;
  bool Meets(const FlatBox& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
};

// A region of the page: polygons under the non-zero rule, and their bounds.
struct FlatArea {
  ClipperLib::Paths paths;
  FlatBox box;
  bool Empty() const { return paths.empty(); }
};

// The area a fill of path (device coordinates) covers by its rule; false when a coordinate is
// too large for the fixed units.
bool FillArea(const std::vector<Segment>& path, bool evenOdd, FlatArea* out);
// The area a stroke of path covers in the state g: its width, joins, caps and miter limit
// through g's matrix. An empty area for a width of 0 or a matrix that flattens the page.
bool StrokeArea(const std::vector<Segment>& path, const GState& g, FlatArea* out);
// Far more than any page.
FlatArea WholePage();

FlatArea Intersection(const FlatArea& a, const FlatArea& b);
FlatArea Difference(const FlatArea& a, const FlatArea& b);
FlatArea Union(const std::vector<const FlatArea*>& areas);

// The area's polygons in device units, for drawing under the even-odd rule.
std::vector<std::vector<std::array<float, 2>>> Outlines(const FlatArea& area);

}  // namespace miv_broker
