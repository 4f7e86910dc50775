/*
 * Computes allowed distortion per scalefactor band from tonality, spread partition energy and
 * recent loudness changes. segment_energies must run once per granule before psy_long or
 * psy_short, which turn its history into an extra masking margin. Both then go from partition
 * energies through spreading, tonality and thresholds to pre-echo control, ending with the
 * intensity decision on channel 1. They share scratch buffers in the state and channel 1 reads
 * channel 0's results, so channels run one after another, 0 first.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mp3/core/fft.h"
#include "mp3/core/mdct.h"
#include "mp3/core/psy_masking.h"
#include "mp3/core/stereo_decisions.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {

// Energies of 96-sample segments after a first-order high-pass with gain 0 at DC and about 1 at
// the top frequency. The last six move to the front, giving twelve segments over two granules. Six
// segments cover 576 samples, the ring's step per granule, so the saved filter state continues
// without a gap.
void segment_energies(PsyChannel* ch, const float* samples) {
  for (int i = 0; i < 6; ++i) ch->segment_energy[i] = ch->segment_energy[6 + i];
  float xp = ch->segment_x, yp = ch->segment_y;
  for (int seg = 0; seg < 6; ++seg) {
    double e = 0.0;
    for (int i = 0; i < 96; ++i) {
      const float x = samples[2 * (512 + 96 * seg + i)];
      const float y = 0.5095f * yp + 0.7548f * (x - xp);
      e += double(y) * y;
      xp = x;
      yp = y;
    }
    ch->segment_energy[6 + seg] = float(e);
  }
  ch->segment_x = xp;
  ch->segment_y = yp;
}

namespace {

struct Weighted {
  int32_t segment;
  float weight;
};

// Turns the contrast between the weighted mean and the quietest weighted segment into decibels: a
// mean of 1e6 against 1e5 gives 10 dB. The long rule ignores ratios up to 3 and quiet signals, and
// gives 15 dB when a segment is exactly zero, where the ratio has no finite value. The short rule
// returns 0 in that case.
float transient_offset(const float* E, const Weighted* used, int32_t count, bool long_rule, float limit) {
  double num = 0.0, den = 0.0, total = 0.0;
  double q = DBL_MAX, m = DBL_MAX;
  for (int32_t i = 0; i < count; ++i) {
    const double e = E[used[i].segment];
    num += e * used[i].weight;
    den += used[i].weight;
    total += e;
    q = std::min(q, e / used[i].weight);
    m = std::min(m, e);
  }
  const double mean = num / den;
  double o = 0.0;
  if (long_rule) {
    if (q > 0 && mean / q > 3 && mean > 100000) {
      o = 10 * std::log10(mean / q);
    } else if (m == 0 && total / 12 > 100000) {
      o = 15;
    }
  } else if (q != 0 && mean / q > 1) {
    o = 10 * std::log10(mean / q);
  }
  return float(std::clamp(o, 0.0, double(limit)));
}

}  // namespace

// Picks segments to suit the window shape: a start block weighs its first half as a long block and
// then one later segment, a stop block mirrors this, and other types use all twelve. The weights
// must have been set by segment_weights_init.
float nmt_offset_long(const float* E, int32_t bt) {
  const SegmentWeights& w = segment_weights;
  Weighted used[12];
  int32_t n = 0;
  if (bt == kBlockStart) {
    for (int i = 0; i < 6; ++i) used[n++] = {i, w.long_weight[i]};
    used[n++] = {9, w.short_weight[3]};
  } else if (bt == kBlockStop) {
    used[n++] = {2, w.short_weight[0]};
    used[n++] = {3, w.short_weight[1]};
    for (int i = 7; i < 12; ++i) used[n++] = {i, w.long_weight[i]};
  } else {
    for (int i = 0; i < 12; ++i) used[n++] = {i, w.long_weight[i]};
  }
  return transient_offset(E, used, n, true, 15.0f);
}

float nmt_offset_short(const float* E, int32_t window) {
  Weighted used[4];
  // Windows overlap by two segments: 2 to 5, 4 to 7 and 6 to 9.
  for (int i = 0; i < 4; ++i) used[i] = {2 * window + 2 + i, segment_weights.short_weight[i]};
  return transient_offset(E, used, 4, false, 10.0f);
}

// Judges tonality from one spectrum alone, by how far a line rises above those two places away.
// Magnitude 4 between two of 2 gives r = 0.5 and c = 0.25; an isolated peak gives 0 and a flat or
// silent stretch 1. Needs 6 <= n <= 576, because the tail reads c[n - 6].
void unpredictability_local(const float* P, int32_t n, float* c) {
  float m[576];
  for (int32_t k = 0; k < n; ++k) m[k] = std::sqrt(P[k]);
  for (int32_t k = 2; k <= n - 4; ++k) {
    const float r = std::max(0.0f, (m[k] - 0.5f * m[k - 2] - 0.5f * m[k + 2]) / std::max(m[k], 1.1754944e-38f));
    c[k] = std::clamp((1 - r) * (1 - r), 0.0f, 1.0f);
  }
  c[0] = c[1] = c[2];
  const float tail = (c[n - 6] + c[n - 5] + c[n - 4]) / 3;
  c[n - 3] = c[n - 2] = c[n - 1] = tail;
}

// Extrapolates each bin from the two earlier spectra and returns the squared error relative to
// (|x0| + |prediction|)^2, so 0 is fully predicted and 1 is the worst case. Bins with almost no
// power take the fallback, which also avoids dividing by zero while the history is still empty.
void unpredictability_predict(const float* x0, const float* x1, const float* x2, const float* p0, const float* p1,
                              const float* p2, int32_t n, float fallback, float* c) {
  for (int32_t k = 0; k < n; ++k) {
    if (p1[k] <= 1e-6f || p2[k] <= 1e-6f || p0[k] <= 1e-6f) {
      c[k] = fallback;
      continue;
    }
    const double r2 = x2[2 * k], i2 = x2[2 * k + 1], r1 = x1[2 * k], i1 = x1[2 * k + 1];
    const double s = 2 * (r2 * r1 + i2 * i1) / p1[k];
    const double g = 2 * std::sqrt(double(p1[k]) / p2[k]) - 1;
    // s * x1 - x2 has the magnitude of x2 and the phase 2 * phase1 - phase2, and g rescales it to
    // 2 * |x1| - |x2|, all without trigonometry. Phases of 10 then 40 degrees predict 70;
    // magnitudes 2 then 3 predict 4.
    const double pr = (s * r1 - r2) * g, pi = (s * i1 - i2) * g;
    const double dr = x0[2 * k] - pr, di = x0[2 * k + 1] - pi;
    const double pp = pr * pr + pi * pi;
    c[k] = float((dr * dr + di * di) / (p0[k] + 2 * std::sqrt(p0[k] * pp) + pp));
  }
}

void partition_energy_fft(const float* P, const float* t, const int32_t* starts, int32_t n, float* e, float* et) {
  for (int32_t p = 0; p < n; ++p) {
    const float lo = float(starts[p]) * 512.0f / 576.0f, hi = float(starts[p + 1]) * 512.0f / 576.0f;
    const int32_t i0 = int32_t(lo), i1 = int32_t(hi);
    double se = 0.0, st = 0.0;
    const float f0 = float(i0 + 1) - lo;
    if (i0 != i1 && f0 > 0) {
      se += f0 * P[i0];
      st += f0 * P[i0] * t[i0];
    }
    for (int32_t k = i0 + 1; k < i1; ++k) {
      se += P[k];
      st += P[k] * t[k];
    }
    const float f1 = hi - float(i1);
    if (f1 > 0 && i1 < 512) {
      se += f1 * P[i1];
      st += f1 * P[i1] * t[i1];
    }
    e[p] = float(se);
    et[p] = float(st);
  }
}

void partition_energy(const float* x, const int32_t* starts, int32_t n, float* e) {
  for (int32_t p = 0; p < n; ++p) {
    double s = 0.0;
    for (int32_t k = starts[p]; k < starts[p + 1]; ++k) s += double(x[k]) * x[k];
    e[p] = float(s);
  }
}

// Mixes the tone- and noise-masking ratios by tonality. With tb = 0.5, t = 18 and nmt = 6 the
// ratio is 12 dB, so the threshold is about 0.063 of the normalised spread energy, unless min_snr
// or the absolute threshold sets a bound.
void partition_threshold(const float* ecb, const float* tb, int32_t n, float tmn, float nmt, const PsyConfig& cfg,
                         float* thr) {
  alignas(16) float snr[kPsyMaxPartitions] = {};
  const float K = cfg.loudness_reference;
  for (int32_t p = 0; p < n; ++p) {
    float m = ecb[p];
    if (p + 1 < n) m = std::max(m, ecb[p + 1]);
    if (p >= 2) m = std::max(m, ecb[p - 1]);
    // Loud surroundings demand a higher ratio for tones, up to 60 dB.
    const float t = m > K ? std::min(60.0f, (m / (20 * K) + 1) * tmn) : tmn;
    snr[p] = std::max((t - nmt) * tb[p] + nmt, cfg.min_snr[p]);
  }
  // The factor is -ln(10) / 10, so the exponential turns decibels into a power ratio.
  vec_scale(-0.23025851f, snr, snr, n);
  vec_exp(snr, snr, n);
  for (int32_t p = 0; p < n; ++p) thr[p] = std::max(ecb[p] * cfg.norm[p] * snr[p], cfg.ath[p]);
}

// Here st is the unpredictable energy, not the tonal one. Clipping the ratio to 0.05..0.5 keeps
// the result between -log10(0.1) = 1 and -log10(1) = 0.
void tonality_short(const float* se, const float* st, int32_t n, float* tb) {
  // -log10 of twice the clipped ratio: 1 for a tonal partition, 0 for a noisy one.
  vec_div(st, se, tb, n);
  vec_clip(0.05f, 0.5f, tb, tb, n);
  vec_log_scaled(-0.4342945f, 2.0f, tb, tb, n);
}

namespace {

IntensityTable table_for(const PsyState& s, const PsyConfig& cfg) {
  IntensityTable t;
  intensity_table_init(&t, cfg.version_index, s.intensity_scale);
  return t;
}

}  // namespace

int32_t psy_long(PsyState* s, int32_t c, const float* samples) {
  PsyChannel& ch = s->channel[c];
  const PsyConfig& cfg = s->long_config;
  const int32_t L = cfg.lowpass_line, P = cfg.partitions_below_lowpass, B = cfg.bands_below_lowpass;
  const int32_t T = cfg.tonality_limit;
  float* X0 = ch.fft[0];
  vec_copy_strided(samples, 2, X0, 1, 1024);
  vec_mul(X0, cfg.hann, X0, 1024);
  real_fft(X0, 1024);
  // Line L matches bin L * 512 / 576, and a bin takes two floats.
  for (int32_t i = L * 1024 / 576; i < 1024; ++i) X0[i] = 0.0f;
  float* P0 = ch.power[0];
  for (int32_t k = 0; k < 512; ++k) P0[k] = X0[2 * k] * X0[2 * k] + X0[2 * k + 1] * X0[2 * k + 1];
  float* cu = s->bin_scratch;
  for (int32_t k = T; k < 512; ++k) cu[k] = 1.0f;
  if (T > 0) {
    // psy_short adds nothing to the FFT history, so a stop block and the granule after it lack two
    // directly preceding spectra, and prediction would compare across the gap.
    if (ch.block_type == kBlockStop || ch.previous_block_type == kBlockStop)
      unpredictability_local(P0, T, cu);
    else
      unpredictability_predict(X0, ch.fft[1], ch.fft[2], P0, ch.power[1], ch.power[2], T,
                               cfg.unpredictability_default, cu);
  }
  ch.previous_block_type = ch.block_type;
  float* t = s->line_scratch;
  // Tonality falls from 1 at c = 0 to 0 at c = 1/7; c = 0.1 gives 0.3.
  for (int32_t k = 0; k < 512; ++k) t[k] = k < T ? std::clamp(1 - 7 * cu[k], 0.0f, 1.0f) : 0.0f;
  partition_energy_fft(P0, t, cfg.partition_starts, P, ch.fft_energy, ch.tonal_energy);
  // Rotates the history; the oldest buffers become the next granule's work space, so the three
  // pointers stay distinct.
  float* oldest_fft = ch.fft[2];
  float* oldest_power = ch.power[2];
  ch.fft[2] = ch.fft[1];
  ch.fft[1] = ch.fft[0];
  ch.fft[0] = oldest_fft;
  ch.power[2] = ch.power[1];
  ch.power[1] = ch.power[0];
  ch.power[0] = oldest_power;
  psy_spread(ch.fft_energy, ch.tonal_energy, P, cfg.spreading, cfg.bark_value, ch.spread_energy, ch.spread_tonal);
  // Must be taken before spread_energy is overwritten with the spread MDCT energies below.
  for (int32_t p = 0; p < P; ++p) ch.tonality[p] = ch.spread_tonal[p] / ch.spread_energy[p];

  mdct_long(ch.mdct_input, ch.spectrum, ch.block_type);
  alias_reduce(ch.spectrum);
  for (int32_t k = L; k < 576; ++k) ch.spectrum[k] = 0.0f;
  band_energies(ch.spectrum, cfg.band_starts, B, ch.energy);
  for (int32_t b = B; b < 22; ++b) ch.energy[b] = 0.0f;
  if (c == 1 && cfg.mid_side_enabled)
    ms_band_energies(s->channel[0].spectrum, ch.spectrum, cfg.band_starts, B, s->channel[0].ms_energy, ch.ms_energy);
  partition_energy(ch.spectrum, cfg.partition_starts, P, ch.mdct_energy);
  for (int32_t p = P; p < cfg.partition_count; ++p) ch.mdct_energy[p] = 0.0f;
  psy_spread(ch.mdct_energy, nullptr, P, cfg.spreading, cfg.bark_value, ch.spread_energy, nullptr);
  const float o = nmt_offset_long(ch.segment_energy, ch.block_type);
  partition_threshold(ch.spread_energy, ch.tonality, P, cfg.tmn, cfg.nmt + o, cfg, ch.threshold);
  double total = 0.0;
  for (int32_t b = 0; b < B; ++b) total += ch.energy[b];
  if (total > 5e8)
    for (int32_t p = 0; p < P; ++p) ch.threshold[p] = std::min(ch.threshold[p], 1000.0f);
  for (int32_t p = 0; p < P; ++p)
    if (ch.mdct_energy[p] > ch.fft_energy[p] / 200) ch.threshold[p] = std::min(ch.threshold[p], 0.05f * ch.mdct_energy[p]);
  for (int32_t p = P; p < cfg.partition_count; ++p) ch.threshold[p] = 1e20f;
  // The memory is lifted before a stop block and again after a start block, so thresholds are not
  // held down across a change of window shape.
  if (ch.block_type == kBlockStop) vec_fill(1e20f, ch.previous_threshold, P);
  pre_echo_control(ch.previous_threshold, P, cfg.pre_echo_factor, cfg.pre_echo_floor, ch.threshold);
  if (ch.block_type == kBlockStart) vec_fill(1e20f, ch.previous_threshold, P);
  // The caps and pre-echo control can push a threshold below the absolute one, so this floor comes
  // last.
  vec_max(ch.threshold, cfg.ath, ch.threshold, P);
  psy_thresholds_to_sfb(ch.threshold, cfg.partition_starts, P, cfg.band_starts, B, ch.allowed);
  // A bound equal to B means no band uses intensity; channel 1 may lower it.
  s->intensity_bound[0] = B;
  if (c == 1 && cfg.intensity_enabled) {
    const PsyChannel& l = s->channel[0];
    s->intensity_bound[0] = intensity_decide(table_for(*s, cfg), cfg.version_index, l.spectrum, ch.spectrum, l.energy,
                                             ch.energy, l.allowed, ch.allowed, cfg.band_starts,
                                             cfg.first_intensity_band, B, 0, cfg.intensity_error_scale,
                                             s->intensity_positions, s->intensity_positions, s->k_right, s->k_left,
                                             s->cross);
  }
  return 0;
}

int32_t psy_short(PsyState* s, int32_t c) {
  PsyChannel& ch = s->channel[c];
  const PsyConfig& cfg = s->short_config;
  const int32_t L = cfg.lowpass_line, P = cfg.partitions_below_lowpass, B = cfg.bands_below_lowpass;
  const int32_t T = cfg.tonality_limit;
  ch.previous_block_type = ch.block_type;
  // Windows must run in time order, since previous_threshold passes from one to the next. Each has
  // 192 lines, 13 bands and 52 partition slots, so partition_count must not exceed 52.
  for (int32_t w = 0; w < 3; ++w) {
    float* work = ch.short_work + 384 * w;
    mdct_short_with_mdst(ch.mdct_input, work, w);
    for (int32_t k = L; k < 192; ++k) work[k] = work[192 + k] = 0.0f;
    float* lines = ch.spectrum + 192 * w;
    vec_copy(work, lines, 192);
    float* energy = ch.energy + 13 * w;
    band_energies(lines, cfg.band_starts, B, energy);
    for (int32_t b = B; b < 13; ++b) energy[b] = 0.0f;
    if (c == 1 && cfg.mid_side_enabled)
      ms_band_energies(s->channel[0].spectrum + 192 * w, lines, cfg.band_starts, B, s->channel[0].ms_energy + 13 * w,
                       ch.ms_energy + 13 * w);
    float* Pk = s->line_scratch;
    for (int32_t k = 0; k < 192; ++k) Pk[k] = lines[k] * lines[k];
    float* e = ch.mdct_energy + 52 * w;
    partition_energy(lines, cfg.partition_starts, P, e);
    for (int32_t p = P; p < cfg.partition_count; ++p) e[p] = 0.0f;
    float* cu = s->bin_scratch;
    for (int32_t k = 0; k < 192; ++k) cu[k] = 1.0f;
    // unpredictability_local needs at least six lines; with fewer, all lines stay at 1 and count
    // as noise.
    if (T >= 6) unpredictability_local(Pk, T, cu);
    float* et = ch.tonal_energy + 52 * w;
    for (int32_t p = 0; p < P; ++p) {
      double sum = 0.0;
      for (int32_t k = cfg.partition_starts[p]; k < cfg.partition_starts[p + 1]; ++k) sum += double(cu[k]) * Pk[k];
      et[p] = float(sum);
    }
    float* se = ch.spread_energy + 52 * w;
    float* st = ch.spread_tonal + 52 * w;
    float* tb = ch.tonality + 52 * w;
    psy_spread(e, et, P, cfg.spreading, cfg.bark_value, se, st);
    tonality_short(se, st, P, tb);
    float* thr = ch.threshold + 52 * w;
    const float o = nmt_offset_short(ch.segment_energy, w);
    partition_threshold(se, tb, P, cfg.tmn, cfg.nmt + o, cfg, thr);
    double total = 0.0;
    for (int32_t b = 0; b < B; ++b) total += energy[b];
    if (total > 5e7)
      for (int32_t p = 0; p < P; ++p) thr[p] = std::min(thr[p], 1000.0f);
    pre_echo_control(ch.previous_threshold, P, cfg.pre_echo_factor, cfg.pre_echo_floor, thr);
    float* allowed = ch.allowed + 13 * w;
    psy_thresholds_to_sfb(thr, cfg.partition_starts, P, cfg.band_starts, B, allowed);
    // No limit above the lowpass, where the lines were zeroed.
    for (int32_t b = B; b < 13; ++b) allowed[b] = 1e20f;
    s->intensity_bound[w] = B;
    if (c == 1 && cfg.intensity_enabled) {
      const PsyChannel& l = s->channel[0];
      s->intensity_bound[w] = intensity_decide(
          table_for(*s, cfg), cfg.version_index, l.spectrum + 192 * w, lines, l.energy + 13 * w, energy,
          l.allowed + 13 * w, allowed, cfg.band_starts, cfg.first_intensity_band, B, 1, cfg.intensity_error_scale,
          s->intensity_positions + 13 * w, s->intensity_positions + 13 * w, s->k_right + 13 * w, s->k_left + 13 * w,
          s->cross + 13 * w);
    }
  }
  return 0;
}

}  // namespace mp3
