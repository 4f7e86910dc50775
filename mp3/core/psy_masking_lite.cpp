/*
 * Derives masking thresholds straight from the MDCT spectrum, one channel per call. A long block,
 * or each of three short windows, passes through transform, low-pass, band energies and
 * lite_thresholds. Channel 0 must run before channel 1, which reads its spectrum, energies and
 * allowed noise for mid/side and intensity.
 */
#include <algorithm>

#include "mp3/core/mdct.h"
#include "mp3/core/psy_masking.h"
#include "mp3/core/stereo_decisions.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {

// starts needs bands + 1 entries. Summing in double keeps small lines from vanishing beside large
// ones.
void band_energies(const float* x, const int32_t* starts, int32_t bands, float* energy) {
  for (int32_t b = 0; b < bands; ++b) {
    double s = 0.0;
    for (int32_t k = starts[b]; k < starts[b + 1]; ++k) s += double(x[k]) * x[k];
    energy[b] = float(s);
  }
}

// Halving the squares keeps mid plus side equal to left plus right energy: l = r = 1 gives p = 2,
// q = 0, so mid 2 and side 0.
void ms_band_energies(const float* l, const float* r, const int32_t* starts, int32_t bands, float* mid,
                      float* side) {
  for (int32_t b = 0; b < bands; ++b) {
    double m = 0.0, s = 0.0;
    for (int32_t k = starts[b]; k < starts[b + 1]; ++k) {
      const double p = double(l[k]) + r[k], q = double(l[k]) - r[k];
      m += p * p;
      s += q * q;
    }
    mid[b] = float(0.5 * m);
    side[b] = float(0.5 * s);
  }
}

// Works in place: thresholds spread upwards, then downwards from the raised values. The last pass
// cuts a band above both neighbours to the larger one, but not below a fifth of itself: 1, 100, 2
// becomes 1, 20, 2.
void threshold_smooth(int32_t n, const float* down, const float* up, float* a) {
  for (int32_t i = 1; i < n; ++i) a[i] = std::max(a[i], up[i] * a[i - 1]);
  for (int32_t i = n - 2; i >= 0; --i) a[i] = std::max(a[i], down[i] * a[i + 1]);
  for (int32_t i = 1; i + 1 < n; ++i) {
    const float m = std::max(a[i - 1], a[i + 1]);
    if (a[i] > m) a[i] = std::max(m, 0.2f * a[i]);
  }
}

// With thr 100, previous 10, factor 2 and floor 0.01 the result is 20. The unlimited 100 is
// remembered, so the limit does not build up from block to block.
void pre_echo_control(float* previous, int32_t n, float factor, float floor, float* thr) {
  for (int32_t p = 0; p < n; ++p) {
    const float t = thr[p];
    thr[p] = std::max(std::min(thr[p], factor * previous[p]), floor * t);
    previous[p] = t;
  }
}

// p runs on between bands, so both start tables must ascend. A partition counts for the band in
// which it ends; a band where none ends gets just 1e-7.
void psy_thresholds_to_sfb(const float* thr, const int32_t* pstarts, int32_t partitions, const int32_t* bstarts,
                           int32_t bands, float* allowed) {
  int32_t p = 0;
  for (int32_t b = 0; b < bands; ++b) {
    float m = 0.0f;
    int32_t taken = 0;
    while (p < partitions && pstarts[p + 1] <= bstarts[b + 1]) {
      m = taken == 0 ? thr[p] : std::min(m, thr[p]);
      ++taken;
      ++p;
    }
    allowed[b] = m * float(taken) + 1e-7f;
  }
}

namespace {

// Thresholds of one block of B bands from its band energies, shared by long blocks and each short
// window. previous: the pre-echo memory.
void lite_thresholds(const PsyConfig& cfg, const float* energy, float* previous, float* thr, float* allowed) {
  const int32_t B = cfg.bands_below_lowpass;
  for (int32_t b = 0; b < B; ++b) thr[b] = std::min(energy[b] * cfg.lite_threshold_fraction, cfg.loudness_reference);
  threshold_smooth(B, cfg.slope_down, cfg.slope_up, thr);
  for (int32_t b = 0; b < B; ++b) thr[b] = std::max(thr[b], cfg.ath[b]);
  pre_echo_control(previous, B, cfg.pre_echo_factor, cfg.pre_echo_floor, thr);
  // The callers report zero energy from B up; 1e20 leaves the noise there practically unlimited.
  for (int32_t b = 0; b < cfg.band_count; ++b) allowed[b] = b < B ? thr[b] : 1e20f;
}

IntensityTable intensity_table_of(const PsyState& s, const PsyConfig& cfg) {
  IntensityTable t;
  intensity_table_init(&t, cfg.version_index, s.intensity_scale);
  return t;
}

}  // namespace

int32_t psy_lite_long(PsyState* s, int32_t c, const PsyConfig& cfg) {
  PsyChannel& ch = s->channel[c];
  const int32_t B = cfg.bands_below_lowpass;
  mdct_long(ch.mdct_input, ch.spectrum, ch.block_type);
  alias_reduce(ch.spectrum);
  for (int32_t k = cfg.lowpass_line; k < 576; ++k) ch.spectrum[k] = 0.0f;
  band_energies(ch.spectrum, cfg.band_starts, B, ch.energy);
  for (int32_t b = B; b < 22; ++b) ch.energy[b] = 0.0f;
  vec_copy(ch.energy, ch.mdct_energy, 22);
  if (c == 1 && cfg.mid_side_enabled)
    ms_band_energies(s->channel[0].spectrum, ch.spectrum, cfg.band_starts, B, s->channel[0].ms_energy, ch.ms_energy);
  // The memory was last written by short windows with other bands; 1e20 switches the limit off for
  // this block.
  if (ch.block_type == kBlockStop) vec_fill(1e20f, ch.previous_threshold, B);
  lite_thresholds(cfg, ch.energy, ch.previous_threshold, ch.threshold, ch.allowed);
  // Short windows with their own band layout follow, and the first must not be limited by
  // long-block values.
  if (ch.block_type == kBlockStart) vec_fill(1e20f, ch.previous_threshold, B);
  s->intensity_bound[0] = B;
  if (c == 1 && cfg.intensity_enabled) {
    const PsyChannel& l = s->channel[0];
    s->intensity_bound[0] = intensity_decide(intensity_table_of(*s, cfg), cfg.version_index, l.spectrum, ch.spectrum,
                                             l.energy, ch.energy, l.allowed, ch.allowed, cfg.band_starts,
                                             cfg.first_intensity_band, B, 0, cfg.intensity_error_scale,
                                             s->intensity_positions, s->intensity_positions, s->k_right, s->k_left,
                                             s->cross);
  }
  return 0;
}

// The three windows share previous_threshold, so each is limited by the window before it.
int32_t psy_lite_short(PsyState* s, int32_t c, const PsyConfig& cfg) {
  PsyChannel& ch = s->channel[c];
  const int32_t B = cfg.bands_below_lowpass;
  for (int32_t w = 0; w < 3; ++w) {
    float* lines = ch.spectrum + 192 * w;
    float* energy = ch.energy + 13 * w;
    mdct_short(ch.mdct_input, lines, w);
    for (int32_t k = cfg.lowpass_line; k < 192; ++k) lines[k] = 0.0f;
    band_energies(lines, cfg.band_starts, B, energy);
    for (int32_t b = B; b < 13; ++b) energy[b] = 0.0f;
    vec_copy(energy, ch.mdct_energy + 52 * w, 13);
    if (c == 1 && cfg.mid_side_enabled)
      ms_band_energies(s->channel[0].spectrum + 192 * w, lines, cfg.band_starts, B, s->channel[0].ms_energy + 13 * w,
                       ch.ms_energy + 13 * w);
    lite_thresholds(cfg, energy, ch.previous_threshold, ch.threshold + 52 * w, ch.allowed + 13 * w);
    s->intensity_bound[w] = B;
    if (c == 1 && cfg.intensity_enabled) {
      const PsyChannel& l = s->channel[0];
      // Window 0 refers to row 2, not yet rewritten in this call; windows 1 and 2 refer to the row
      // just decided.
      const int32_t* reference = s->intensity_positions + 13 * ((w + 2) % 3);
      s->intensity_bound[w] = intensity_decide(
          intensity_table_of(*s, cfg), cfg.version_index, l.spectrum + 192 * w, lines, l.energy + 13 * w, energy,
          l.allowed + 13 * w, ch.allowed + 13 * w, cfg.band_starts, cfg.first_intensity_band, B, 1,
          cfg.intensity_error_scale, s->intensity_positions + 13 * w, reference, s->k_right + 13 * w,
          s->k_left + 13 * w, s->cross + 13 * w);
    }
  }
  return 0;
}

}  // namespace mp3
