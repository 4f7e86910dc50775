/*
 * Narrows a stereo signal by mixing its channels: left becomes aL + bR and right bL + aR, with a +
 * b = 1, which keeps L + R and scales L - R by g. stereo_level_update stores the energies and
 * entropies of an analysis result, and stereo_preprocess turns them into a smoothed attenuation
 * that selects one gain pair. Both accept the null state that stereo_preprocess_create leaves when
 * it declines to build one.
 */
#include "mp3/core/stereo_preprocess.h"

#include <algorithm>
#include <cmath>

#include "mp3/front/aligned_memory.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {

int32_t stereo_preprocess_create(StereoPreproc** out, int32_t channels, int32_t bit_rate, int32_t rate,
                                 int32_t enabled) {
  *out = nullptr;
  if (!enabled || channels < 2) return 0;
  auto* s = static_cast<StereoPreproc*>(mem_alloc_zeroed(1, sizeof(StereoPreproc), "", 0));
  if (s == nullptr) return 1;
  s->bits_per_granule = 576.0f * float(bit_rate) / float(rate) / float(channels);
  s->step = 0.5f;
  s->range = 15.0f;
  s->attenuation = 0.1f * s->range;
  s->rise_limit = float(rate) / 128000.0f;
  s->fall_limit = float(rate) / 1.6e6f;
  s->level_low = 5.0f;
  s->level_high = 25.0f;
  s->demand_low = 30.0f;
  s->demand_high = 120.0f;
  s->demand_cap = 100.0f;
  const float b = float(bit_rate);
  s->width_constant = 2.4e10f / (b * b);
  s->gain_a[0] = 1.0f;
  s->gain_b[0] = 0.0f;
  int32_t i = 1;
  // Entry 0 is the identity; g then falls from 10^-0.025 at entry 1 to 10^-0.75 at entry 30, which
  // fills the table exactly.
  for (float x = 0.5f; x <= s->range && i < 31; x += s->step, ++i) {
    const double g = std::pow(10.0, -0.05 * x);
    s->gain_a[i] = float((1 + g) * 0.5);
    s->gain_b[i] = float((1 - g) * 0.5);
  }
  *out = s;
  return 0;
}

void stereo_preprocess_destroy(StereoPreproc* s) { mem_free(s, "", 0); }

void stereo_level_update(const PsyResult* r, StereoPreproc* s) {
  if (s == nullptr) return;
  double mid = 0.0, side = 0.0;
  for (int32_t b = 0; b < r->channel[0].band_count; ++b) mid += r->channel[0].mid_side_energy[b];
  for (int32_t b = 0; b < r->channel[1].band_count; ++b) side += r->channel[1].mid_side_energy[b];
  s->mid_energy = float(mid);
  s->side_energy = float(side);
  s->demand = 0.05f * (r->channel[0].entropy + r->channel[1].entropy);
}

void stereo_preprocess(StereoPreproc* s, int32_t channels, float* pairs, int32_t count) {
  if (s == nullptr) return;
  // The + 1 keeps the logarithm finite when an energy is zero. Nine tenths of the old level is
  // kept, so one loud granule moves it little.
  const double l = 10 * std::log10((double(s->side_energy) + 1) / (double(s->mid_energy) + 1));
  s->level = float(0.1 * l + 0.9 * s->level);
  float f;
  if (s->level <= s->level_low)
    f = 1.0f;
  else if (s->level <= s->level_high)
    f = (s->level_high - s->level) / (s->level_high - s->level_low);
  else
    f = 0.0f;
  const float r = s->demand / s->bits_per_granule * 1500.0f;
  float h = 0.0f;
  if (r > s->demand_low) {
    // A ratio of 75 gives q = (75 - 30) / 90 = 0.5 and h = 0.25.
    const float q = (r - s->demand_low) / (s->demand_high - s->demand_low);
    h = std::min(q * q, s->demand_cap);
  }
  float t = std::min(f * h * s->width_constant, s->range);
  // These two bounds limit the change per call: at 44100 Hz about 0.345 up but only 0.028 down.
  t = std::min(t, s->attenuation + s->rise_limit);
  t = std::max(t, s->attenuation - s->fall_limit);
  s->attenuation = t;
  // Level and attenuation have already moved on, even when no samples are rewritten.
  if (channels < 2 || count <= 0) return;
  const int32_t i = std::clamp(int32_t(s->attenuation + 0.5f), 0, 30);
  const float a = s->gain_a[i], b = s->gain_b[i];
  alignas(16) float aL[576], bR[576], bL[576];
  // Pairs beyond the first 576 stay as they were.
  const int32_t n = std::min(count, 576);
  vec_scale_strided(a, pairs, 2, aL, 1, n);
  vec_scale_strided(b, pairs + 1, 2, bR, 1, n);
  vec_scale_strided(b, pairs, 2, bL, 1, n);
  vec_add(aL, bR, aL, n);                                // new left
  // bR is free for reuse because the new left is already summed; the old right must be read before
  // the next call overwrites it.
  vec_scale_strided(a, pairs + 1, 2, bR, 1, n);          // a R
  vec_add_strided(bL, 1, bR, 1, pairs + 1, 2, n);        // new right, in place
  vec_copy_strided(aL, 1, pairs, 2, n);
}

}  // namespace mp3
