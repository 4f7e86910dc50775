/*
 * Divides a transform's spectrum into bands of roughly equal steps on an ERB-rate scale, and can
 * add overlapping weights that blend neighbouring bands. surround_band_layout finds the band edges
 * first, because smooth_weights derives each curve's place and width from them. The weights of all
 * bands share one heap array, reached through a per-band offset, first bin and bin count, and
 * surround_band_layout_free releases it.
 */
#include "mp3/surround/band_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mp3/front/aligned_memory.h"

namespace mp3 {

namespace {

// The two functions are inverses: 1000 Hz is about 15.62 on this scale, and 1.0 corresponds to
// about 26 Hz.
float erb_rate(float hz) { return 21.4f * std::log10(0.00437f * hz + 1.0f); }
float erb_frequency(float erb) { return (std::pow(10.0f, erb / 21.4f) - 1.0f) / 0.00437f; }

constexpr int32_t kTemplatePoints = 20000;

// 0 for the first and last quarter, one sin^2 arch between; shared by every band's curve.
const std::vector<float>& weight_template() {
  static const std::vector<float> points = [] {
    std::vector<float> t(kTemplatePoints, 0.0f);
    for (int32_t j = 1; j <= 10000; ++j) {
      const float s = std::sin(3.141592654f * float(j) / 10000.0f);
      t[size_t(5000 + j - 1)] = s * s;
    }
    return t;
  }();
  return points;
}

float template_mean(int32_t from, int32_t to) {
  const auto& t = weight_template();
  from = std::clamp(from, 0, kTemplatePoints);
  to = std::clamp(to, 0, kTemplatePoints);
  if (to <= from) return 0.0f;
  float sum = 0.0f;
  for (int32_t j = from; j < to; ++j) sum += t[size_t(j)];
  return sum / float(to - from);
}

int32_t smooth_weights(SurroundBandLayout* layout, int32_t bins) {
  // Curves first into a scratch list, clipped to the spectrum, then normalised per bin.
  std::vector<float> all;
  int32_t previous = 0;
  for (int32_t b = 0; b < layout->count; ++b) {
    const int32_t edge = layout->edges[b];
    const int32_t w = edge - previous;
    const bool even = w % 2 == 0;
    // The curve covers twice the band's width, centred on the band. Width 4 gives 8 bins starting
    // 2 before the band; width 5 gives 11 starting 3 before it, and s moves back half a bin so
    // that the arch stays centred.
    const int32_t n = even ? 2 * w : 2 * w + 1;
    const float s = even ? 5000.5f : 5000.5f - float(kTemplatePoints / (2 * w)) / 4.0f;
    const int32_t h = (n - w) / 2;
    const int32_t first = previous - h;
    layout->weight_offset[b] = int32_t(all.size());
    int32_t kept_first = -1, kept = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t bin = first + i;
      if (bin < 0 || bin >= bins) continue;
      const int32_t lo = int32_t(float(i) * 10000.0f / float(2 * w) + s);
      const int32_t hi = int32_t(float(i + 1) * 10000.0f / float(2 * w) + s);
      if (kept_first < 0) kept_first = bin;
      all.push_back(template_mean(lo, hi));
      ++kept;
    }
    layout->first_bin[b] = kept_first < 0 ? std::max(0, previous) : kept_first;
    layout->bin_count[b] = kept;
    previous = edge;
  }
  std::vector<float> total(size_t(bins), 0.0f);
  for (int32_t b = 0; b < layout->count; ++b)
    for (int32_t i = 0; i < layout->bin_count[b]; ++i)
      total[size_t(layout->first_bin[b] + i)] += all[size_t(layout->weight_offset[b] + i)];
  // Needs the finished totals, so it cannot be merged into the loop above. Afterwards the weights
  // at a bin add up to 1, or are 0 where no curve reaches it.
  for (int32_t b = 0; b < layout->count; ++b)
    for (int32_t i = 0; i < layout->bin_count[b]; ++i) {
      const float t = total[size_t(layout->first_bin[b] + i)];
      float& v = all[size_t(layout->weight_offset[b] + i)];
      v = t > 0.0f ? v / t : 0.0f;
    }
  layout->weight_count = int32_t(all.size());
  layout->weights = static_cast<float*>(mem_alloc(sizeof(float) * std::max<size_t>(all.size(), 1), "", 0));
  if (layout->weights == nullptr) return 0;
  if (!all.empty()) std::memcpy(layout->weights, all.data(), sizeof(float) * all.size());
  return 1;
}

}  // namespace

int32_t surround_band_layout(SurroundBandLayout* layout, int32_t rate, int32_t n, float resolution,
                             float start_hz, int32_t min_width, bool smooth) {
  // Clears the weights pointer too, so a layout used before has to be freed first.
  std::memset(layout, 0, sizeof(*layout));
  if (rate <= 0 || n < 2 || n > kSurroundMaxTransform || resolution <= 0.0f) return 0;
  const int32_t bins = n / 2 + 1;
  float e = std::max(erb_rate(start_hz), resolution);
  int32_t previous_edge = 0, previous_width = 0;
  int32_t k = 0;
  while (k < bins) {
    k = previous_edge + 1;
    const float f = erb_frequency(e);
    // An edge is the first bin past its band. It must reach the target frequency, and the band may
    // be narrower neither than min_width nor than previous_width. Only the end of the spectrum
    // cuts this short, so the last band can be narrower and its edge equals bins.
    while (k < bins && !(float(int64_t(rate) * k / n) >= f && k - previous_edge >= min_width &&
                         k - previous_edge >= previous_width))
      ++k;
    if (layout->count == kSurroundMaxBands) return 0;  // this would be the 100th band
    const int32_t edge = std::min(k, bins);
    // After the first band, the width to match comes from the resolution, not from that band's
    // real width, which start_hz may have stretched. At 48000 Hz, n = 2048 and resolution 1 this
    // gives 1 bin.
    previous_width = layout->count == 0 ? int32_t(float(n) * erb_frequency(resolution) / float(rate) + 0.5f)
                                        : edge - previous_edge;
    layout->edges[layout->count++] = edge;
    previous_edge = edge;
    e += resolution;
  }
  if (smooth && smooth_weights(layout, bins) == 0) return 0;
  return 1;
}

void surround_band_layout_free(SurroundBandLayout* layout) {
  mem_free(layout->weights, "", 0);
  layout->weights = nullptr;
}

}  // namespace mp3
