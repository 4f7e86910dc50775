/*
 * Turns device-space paths into per-pixel coverage in stages: segments become polylines, polylines
 * become signed edges, and edges are counted against sample rows. Callers flatten a path first,
 * then ask for fill or stroke coverage at the size of their image, and intersect the result with a
 * clip of that same size. Fills hand their polylines over as polygons, while strokes are cut into
 * dashes and rebuilt from overlapping quads and discs. Both end in the same scanline sampler.
 * Nothing is kept between calls.
 */
#include "platform/broker/src/graphics_engine_rasterizer.h"

#include <algorithm>
#include <cmath>

namespace miv_broker {
namespace {

using Pt = std::array<float, 2>;

constexpr int kSamples = 4;  // per pixel side

void FlattenCurve(std::vector<Pt>& out, Pt p0, Pt p1, Pt p2, Pt p3) {
  // Enough steps that no chord strays more than about a tenth of a pixel.
  const float d = std::hypot(p1[0] - p0[0], p1[1] - p0[1]) + std::hypot(p2[0] - p1[0], p2[1] - p1[1]) +
                  std::hypot(p3[0] - p2[0], p3[1] - p2[1]);
  // The step count grows with the root of the control polygon's length: 100 pixels give 21 steps.
  const int n = std::clamp(static_cast<int>(std::sqrt(d) * 2.0f) + 1, 1, 256);
  // Starts at 1 because the caller has already stored p0; the last step has t exactly 1 and so
  // lands on p3.
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / n, u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
    out.push_back({a * p0[0] + b * p1[0] + c * p2[0] + e * p3[0],
                   a * p0[1] + b * p1[1] + c * p2[1] + e * p3[1]});
  }
}

// Signed edges, each crossing sample rows.
struct Edge {
  // y0 is always less than y1, since AddPolygon swaps the ends and records the original direction
  // in dir.
  float x0, y0, x1, y1;
  int dir;
};

void AddPolygon(std::vector<Edge>& edges, const std::vector<Pt>& pts) {
  const size_t n = pts.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    Pt a = pts[i], b = pts[(i + 1) % n];
    // Horizontal edges cross no sample row, and dropping them keeps Rasterize from dividing by a
    // zero height.
    if (a[1] == b[1]) continue;
    int dir = 1;
    if (a[1] > b[1]) {
      std::swap(a, b);
      dir = -1;
    }
    edges.push_back({a[0], a[1], b[0], b[1], dir});
  }
}

Coverage Rasterize(const std::vector<Edge>& edges, int32_t width, int32_t height, bool evenOdd) {
  Coverage cover;
  cover.width = std::max(width, 0);
  cover.height = std::max(height, 0);
  cover.a.assign(static_cast<size_t>(cover.width) * cover.height, 0);
  if (edges.empty() || cover.a.empty()) return cover;
  std::vector<uint16_t> count(static_cast<size_t>(cover.width));
  std::vector<std::pair<float, int>> crossings;
  for (int32_t y = 0; y < cover.height; ++y) {
    std::fill(count.begin(), count.end(), 0);
    for (int k = 0; k < kSamples; ++k) {
      // Sample rows sit at 0.125, 0.375, 0.625 and 0.875 within the pixel.
      const float sy = y + (k + 0.5f) / kSamples;
      crossings.clear();
      // The lower end is included and the upper one not, so a vertex shared by two edges of a
      // rising or falling side counts once.
      for (const Edge& e : edges)
        if (sy >= e.y0 && sy < e.y1)
          crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
      // Winding is summed from left to right, so the crossings must be in order.
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].second;
        // For two nested squares drawn in the same direction the winding runs 1, 2, 1: nonzero
        // fills the middle span, even-odd leaves it as a hole.
        const bool inside = evenOdd ? ((i + 1) % 2) == 1 : winding != 0;
        if (!inside) continue;
        // Sample columns whose centres lie in [xa, xb).
        const float xa = crossings[i].first * kSamples - 0.5f;
        const float xb = crossings[i + 1].first * kSamples - 0.5f;
        const int64_t maxSample = static_cast<int64_t>(cover.width) * kSamples;
        const int64_t s0 = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(std::max(xa, -1.0f))), 0, maxSample);
        const int64_t s1 = std::clamp<int64_t>(
            static_cast<int64_t>(std::ceil(std::min(xb, static_cast<float>(maxSample)))), 0, maxSample);
        // A span from x 1.0 to 1.5 becomes samples 4 and 5, both in pixel 1. Over four sample rows
        // that makes a count of 8.
        for (int64_t s = s0; s < s1; ++s) ++count[static_cast<size_t>(s / kSamples)];
      }
    }
    uint8_t* row = &cover.a[static_cast<size_t>(y) * cover.width];
    // Rounded scaling of 0 to 16 samples onto 0 to 255: 8 gives 128 and 16 gives 255. The added 8
    // is half the sample count and must follow kSamples.
    for (int32_t x = 0; x < cover.width; ++x)
      row[x] = static_cast<uint8_t>((count[static_cast<size_t>(x)] * 255 + 8) / (kSamples * kSamples));
  }
  return cover;
}

// Twice the signed area; it is not halved because only the sign is used.
float Area(const std::vector<Pt>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& u = p[i];
    const Pt& v = p[(i + 1) % p.size()];
    a += u[0] * v[1] - v[0] * u[1];
  }
  return a;
}

// Stroke pieces overlap, so all must wind the same way. Then overlaps add up to 2 or more and stay
// filled, where opposite directions would cancel to 0 and leave a hole.
void AddPositive(std::vector<Edge>& edges, std::vector<Pt> poly) {
  if (Area(poly) < 0) std::reverse(poly.begin(), poly.end());
  AddPolygon(edges, poly);
}

// A polygon with more sides for larger discs: radius 6 gets 20.
void AddDisc(std::vector<Edge>& edges, Pt c, float r) {
  std::vector<Pt> poly;
  const int n = std::clamp(static_cast<int>(r * 2) + 8, 8, 64);
  for (int i = 0; i < n; ++i) {
    const double t = 2 * 3.14159265358979323846 * i / n;
    poly.push_back({c[0] + r * static_cast<float>(std::cos(t)), c[1] + r * static_cast<float>(std::sin(t))});
  }
  AddPositive(edges, poly);
}

// Splits lines into the dashes of the pattern.
std::vector<Polyline> Dash(const std::vector<Polyline>& lines, const std::vector<float>& dash,
                           float phase) {
  float total = 0;
  for (float d : dash) total += d;
  // The negated test also catches a NaN total, and a positive total is what lets the phase loop
  // below end.
  if (dash.empty() || !(total > 0)) return lines;
  std::vector<Polyline> out;
  for (const Polyline& line : lines) {
    std::vector<Pt> pts = line.points;
    // Repeating the first point dashes the closing side too. The dashes themselves come out as
    // open lines, so they get caps.
    if (line.closed && !pts.empty()) pts.push_back(pts.front());
    size_t index = 0;
    // Each line starts the pattern afresh, and a negative phase counts as 0. With dashes {4, 2}
    // and phase 5 the line begins in the gap with 1 pixel left of it.
    float left = std::fmod(std::max(phase, 0.0f), total);
    while (left >= dash[index]) {
      left -= dash[index];
      index = (index + 1) % dash.size();
    }
    left = dash[index] - left;
    bool on = index % 2 == 0;
    Polyline current;
    if (on && !pts.empty()) current.points.push_back(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      Pt a = pts[i];
      const Pt b = pts[i + 1];
      float seg = std::hypot(b[0] - a[0], b[1] - a[1]);
      // Cuts the segment at each pattern boundary: 10 pixels with {4, 2} give dashes 0 to 4 and 6
      // to 10. The point that ends a gap is also the first point of the next dash.
      while (seg > left) {
        const float t = left / seg;
        const Pt m{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t};
        if (on) {
          current.points.push_back(m);
          out.push_back(current);
          current.points.clear();
        } else {
          current.points.push_back(m);
        }
        on = !on;
        seg -= left;
        a = m;
        index = (index + 1) % dash.size();
        left = dash[index];
        if (out.size() > 100000) return out;  // a pattern far finer than a pixel
      }
      // What remains of the current dash or gap carries over a corner into the next segment.
      left -= seg;
      if (on) current.points.push_back(b);
    }
    if (on && current.points.size() > 1) out.push_back(current);
  }
  return out;
}

}  // namespace

// Produces only polylines of two or more points, so a lone move vanishes; StrokeCoverage depends
// on this when it calls front(). The closed flag matters to strokes only.
std::vector<Polyline> FlattenPath(const std::vector<Segment>& path) {
  std::vector<Polyline> out;
  Polyline current;
  Pt last{0, 0};
  auto finish = [&](bool closed) {
    if (current.points.size() > 1) {
      current.closed = closed;
      out.push_back(current);
    }
    current = Polyline{};
  };
  for (const Segment& s : path) {
    switch (s.kind) {
      case Segment::kMove:
        finish(false);
        current.points.push_back({s.p[0], s.p[1]});
        last = {s.p[0], s.p[1]};
        break;
      case Segment::kLine:
        // A line or curve without a move before it, as after a close, goes on from the last point.
        if (current.points.empty()) current.points.push_back(last);
        current.points.push_back({s.p[0], s.p[1]});
        last = {s.p[0], s.p[1]};
        break;
      case Segment::kCurve:
        if (current.points.empty()) current.points.push_back(last);
        // FlattenCurve takes its points by value, which matters because it appends to the very
        // vector that back() refers to.
        FlattenCurve(current.points, current.points.back(), {s.p[0], s.p[1]}, {s.p[2], s.p[3]},
                     {s.p[4], s.p[5]});
        last = current.points.back();
        break;
      case Segment::kClose: {
        // After a close the current point is the start of the subpath, not its last vertex.
        const Pt start = current.points.empty() ? last : current.points.front();
        finish(true);
        last = start;
        break;
      }
    }
  }
  finish(false);
  return out;
}

Coverage FillCoverage(const std::vector<Polyline>& polys, int32_t width, int32_t height,
                      bool evenOdd) {
  std::vector<Edge> edges;
  for (const Polyline& p : polys) AddPolygon(edges, p.points);  // every subpath closes for a fill
  return Rasterize(edges, width, height, evenOdd);
}

Coverage StrokeCoverage(const std::vector<Polyline>& lines, const StrokeStyle& style,
                        int32_t width, int32_t height) {
  std::vector<Edge> edges;
  const float hw = style.halfWidth;
  for (const Polyline& line : Dash(lines, style.dash, style.dashPhase)) {
    std::vector<Pt> pts = line.points;
    if (line.closed) pts.push_back(pts.front());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      Pt a = pts[i], b = pts[i + 1];
      const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
      // Skips repeated points, which have no direction and would divide by zero.
      if (!(len > 0)) continue;
      const float ux = (b[0] - a[0]) / len, uy = (b[1] - a[1]) / len;
      // Square caps lengthen the first and last segment by half the width; closed lines have no
      // ends to extend.
      if (style.cap == 2 && !line.closed) {
        if (i == 0) a = {a[0] - ux * hw, a[1] - uy * hw};
        if (i + 2 == pts.size()) b = {b[0] + ux * hw, b[1] + uy * hw};
      }
      // The normal scaled to half the width: from (0, 0) to (10, 0) with hw 2 it is (0, 2), so the
      // quad spans y -2 to 2.
      const float nx = -uy * hw, ny = ux * hw;
      AddPositive(edges, {{a[0] + nx, a[1] + ny}, {b[0] + nx, b[1] + ny}, {b[0] - nx, b[1] - ny},
                          {a[0] - nx, a[1] - ny}});
    }
    // Discs at inner points fill the wedge between neighbouring quads. End points get one only
    // with round caps.
    for (size_t i = 0; i < pts.size(); ++i) {
      const bool end = !line.closed && (i == 0 || i + 1 == pts.size());
      if (!end || style.cap == 1) AddDisc(edges, pts[i], hw);
    }
  }
  return Rasterize(edges, width, height, false);
}

void Intersect(Coverage& cover, const Coverage* clip) {
  if (clip == nullptr || clip->a.size() != cover.a.size()) return;
  // Adding 127 rounds to nearest, so full coverage under a full clip stays 255.
  for (size_t i = 0; i < cover.a.size(); ++i)
    cover.a[i] = static_cast<uint8_t>((cover.a[i] * clip->a[i] + 127) / 255);
}

}  // namespace miv_broker
