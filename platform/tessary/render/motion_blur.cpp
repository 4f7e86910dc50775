#include "platform/tessary/render/motion_blur.h"

#include <algorithm>
#include <cmath>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/mod_z.h"

namespace tessary::render {

bool MotionBlurred(const model::Layer& layer, const model::Composition& comp) {
  return layer.motion_blur && (comp.flags & QXGP_CompFlag_ENABLE_MOTION_BLUR) != 0;
}

std::vector<Z_Time> ShutterTimes(const model::Composition& comp, const Z_Time& t) {
  const int32_t n = comp.motion_blur_samples;
  Z_Time frame{0, 1};
  if (comp.shutter_angle <= 0 || n < 2 ||
      Z_FrameRate2Duration(static_cast<int32_t>(std::lround(comp.frame_rate * 65536.0)), &frame) != 0)
    return {t};
  // Pose i lies (phase + angle (i + 1/2) / n) / 360 frames from t, held to a hundredth of a degree.
  std::vector<Z_Time> times;
  for (int32_t i = 0; i < n; ++i) {
    const auto numerator = static_cast<int32_t>(
        std::lround(100.0 * (2.0 * n * comp.shutter_phase + comp.shutter_angle * (2.0 * i + 1))));
    Z_Time offset{0, 1}, at{0, 1};
    if (Z_ScaleTime(&frame, numerator, 72000 * n, &offset) != 0 || Z_AddTime(&t, &offset, &at) != 0) return {t};
    times.push_back(at);
  }
  return times;
}

SurfaceAverage::SurfaceAverage(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), sums_(static_cast<size_t>(width_) * height_ * 4) {}

void SurfaceAverage::Add(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  ++count_;
  if (!data) return;
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = data + static_cast<size_t>(y) * stride;
    double* sum = sums_.data() + static_cast<size_t>(y) * width_ * 4;
    for (int32_t i = 0; i < width_ * 4; ++i) sum[i] += row[i];
  }
}

cairo_surface_t* SurfaceAverage::Result() const {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  uint8_t* data = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  if (!data || count_ == 0) return out;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* row = data + static_cast<size_t>(y) * stride;
    const double* sum = sums_.data() + static_cast<size_t>(y) * width_ * 4;
    // Rounding each channel alike keeps colour within alpha.
    for (int32_t i = 0; i < width_ * 4; ++i) row[i] = static_cast<uint8_t>(std::lround(sum[i] / count_));
  }
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace tessary::render
