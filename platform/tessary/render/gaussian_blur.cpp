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

// Three box blurs in a row spread a pixel almost as a Gaussian of the same variance does, at a
// cost that does not grow with the radius: odd widths of two neighbouring sizes, as many of the
// smaller as make the variances add up to the Gaussian's.
std::vector<int> BoxRadii(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const int of_lower =
      static_cast<int>(std::lround((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4)));
  std::vector<int> radii;
  for (int i = 0; i < 3; ++i) radii.push_back(((i < of_lower ? lower : upper) - 1) / 2);
  return radii;
}

void BoxLines(uint8_t* data, int32_t count, int32_t length, size_t line_step, size_t sample_step, int channels,
              const std::vector<int>& radii) {
  std::vector<double> a(static_cast<size_t>(length) * channels), b(a.size());
  for (int32_t j = 0; j < count; ++j) {
    uint8_t* line = data + static_cast<size_t>(j) * line_step;
    for (int32_t i = 0; i < length; ++i)
      for (int ch = 0; ch < channels; ++ch) a[static_cast<size_t>(i) * channels + ch] = line[i * sample_step + ch];
    for (int r : radii) {
      const double width = 2.0 * r + 1;
      for (int ch = 0; ch < channels; ++ch) {
        double sum = 0;  // of samples i - r .. i + r that lie on the line
        for (int32_t k = 0; k < std::min(r, length); ++k) sum += a[static_cast<size_t>(k) * channels + ch];
        for (int32_t i = 0; i < length; ++i) {
          if (i + r < length) sum += a[static_cast<size_t>(i + r) * channels + ch];
          if (i - r - 1 >= 0) sum -= a[static_cast<size_t>(i - r - 1) * channels + ch];
          b[static_cast<size_t>(i) * channels + ch] = sum / width;
        }
      }
      a.swap(b);
    }
    for (int32_t i = 0; i < length; ++i)
      for (int ch = 0; ch < channels; ++ch)
        line[i * sample_step + ch] =
            static_cast<uint8_t>(std::clamp(std::lround(a[static_cast<size_t>(i) * channels + ch]), 0L, 255L));
  }
}

// Up to this radius the Gaussian's own weights are used.
constexpr double kExactRadius = 48;

void Blur(uint8_t* data, int32_t count, int32_t length, size_t line_step, size_t sample_step, int channels,
          double radius) {
  if (radius <= 0) return;
  if (radius <= kExactRadius) {
    BlurLines(data, count, length, line_step, sample_step, channels, Kernel(radius));
  } else {
    BoxLines(data, count, length, line_step, sample_step, channels, BoxRadii(BlurSigma(radius)));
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
  Blur(data, h, w, stride, static_cast<size_t>(channels), channels, radius_x);
  Blur(data, w, h, static_cast<size_t>(channels), stride, channels, radius_y);
  cairo_surface_mark_dirty(surface);
}

}  // namespace tessary::render
