// Coverage of device-space paths on a pixel grid: curves flattened to polylines, fills by the
// nonzero or even-odd rule with 4 x 4 samples per pixel, strokes as the union of one quad per
// segment and round joins (miter and bevel joins are drawn round too), dashes applied along
// the flattened lines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {

struct Polyline {
  std::vector<std::array<float, 2>> points;
  bool closed = false;
};

// Coverage per pixel, 0 to 255.
struct Coverage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> a;
  uint8_t At(int32_t x, int32_t y) const { return a[static_cast<size_t>(y) * width + x]; }
};

std::vector<Polyline> FlattenPath(const std::vector<Segment>& path);
Coverage FillCoverage(const std::vector<Polyline>& polys, int32_t width, int32_t height,
                      bool evenOdd);
struct StrokeStyle {
  float halfWidth = 0.5f;  // device pixels
  int32_t cap = 0;         // 0 butt, 1 round, 2 square
  std::vector<float> dash; // device pixels; empty: solid
  float dashPhase = 0.0f;
};
Coverage StrokeCoverage(const std::vector<Polyline>& lines, const StrokeStyle& style,
                        int32_t width, int32_t height);
// a x b / 255 per pixel; a null clip leaves cover as it is.
void Intersect(Coverage& cover, const Coverage* clip);

}  // namespace miv_broker
