/*
 * Works out when the poses of a blurred layer are taken and averages the surfaces they yield.
 * ShutterOffsets gives distances in seconds from the frame's time, and ShiftedTime turns such a
 * distance into a host time. SurfaceAverage keeps whole-number sums through its Add calls, and
 * Result divides them by the count without changing them.
 */
#include "platform/tessary/render/motion_blur.h"

#include <algorithm>
#include <cmath>

#include <climits>

#include "platform/tessary/gp_suites.h"

namespace tessary::render {

bool MotionBlurred(const model::Layer& layer, const model::Composition& comp) {
  return layer.motion_blur && (comp.flags & QXGP_CompFlag_ENABLE_MOTION_BLUR) != 0;
}

std::vector<double> ShutterOffsets(const model::Composition& comp) {
  const int32_t n = comp.motion_blur_samples;
  if (comp.shutter_angle <= 0 || n < 2 || comp.frame_rate <= 0) return {0};
  std::vector<double> offsets;
  // The half puts each pose mid-part: phase -90, angle 180, 2 samples at 25 frames a second give
  // -0.005 and 0.005.
  for (int32_t i = 0; i < n; ++i)
    offsets.push_back((comp.shutter_phase + comp.shutter_angle * (i + 0.5) / n) / 360.0 / comp.frame_rate);
  return offsets;
}

Z_Time ShiftedTime(const Z_Time& t, double seconds) {
  if (t.scale == 0 || !std::isfinite(seconds)) return t;
  // A finer scale that keeps t exact: t's own, doubled until it counts microseconds.
  int64_t scale = t.scale, value = t.value;
  while (scale < 1'000'000 && scale * 2 <= INT32_MAX) scale *= 2, value *= 2;
  // Doubling takes scale 25 to 1638400; value grows at most 2^20 times, so it stays exact in
  // int64_t and double.
  const double shifted = static_cast<double>(value) + std::round(seconds * static_cast<double>(scale));
  if (shifted < INT32_MIN || shifted > INT32_MAX) return t;
  return Z_Time{static_cast<int32_t>(shifted), static_cast<uint32_t>(scale)};
}

SurfaceAverage::SurfaceAverage(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), sums_(static_cast<size_t>(width_) * height_ * 4) {}

void SurfaceAverage::Add(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Counted before the data check, so a surface without pixels weighs in as a transparent one.
  ++count_;
  if (!data) return;
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = data + static_cast<size_t>(y) * stride;
    uint32_t* sum = sums_.data() + static_cast<size_t>(y) * width_ * 4;
    for (int32_t i = 0; i < width_ * 4; ++i) sum[i] += row[i];
  }
}

cairo_surface_t* SurfaceAverage::Result() const {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  uint8_t* data = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  // With nothing added, the new surface goes back still transparent, which also avoids dividing by
  // zero.
  if (!data || count_ == 0) return out;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* row = data + static_cast<size_t>(y) * stride;
    const uint32_t* sum = sums_.data() + static_cast<size_t>(y) * width_ * 4;
    // Rounding each channel alike keeps colour within alpha.
    for (int32_t i = 0; i < width_ * 4; ++i) row[i] = static_cast<uint8_t>((sum[i] + count_ / 2) / count_);
  }
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace tessary::render
