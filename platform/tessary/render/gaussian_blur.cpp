#include "platform/tessary/render/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tessary::render {
namespace {

// Normalised weights of offsets -n .. n.
std::vector<float> Kernel(double radius) {
  const int n = static_cast<int>(std::ceil(radius));
  const double sigma = BlurSigma(radius);
  std::vector<float> w(static_cast<size_t>(2 * n + 1));
  double sum = 0;
  for (int k = -n; k <= n; ++k) {
    const double v = std::exp(-0.5 * (k / sigma) * (k / sigma));
    w[static_cast<size_t>(k + n)] = static_cast<float>(v);
    sum += v;
  }
  for (float& v : w) v = static_cast<float>(v / sum);
  return w;
}

// One pass over `count` lines of `length` samples; sample i of line j is at
// data[j * line_step + i * sample_step] (channels of a pixel are neighbouring bytes).
void BlurLines(uint8_t* data, int32_t count, int32_t length, size_t line_step, size_t sample_step, int channels,
               const std::vector<float>& kernel) {
  const int n = static_cast<int>(kernel.size() / 2);
  std::vector<float> in(static_cast<size_t>(length) * channels), out(in.size());
  for (int32_t j = 0; j < count; ++j) {
    uint8_t* line = data + static_cast<size_t>(j) * line_step;
    for (int32_t i = 0; i < length; ++i)
      for (int ch = 0; ch < channels; ++ch) in[static_cast<size_t>(i) * channels + ch] = line[i * sample_step + ch];
    for (int32_t i = 0; i < length; ++i) {
      const int lo = std::max(-n, -i), hi = std::min(n, length - 1 - i);
      for (int ch = 0; ch < channels; ++ch) {
        float sum = 0;
        for (int k = lo; k <= hi; ++k) sum += kernel[static_cast<size_t>(k + n)] * in[static_cast<size_t>(i + k) * channels + ch];
        out[static_cast<size_t>(i) * channels + ch] = sum;
      }
    }
    for (int32_t i = 0; i < length; ++i)
      for (int ch = 0; ch < channels; ++ch)
        line[i * sample_step + ch] =
            static_cast<uint8_t>(std::clamp(std::lround(out[static_cast<size_t>(i) * channels + ch]), 0L, 255L));
  }
}

}  // namespace

void GaussianBlur(cairo_surface_t* surface, double radius_x, double radius_y) {
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_A8 && format != CAIRO_FORMAT_ARGB32) return;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int32_t w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (!data || w <= 0 || h <= 0) return;
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const int channels = format == CAIRO_FORMAT_A8 ? 1 : 4;
  if (radius_x > 0) BlurLines(data, h, w, stride, static_cast<size_t>(channels), channels, Kernel(radius_x));
  if (radius_y > 0) BlurLines(data, w, h, static_cast<size_t>(channels), stride, channels, Kernel(radius_y));
  cairo_surface_mark_dirty(surface);
}

}  // namespace tessary::render
