// `tessary render` draws the soft edges of feathered masks, expanded masks, motion-blurred layers
// and blurred text, each measured against a picture worked out here another way: a blurred
// rectangle from the Gaussian's integral, an offset outline from point distances, a moving box
// from its overlap with each pixel at every pose of the shutter, a blurred text by a direct 2-D
// convolution of the unblurred text. White layers over black: a pixel's red is its coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

constexpr int kSize = 100;

// A 100 x 100 composition at 10 frames a second (or the rate given) over black; `extra` adds
// composition keys.
std::string Project(const std::string& layers, const std::string& extra = "", const std::string& rate = "10") {
  return R"({"project": "P", "items": [
    {"id": "white", "type": "solid", "width": 40, "height": 30, "color": "#ffffff"},
    {"id": "square", "type": "solid", "width": 20, "height": 20, "color": "#ffffff"},
    {"id": "inner", "type": "composition", "width": 40, "height": 30, "frame_rate": 10, "duration": 1, "layers": [
      {"source": "white", "transform": {"anchor": [0, 0], "position": [0, 0]}}]},
    {"id": "c", "type": "composition", "name": "C", "width": 100, "height": 100, "frame_rate": )" +
         rate + R"(, "duration": 1, "background": "#000000")" +
         extra + R"(, "layers": [)" + layers + "]}]}";
}

// The host's render of a frame; the render says nothing is drawn only approximately.
Image Render(const std::string& project, int frame = 0) {
  TempFolder dir;
  dir.Write("p.json", project);
  const auto r = RunProgram(TESSARY_PATH, {"render", "p.json", "--comp", "C", "--frame", std::to_string(frame), "-o", "f.png"}, {},
                            dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Image image;
  std::string error;
  EXPECT_TRUE(tessary::render::ReadPng(dir.File("f.png"), &image, &error)) << error;
  return image;
}

double Coverage(const Image& image, int32_t x, int32_t y) { return ((image.Pixel(x, y) >> 16) & 0xFF) / 255.0; }

using Reference = std::function<double(int32_t x, int32_t y)>;

// The largest difference of coverage from the reference over the frame, and where it lies.
void ExpectNear(const Image& image, const Reference& reference, double tolerance, const std::string& what) {
  ASSERT_EQ(image.width, kSize) << what;
  ASSERT_EQ(image.height, kSize) << what;
  double worst = 0;
  int32_t wx = 0, wy = 0;
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) {
      const double d = std::fabs(Coverage(image, x, y) - reference(x, y));
      if (d > worst) worst = d, wx = x, wy = y;
    }
  EXPECT_LE(worst, tolerance) << what << ": at " << wx << "," << wy << " drawn " << Coverage(image, wx, wy)
                              << ", reference " << reference(wx, wy);
}

struct Rect {
  double x0, y0, x1, y1;
};

// A mask's rectangle [5, 5] - [35, 25] of a layer.
const char kMaskRect[] = R"({"closed": true, "vertices": [[5, 5], [35, 5], [35, 25], [5, 25]]})";

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// A rectangle's coverage blurred by a Gaussian of these deviations, at a pixel's centre.
double BlurredRect(const Rect& r, double sigma_x, double sigma_y, int32_t x, int32_t y) {
  const double cx = x + 0.5, cy = y + 0.5;
  return (Phi((r.x1 - cx) / sigma_x) - Phi((r.x0 - cx) / sigma_x)) *
         (Phi((r.y1 - cy) / sigma_y) - Phi((r.y0 - cy) / sigma_y));
}

TEST(SoftEdgesRender, AFeatheredMaskIsTheMaskBlurredByTheFeatherAlongTheLayersAxes) {
  // The feather is the blur's radius in layer pixels, three standard deviations.
  struct Case {
    const char* what;
    std::string layer;
    Rect rect;               // the mask in the composition
    double sigma_x, sigma_y; // the blur in the composition's pixels
  };
  const std::string mask = R"("masks": [{"mode": "add", "feather": [3, 1.5], "path": )" + std::string(kMaskRect) + "}]";
  const Case cases[] = {
      {"a solid at 200 %", R"({"source": "white", "transform": {"anchor": [0, 0], "position": [10, 10], "scale": [200, 200]}, )" + mask + "}",
       {20, 20, 80, 60}, 2, 1},
      {"a solid at 200 % turned 90 degrees",
       R"({"source": "white", "transform": {"anchor": [0, 0], "position": [90, 10], "scale": [200, 200], "rotation": 90}, )" + mask + "}",
       {40, 20, 80, 80}, 1, 2},
      {"a nested composition", R"({"source": "inner", "transform": {"anchor": [0, 0], "position": [20, 20]}, "masks": [
         {"mode": "add", "feather": 6, "path": )" + std::string(kMaskRect) + "}]}",
       {25, 25, 55, 45}, 2, 2},
  };
  for (const Case& c : cases) {
    const Image image = Render(Project(c.layer));
    ExpectNear(image, [&](int32_t x, int32_t y) { return BlurredRect(c.rect, c.sigma_x, c.sigma_y, x, y); }, 0.02, c.what);
  }
}

// Share of 16 x 16 points of a pixel for which inside(x, y) holds.
double Sampled(int32_t x, int32_t y, const std::function<bool(double, double)>& inside) {
  int n = 0;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) n += inside(x + (i + 0.5) / 16, y + (j + 0.5) / 16);
  return n / 256.0;
}

// Distance of a point from a rectangle (0 inside).
double Outside(const Rect& r, double x, double y) {
  const double dx = std::max({r.x0 - x, 0.0, x - r.x1}), dy = std::max({r.y0 - y, 0.0, y - r.y1});
  return std::hypot(dx, dy);
}

TEST(SoftEdgesRender, AnExpandedMaskIsItsOutlineMovedByTheExpansion) {
  struct Case {
    const char* what;
    std::string transform;
    double expansion;   // layer pixels
    Rect rect;          // the mask in the composition
    double offset;      // composition pixels
  };
  const Case cases[] = {
      {"grown, with rounded corners", R"({"anchor": [0, 0], "position": [20, 20]})", 4, {25, 25, 55, 45}, 4},
      {"shrunk, at 200 %", R"({"anchor": [0, 0], "position": [10, 10], "scale": [200, 200]})", -3, {20, 20, 80, 60}, -6},
  };
  for (const Case& c : cases) {
    const Image image = Render(Project(R"({"source": "white", "transform": )" + c.transform +
                                       R"(, "masks": [{"mode": "add", "expansion": )" + std::to_string(c.expansion) +
                                       R"(, "path": )" + kMaskRect + "}]}"));
    const Rect& r = c.rect;
    const double e = c.offset;
    ExpectNear(image,
               [&](int32_t x, int32_t y) {
                 return Sampled(x, y, [&](double px, double py) {
                   if (e >= 0) return Outside(r, px, py) <= e;
                   return px >= r.x0 - e && px <= r.x1 + e && py >= r.y0 - e && py <= r.y1 + e;
                 });
               },
               0.06, c.what);
  }
}

// A 20 x 20 square from y 40 moving right 200 pixels a second from x 10.
const char kMovingSquare[] = R"({"source": "square", "motion_blur": true, "transform": {"anchor": [0, 0],
    "position": {"keys": [{"time": 0, "value": [10, 40]}, {"time": 1, "value": [210, 40]}]}}})";

TEST(SoftEdgesRender, AMotionBlurredLayerIsTheAverageOfItsPosesOverTheShutter) {
  struct Case {
    const char* what;
    std::string keys;   // composition keys
    double rate;        // frames a second
    double phase, angle;
    int poses;          // 1: no blur
  };
  const Case cases[] = {
      {"the host's shutter: 180 degrees from -90, 16 poses", R"(, "flags": {"motion_blur": true})", 10, -90, 180, 16},
      {"a shutter of 360 degrees from 0, 8 poses",
       R"(, "flags": {"motion_blur": true}, "shutter_angle": 360, "shutter_phase": 0, "motion_blur_samples": 8)", 10, 0,
       360, 8},
      {"at 29.97 frames a second", R"(, "flags": {"motion_blur": true})", 29.97, -90, 180, 16},
      {"the composition's motion blur off", "", 10, 0, 0, 1},
  };
  for (const Case& c : cases) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", c.rate);
    const Image image = Render(Project(kMovingSquare, c.keys, rate), 2);
    // The square's left edge at each pose about frame 2.
    std::vector<double> left;
    for (int i = 0; i < c.poses; ++i)
      left.push_back(10 + 200 * (2 + (c.phase + c.angle * (i + 0.5) / c.poses) / 360) / c.rate);
    ExpectNear(image,
               [&](int32_t x, int32_t y) {
                 if (y < 40 || y >= 60) return 0.0;
                 double covered = 0;
                 for (double l : left) covered += std::max(0.0, std::min(x + 1.0, l + 20) - std::max(x + 0.0, l));
                 return covered / left.size();
               },
               0.02, c.what);
  }
}

TEST(SoftEdgesRender, BlurredTextIsTheTextBlurredByItsBlurInLayerPixels) {
  const auto text = [](const std::string& animator) {
    return R"({"type": "text", "transform": {"position": [10, 60], "scale": [200, 200]},
        "text": {"text": "Hi", "size": 24, "fill": "#ffffff")" + animator + "}}";
  };
  const Image sharp = Render(Project(text("")));
  const Image blurred = Render(Project(text(R"(, "animator": {"blur": [2, 2]})")));
  // Radius 2 at 200 %: 4 pixels, a deviation of 4 / 3.
  const double sigma = 4.0 / 3.0;
  constexpr int kReach = 4;
  double weights[2 * kReach + 1][2 * kReach + 1], total = 0;
  for (int j = -kReach; j <= kReach; ++j)
    for (int i = -kReach; i <= kReach; ++i) total += weights[j + kReach][i + kReach] = std::exp(-(i * i + j * j) / (2 * sigma * sigma));
  double ink = 0;
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) ink += Coverage(sharp, x, y);
  ASSERT_GT(ink, 100) << "the text is drawn";
  ExpectNear(blurred,
             [&](int32_t x, int32_t y) {
               double sum = 0;
               for (int j = -kReach; j <= kReach; ++j)
                 for (int i = -kReach; i <= kReach; ++i) {
                   const int32_t sx = x + i, sy = y + j;
                   if (sx >= 0 && sy >= 0 && sx < kSize && sy < kSize)
                     sum += weights[j + kReach][i + kReach] * Coverage(sharp, sx, sy);
                 }
               return sum / total;
             },
             0.02, "blurred text");
}

}  // namespace
}  // namespace pelagon::testing
