// Axial and radial shadings and tiling patterns: paint servers whose colour varies over the
// page. Their makers are the stand-in entries that the host's artwork importer calls; the
// paint interface answers their type and colour space like any paint server's.
#include <algorithm>
#include <cmath>

#include "platform/broker/grv_stand_in.h"
#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {
namespace {

// Checks shading and pattern input, stores it in a PaintPayload, and works out a shading's RGB at
// a point. The axial and radial entries share NewShading and differ only in type and number of
// coordinates. ShadingColorAt turns a point into a parameter along the shading, by projection or
// through RadialParameter, and StopColor turns that parameter into a colour. Both steps index the
// payload without checks, so they rely on NewShading having stored at least two rising stops and
// finite geometry. Patterns get no colour here; they carry a copied recording and its steps
// instead.
MIVErrorHandle NewShading(MIVContainerHandle* out, int32_t type, MIVContainerHandle colorSpace,
                          const float* coords, int32_t ncoords, int32_t stopCount,
                          const float* stops, uint8_t extend) {
  if (out == nullptr) return MakeError("no place for the shading", "GRV", 2);
  *out = nullptr;
  const int32_t family = FamilyOf(colorSpace);
  if (family != kGRVCsGray && family != kGRVCsRGB && family != kGRVCsCMYK)
    return MakeError("a shading's colour space must be gray, RGB or CMYK", "GRV", 3);
  if (coords == nullptr || stops == nullptr || stopCount < 2 || stopCount > 64)
    return MakeError("a shading has 2 to 64 stops", "GRV", 3);
  auto paint = std::make_unique<PaintPayload>();
  paint->type = type;
  paint->colorSpace = ContainerRef(colorSpace);
  for (int32_t i = 0; i < ncoords; ++i) {
    if (!std::isfinite(coords[i])) return MakeError("invalid shading geometry", "GRV", 3);
    paint->coords[i] = coords[i];
  }
  // The radii sit at 2 and 5 in a radial's x, y, r, x, y, r. Zero is allowed and makes that circle
  // a point.
  if (type == kGRVRadialShadingPaintServer && (coords[2] < 0 || coords[5] < 0))
    return MakeError("invalid shading geometry", "GRV", 3);
  // Each stop is a row of n + 1 floats, the offset and then the colour, so three RGB stops take 12
  // floats.
  const int32_t n = ColorComponentsOf(colorSpace);
  paint->stops.assign(stops, stops + static_cast<size_t>(stopCount * (n + 1)));
  float last = 0.0f;
  for (int32_t i = 0; i < stopCount; ++i) {
    const float offset = paint->stops[static_cast<size_t>(i * (n + 1))];
    // The negated comparison also refuses NaN. Equal offsets pass, which allows a hard colour
    // change, and the first and last need not be 0 and 1.
    if (!(offset >= last) || offset > 1.0f)
      return MakeError("shading stops must rise from 0 to 1", "GRV", 3);
    last = offset;
  }
  paint->stopCount = stopCount;
  paint->extend = extend != 0;
  return NewPaintContainer(out, std::move(paint));
}

// Colour of the stops at t, between 0 and 1.
void StopColor(const PaintPayload& s, float t, float* rgb) {
  const int32_t n = ColorComponentsOf(s.colorSpace.Get());
  const size_t row = static_cast<size_t>(n + 1);
  const float* stops = s.stops.data();
  float values[4] = {};
  if (t <= stops[0]) {
    std::copy(stops + 1, stops + 1 + n, values);
  } else {
    // Finds the pair of stops around t. With offsets 0, 0.5 and 1 and t = 0.75, i ends at 2 and u
    // is 0.5, halfway between the last two colours.
    int32_t i = 1;
    while (i < s.stopCount - 1 && t > stops[static_cast<size_t>(i) * row]) ++i;
    const float* a = stops + static_cast<size_t>(i - 1) * row;
    const float* b = stops + static_cast<size_t>(i) * row;
    const float span = b[0] - a[0];
    // Past the last stop the clamp holds its colour. If the last two offsets coincide, span is 0
    // and u = 1 picks the last colour without dividing by zero.
    const float u = span > 0 ? std::clamp((t - a[0]) / span, 0.0f, 1.0f) : 1.0f;
    for (int32_t k = 0; k < n; ++k) values[k] = a[1 + k] + u * (b[1 + k] - a[1 + k]);
  }
  if (!ToRGB(s.colorSpace.Get(), values, rgb)) rgb[0] = rgb[1] = rgb[2] = 0.0f;
}

// Parameter of the larger circle through (x, y) of a two-circle radial shading, or false.
bool RadialParameter(const float* c, float x, float y, float* t) {
  const double cdx = c[3] - c[0], cdy = c[4] - c[1], dr = c[5] - c[2];
  const double px = x - c[0], py = y - c[1];
  // A point lies on circle s when its distance from the moved centre equals c[2] + s * dr, which
  // gives a*s*s - 2*b*s + cc = 0. For radii 0 to 10 around the origin and the point (5, 0), a =
  // -100, b = 0 and cc = 25, so s is 0.5 or -0.5 and 0.5 wins.
  const double a = cdx * cdx + cdy * cdy - dr * dr;
  const double b = px * cdx + py * cdy + c[2] * dr;
  const double cc = px * px + py * py - static_cast<double>(c[2]) * c[2];
  double s;
  // The centres are as far apart as the radii differ, so the square term vanishes and the
  // quadratic formula would divide by about zero.
  if (std::fabs(a) < 1e-9) {
    if (std::fabs(b) < 1e-12) return false;
    s = cc / (2 * b);
  } else {
    const double disc = b * b - a * cc;
    if (disc < 0) return false;
    // The larger parameter whose circle has a radius wins.
    const double s1 = (b + std::sqrt(disc)) / a, s2 = (b - std::sqrt(disc)) / a;
    const double hi = std::max(s1, s2), lo = std::min(s1, s2);
    s = c[2] + hi * dr >= 0 ? hi : lo;
  }
  // Covers the linear case and the smaller root, neither of which has had its radius checked yet.
  if (c[2] + s * dr < 0) return false;
  *t = static_cast<float>(s);
  return true;
}

}  // namespace

bool ShadingColorAt(const PaintPayload& s, float x, float y, float* rgb) {
  float t = 0.0f;
  if (s.type == kGRVAxialShadingPaintServer) {
    const float dx = s.coords[2] - s.coords[0], dy = s.coords[3] - s.coords[1];
    const float len2 = dx * dx + dy * dy;
    // Projects the point onto the axis: from (0, 0) to (10, 0), the point (4, 7) gives 40 / 100 =
    // 0.4. An axis of no length gives 0, the first stop's colour.
    t = len2 > 0 ? ((x - s.coords[0]) * dx + (y - s.coords[1]) * dy) / len2 : 0.0f;
  } else if (s.type == kGRVRadialShadingPaintServer) {
    if (!RadialParameter(s.coords, x, y, &t)) return false;
  } else {
    return false;
  }
  // Without extend, points beyond either end stay unpainted and rgb is left untouched.
  if (!s.extend && (t < 0.0f || t > 1.0f)) return false;
  StopColor(s, std::clamp(t, 0.0f, 1.0f), rgb);
  return true;
}

}  // namespace miv_broker

MIVErrorHandle GRVStandInNewAxialShading(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                         const float* coords, int32_t stopCount,
                                         const float* stops, uint8_t extend) {
  return miv_broker::NewShading(out, kGRVAxialShadingPaintServer, colorSpace, coords, 4,
                                stopCount, stops, extend);
}

MIVErrorHandle GRVStandInNewRadialShading(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                          const float* coords, int32_t stopCount,
                                          const float* stops, uint8_t extend) {
  return miv_broker::NewShading(out, kGRVRadialShadingPaintServer, colorSpace, coords, 6,
                                stopCount, stops, extend);
}

MIVErrorHandle GRVStandInNewPattern(MIVContainerHandle* out, MIVContainerHandle cellPort,
                                    float xStep, float yStep) {
  if (out == nullptr) return miv_broker::MakeError("no place for the pattern", "GRV", 2);
  *out = nullptr;
  auto recording = miv_broker::RecordingOf(cellPort);
  if (recording == nullptr) return miv_broker::MakeError("a pattern cell is a display list", "GRV", 3);
  // Written as negations so that NaN steps are refused as well as zero and negative ones.
  if (!(xStep > 0) || !(yStep > 0) || !std::isfinite(xStep) || !std::isfinite(yStep))
    return miv_broker::MakeError("a pattern's steps must be positive", "GRV", 3);
  auto paint = std::make_unique<miv_broker::PaintPayload>();
  paint->type = kGRVPatternPaintServer;
  // A snapshot: later drawing into the cell port does not change the pattern.
  paint->cell = std::make_shared<miv_broker::Recording>(*recording);
  paint->step[0] = xStep;
  paint->step[1] = yStep;
  // A pattern paints in its cell's colours; its colour space is the engine's RGB.
  MIVContainerHandle rgb = nullptr;
  auto newBase = reinterpret_cast<GRVNewColorSpaceBaseProc>(
      miv_broker::Lookup("GRVNewColorSpaceInterface", "NewBaseColorSpace",
                         "GRVNewColorSpaceBaseProcV5"));
  if (MIVErrorHandle e = newBase(&rgb, kGRVCsRGB, 0x2)) return e;
  paint->colorSpace = miv_broker::ContainerRef(rgb);
  // Released only after the paint has taken its own reference; the other order could free the
  // colour space too early.
  miv_broker::ReleaseContainer(rgb);
  return miv_broker::NewPaintContainer(out, std::move(paint));
}
