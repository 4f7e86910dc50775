// Band layouts of the six-channel analysis on the ERB-rate scale: a list of band upper edges in
// bins, and for the smoothly overlapping form per band a weight curve whose weights sum to 1 at
// every bin.
#pragma once

#include <cstdint>

namespace mp3 {

inline constexpr int32_t kSurroundMaxBands = 99;
inline constexpr int32_t kSurroundMaxTransform = 2048;
inline constexpr int32_t kSurroundMaxBins = kSurroundMaxTransform / 2 + 1;

struct SurroundBandLayout {
  int32_t count;
  int32_t edges[kSurroundMaxBands];  // exclusive upper edges; the first band starts at bin 0
  // Smooth form, filled only when asked for.
  int32_t first_bin[kSurroundMaxBands];
  int32_t bin_count[kSurroundMaxBands];
  int32_t weight_offset[kSurroundMaxBands];
  int32_t weight_count;
  float* weights;  // owned by the caller of surround_band_layout (mem_alloc), or null
};

// Builds the layout for `rate` and transform size `n` (at most 2048): bands `resolution` ERB wide,
// the first reaching `start_hz`, each at least `min_width` bins and never narrower than the one
// before. With `smooth` the weight curves are allocated and filled too. Returns 1, or 0 when a
// 100th band would be needed, the sizes are out of range or memory runs out.
int32_t surround_band_layout(SurroundBandLayout* layout, int32_t rate, int32_t n, float resolution,
                             float start_hz, int32_t min_width, bool smooth);

void surround_band_layout_free(SurroundBandLayout* layout);

}  // namespace mp3
