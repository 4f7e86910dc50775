/*
 * Raises allowed distortions until a granule's estimated perceptual entropy (PE) fits a target.
 * thr_adapt drives the other functions in a fixed order: it marks bands, loads the minimum-SNR
 * limits, applies two uniform raises, then either fine-tunes the result or loosens the limits and
 * gives bands up. The marks carry state between the steps, and pe_recompute has to follow a change
 * of thresholds before the PE totals are read again. Channels are the half-open range first to
 * end, though some helpers take a count instead.
 */
#include "mp3/core/threshold_adapt.h"

#include <algorithm>
#include <cmath>

#include "mp3/core/psy_model.h"

namespace mp3 {
namespace {

constexpr float kTiny = 1.1754944e-38f;

inline float fourth(float x) {
  const float s = x * x;
  return s * s;
}

}  // namespace

// Sums PE, constant part and active lines over the bands that can still rise. Bands marked 2 are
// left out because a further uniform raise would not lower their PE.
void pe_partial_sums(float* pe, float* constant, int32_t* active, const GranuleRecord* node, const BandMarks& marks,
                     const PsyResult* result, int32_t first, int32_t end) {
  float p = 0.0f, q = 0.0f;
  int32_t k = 0;
  for (int32_t c = first; c < end; ++c) {
    const BandEstimate& est = node->estimate[c];
    for (int32_t b = 0; b < result->channel[c].coded_bands; ++b)
      if (marks[c][b] < 2) {
        p += est.pe[b];
        q += est.constant_part[b];
        k += est.active_lines[b];
      }
  }
  *pe = p;
  *constant = q;
  *active = k;
}

// Decides which bands are protected from becoming holes. A band loses protection when it is weak
// beside its neighbours or the other channel, or already lies below its allowed distortion. After
// a band of energy 1000, for example, a long-block band below 50 gets mark 0.
void thr_active_mask(BandMarks& marks, const PsyResult* result, int32_t n, int32_t first, int32_t end) {
  for (int32_t c = first; c < end; ++c) {
    const PsyChannelResult& ch = result->channel[c];
    const PsyChannelResult& other = result->channel[c ^ 1];
    float p1 = 0.0f, p2 = 0.0f, v = 0.0f;
    for (int32_t b = 0; b < ch.coded_bands; ++b) {
      const float e = ch.band_energy[b];
      int32_t mark = 1;
      if (n == 2 && result->mid_side != 0 && 10.0f * e < other.band_energy[b]) mark = 0;
      if (ch.block_type != kBlockShort && (e < 0.05f * p1 || e < 0.005f * p2)) mark = 0;
      // v is a masking tail spreading upwards: energy 100000 two bands down sets it to 500, which
      // counts as 79 for the next band and about 12.5 for the one after.
      v = 0.158f * v;
      if (ch.block_type != kBlockShort && e < v && b > 10) mark = 0;
      if (e < ch.allowed_distortion[b]) mark = 0;
      marks[c][b] = mark;
      v = std::max(v, 0.005f * p2);
      p2 = p1;
      p1 = e;
    }
  }
}

void minsnr_init(const PsyResult* result, const float* long_minsnr, const float* short_minsnr, MinSnr& current,
                 int32_t n, int32_t first) {
  for (int32_t c = first; c < first + n; ++c) {
    // Long blocks fill only the first kLongBands entries; the rest of the row keeps its old
    // values.
    if (result->channel[c].block_type == kBlockShort)
      std::copy(short_minsnr, short_minsnr + kBandSlots, current[c]);
    else
      std::copy(long_minsnr, long_minsnr + kLongBands, current[c]);
  }
}

// Adds r to the fourth root of each threshold. With root 3, r = 2, energy 1000 and a limit of 0.5,
// the raised value 625 exceeds the cap of 500, so the band stops at 500 and is marked 2.
void thr_reduce(PsyResult* result, BandMarks& marks, const MinSnr& current, const float* roots, float r,
                int32_t first, int32_t end) {
  for (int32_t c = first; c < end; ++c) {
    PsyChannelResult& ch = result->channel[c];
    for (int32_t b = 0; b < ch.coded_bands; ++b) {
      const float e = ch.band_energy[b];
      float& t = ch.allowed_distortion[b];
      // A threshold that already reaches the band energy gains nothing from rising further.
      if (!(t < e)) continue;
      float raised = fourth(roots[c * kBandSlots + b] + r);
      const float cap = current[c][b] * e;
      if (raised > cap && marks[c][b] != 0) {
        marks[c][b] = 2;
        // Taking the larger value keeps a threshold already above the cap from being lowered to
        // it.
        raised = std::max(cap, t);
      }
      t = raised;
    }
  }
}

// Spreads the remaining PE difference over the bands in proportion to active lines divided by the
// raised root. A positive delta lowers thresholds, a negative one raises them: a share of 0.5 in a
// delta of -20 over 10 lines gives x = 1 and doubles the threshold.
void thr_correct(PsyResult* result, BandMarks& marks, const MinSnr& current, const GranuleRecord* node,
                 const float* roots, float r, float delta, int32_t first, int32_t end) {
  float weight[2][kBandSlots] = {};
  float sum = 0.0f;
  for (int32_t c = first; c < end; ++c)
    for (int32_t b = 0; b < result->channel[c].coded_bands; ++b) {
      const float base = roots[c * kBandSlots + b] + r;
      // Capped bands take part only when there is PE to hand back, since only then do their
      // thresholds go down.
      if ((marks[c][b] < 2 || delta > 0.0f) && base > 0.0f) {
        weight[c][b] = float(node->estimate[c].active_lines[b]) / base;
        sum += weight[c][b];
      }
    }
  if (!(sum > 0.0f)) return;
  for (int32_t c = first; c < end; ++c) {
    PsyChannelResult& ch = result->channel[c];
    for (int32_t b = 0; b < ch.coded_bands; ++b) {
      const int32_t lines = node->estimate[c].active_lines[b];
      // Guards the division by lines below.
      if (lines <= 0) continue;
      // The bound of 20 limits the growth of a threshold to a factor of 2^20.
      const float x = std::min(-(weight[c][b] / sum) * delta / float(lines), 20.0f);
      float& t = ch.allowed_distortion[b];
      t = t * std::exp2(x);
      const float cap = current[c][b] * ch.band_energy[b];
      if (t > cap && marks[c][b] == 1) {
        t = cap;
        marks[c][b] = 2;
      }
    }
  }
}

namespace {

// Loosens one protected band to a threshold of 0.8 times its energy and replaces its PE by 1.5 per
// estimated line. The channel and granule sums are adjusted by the same difference, so the caller
// can test pe_total without a full recompute.
void raise_band(PsyResult* result, GranuleRecord* node, const BandMarks& marks, MinSnr& current, int32_t c,
                int32_t b) {
  PsyChannelResult& ch = result->channel[c];
  if (b >= ch.coded_bands || marks[c][b] == 0 || !(current[c][b] < 0.8f)) return;
  current[c][b] = 0.8f;
  ch.allowed_distortion[b] = 0.8f * ch.band_energy[b];
  BandEstimate& est = node->estimate[c];
  const float raised = 1.5f * float(est.estimated_lines[b]);
  node->pe_total += raised - est.pe[b];
  est.pe_sum += raised - est.pe[b];
  est.pe[b] = raised;
}

}  // namespace

void minsnr_raise(PsyResult* result, GranuleRecord* node, const BandMarks& marks, MinSnr& current, int32_t first,
                  int32_t n, float target) {
  if (node->pe_total <= target) return;
  const int32_t end = first + n;
  // Equal block types have matching bands, so both channels are loosened together from the top
  // band down. Testing n first avoids reading a second channel that is not in the range.
  if (n == 1 || result->channel[first].block_type == result->channel[first + 1].block_type) {
    for (int32_t b = result->channel[first].coded_bands - 1; b >= 0; --b) {
      for (int32_t c = first; c < end; ++c) raise_band(result, node, marks, current, c, b);
      if (node->pe_total <= target) return;
    }
    return;
  }
  // With differing block types the first channel is worked through completely before the second is
  // touched.
  for (int32_t c = first; c < end; ++c) {
    for (int32_t b = result->channel[c].coded_bands - 1; b >= 0 && node->pe_total > target; --b)
      raise_band(result, node, marks, current, c, b);
    if (node->pe_total <= target) return;
  }
}

// Gives up whole bands until the PE estimate falls below the target. The running value p is local
// and node->pe_total is not updated here. It may end above the target, because bands at or above
// the mean energy are not given up by the second stage.
void thr_allow_holes(PsyResult* result, GranuleRecord* node, HoleStart holes, BandMarks& marks,
                     const MinSnr& current, int32_t first, int32_t n, float target) {
  float p = node->pe_total;
  const int32_t end = first + n;
  auto give_up = [&](int32_t c, int32_t b) {
    PsyChannelResult& ch = result->channel[c];
    marks[c][b] = 0;
    // An allowed distortion of twice the energy lets the whole band be lost.
    ch.allowed_distortion[b] = 2.0f * ch.band_energy[b];
    p -= node->estimate[c].pe[b];
  };
  if (n == 2 && result->mid_side == 1 && result->channel[first].block_type == result->channel[first + 1].block_type) {
    const PsyChannelResult& c0 = result->channel[first];
    const PsyChannelResult& c1 = result->channel[first + 1];
    for (int32_t b = 0; b < c0.coded_bands && b < c1.coded_bands; ++b) {
      const float e0 = c0.band_energy[b], e1 = c1.band_energy[b];
      const float snr = current[first][b];
      // With a limit of 0.5 and e0 = 1000, the second channel's band goes when its energy is below
      // 200.
      if (marks[first + 1][b] != 0 && e1 < 0.4f * snr * e0)
        give_up(first + 1, b);
      else if (marks[first][b] != 0 && e0 < 0.4f * snr * e1)
        give_up(first, b);
      if (p < target) break;
    }
  }
  if (!(p > target)) return;
  int32_t start[2] = {0, 0};
  float smallest = kLargestFloat;
  double sum = 0.0;
  int32_t count = 0, top = 0, bottom = kBandSlots;
  for (int32_t c = first; c < end; ++c) {
    const PsyChannelResult& ch = result->channel[c];
    start[c] = ch.block_type == kBlockShort ? holes.short_bands : holes.long_bands;
    top = std::max(top, ch.coded_bands);
    bottom = std::min(bottom, start[c]);
    for (int32_t b = start[c]; b < ch.coded_bands; ++b)
      if (marks[c][b] != 0 && ch.band_energy[b] > ch.allowed_distortion[b]) {
        smallest = std::min(smallest, ch.band_energy[b]);
        sum += ch.band_energy[b];
        ++count;
      }
  }
  // Without a candidate, smallest would still be kLargestFloat and the limits below meaningless.
  if (count == 0) return;
  const float a = float(std::min(sum / (double(count) + kTiny), double(kLargestFloat)));
  const float q = a / (smallest + kTiny);
  for (int32_t k = 0; k < 4; ++k) {
    // The four limits climb geometrically from near the smallest energy to the mean: for 1 and 128
    // they are 2, 8, 32 and 128. Weak bands thus go first, and within one limit the highest bands
    // go first.
    const float limit = smallest * std::pow(q, float(2 * k + 1) / 7.0f);
    for (int32_t b = top - 1; b >= bottom; --b)
      for (int32_t c = first; c < end; ++c) {
        const PsyChannelResult& ch = result->channel[c];
        if (b < start[c] || b >= ch.coded_bands) continue;
        if (marks[c][b] != 0 && ch.band_energy[b] < limit) give_up(c, b);
        if (p < target) return;
      }
  }
}

void thr_adapt(PsyResult* result, GranuleRecord* node, const float* long_minsnr, const float* short_minsnr,
               MinSnr& current, HoleStart holes, int32_t n, float t, int32_t first, int32_t end,
               const QuantKernels& kernels) {
  if (end <= first) return;
  // Taken once, before any threshold changes; both uniform raises start from these roots, so r
  // must hold the total raise.
  float roots[2 * kBandSlots] = {};
  kernels.quant_band_fourth_root(roots, result, first, end);
  BandMarks marks = {};
  thr_active_mask(marks, result, n, first, end);
  minsnr_init(result, long_minsnr, short_minsnr, current, end - first, first);

  // With no active line there is nothing to spread a reduction over; the division would give NaN
  // allowed distortions.
  const float lines = float(node->active_line_total);
  float r = 0.0f;
  if (lines > 0.0f) {
    const float q = node->constant_part_total;
    // PE is modelled as q - 4 * lines * log2(root), so r is the root needed at the target minus
    // the present one. With q = 1000, 100 lines, PE 600 and target 400 it is 2^1.5 - 2^1, about
    // 0.83.
    r = std::exp2((q - t) / (4.0f * lines)) - std::exp2((q - node->pe_total) / (4.0f * lines));
    if (!std::isfinite(r)) r = 0.0f;
  }
  thr_reduce(result, marks, current, roots, r, first, end);
  pe_recompute(node, result, first, end);
  const float p1 = node->pe_total;

  float x = 0.0f, y = 0.0f;
  int32_t k = 0;
  pe_partial_sums(&x, &y, &k, node, marks, result, first, end);
  if (k > 0) {
    // Capped bands keep their PE of p1 - x, so the others must fit in what is left: target 400, p1
    // = 500 and x = 300 leave 200.
    const float desired = t - (p1 - x);
    const float step = std::exp2((y - desired) / (4.0f * float(k))) - std::exp2((y - x) / (4.0f * float(k)));
    if (std::isfinite(step)) r += step;
    thr_reduce(result, marks, current, roots, r, first, end);
  }
  pe_recompute(node, result, first, end);
  const float p2 = node->pe_total;
  // Within 15 percent of the target, a redistribution is enough and no band is given up.
  if (p2 < 1.15f * t) {
    thr_correct(result, marks, current, node, roots, r, t - p2, first, end);
    return;
  }
  minsnr_raise(result, node, marks, current, first, end - first, 1.05f * t);
  thr_allow_holes(result, node, holes, marks, current, first, end - first, 1.05f * t);
}

}  // namespace mp3
