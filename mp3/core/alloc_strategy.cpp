/*
 * Decides how much perceptual entropy a granule may keep and splits that between channels. Each
 * alloc function computes a target, calls thr_adapt through adapt only when the target lies below
 * the granule's entropy, and then fills shares. alloc_cbr steers by the reservoir fill and learns
 * from the previous granule through AllocState. The variable-rate pair takes its demand from a
 * curve whose constant ratestat_solve fits to a histogram of entropies. The factor 1.18 turns bits
 * into entropy units, and 0.8474576 is its reciprocal.
 */
#include "mp3/core/alloc_strategy.h"

#include <algorithm>
#include <cmath>

#include "mp3/core/threshold_adapt.h"

namespace mp3 {
namespace {

int32_t short_marker_of(const GranuleRecord* node, int32_t first, int32_t n) {
  // One short channel marks the whole range; 2 is the value the curve choices below test for.
  for (int32_t c = first; c < first + n; ++c)
    if (node->psy->channel[c].block_type == kBlockShort) return 2;
  return 0;
}

void adapt(AllocState* a, GranuleRecord* node, int32_t n, float target, int32_t first, int32_t end,
           const QuantKernels& kernels) {
  thr_adapt(node->psy, node, a->minsnr_long, a->minsnr_short, a->minsnr_current,
            HoleStart{a->hole_start_long, a->hole_start_short}, n, target, first, end, kernels);
}

void share(const GranuleRecord* node, float* shares, int32_t n, float w, int32_t first, int32_t end) {
  // Each channel gets the floor w, and the remainder follows its entropy. With n = 2, w = 0.1 and
  // entropies 300 and 100 of 400, the shares are 0.7 and 0.3.
  for (int32_t c = first; c < end; ++c)
    shares[c] = node->pe_total == 0.0f ? 1.0f / float(n)
                                       : (1.0f - float(n) * w) * node->estimate[c].pe_sum / node->pe_total + w;
}

// The variable-rate demand curves: logarithmic, or tanh with short granules allowed 1.5 times more.
int32_t demand(float p, float y, int32_t split, int32_t short_marker) {
  // All curves stay close to p while p is small against y. At p = y = 1000 the logarithm gives
  // 693, tanh 761 and the short form 874. The tanh forms level off at y and 1.5 y; the logarithm
  // keeps growing.
  double d;
  if (split == 0)
    d = y * std::log1p(double(p) / y);
  else if (short_marker == 2)
    d = 1.5 * y * std::tanh(double(p) / (1.5 * y));
  else
    d = y * std::tanh(double(p) / y);
  return int32_t(std::clamp(d, -2.0e9, 2.0e9));
}

int32_t bin_of(float pe, float* fraction) {
  // The upper clamp keeps the index at 18 or less, so callers may use bin i + 1. An entropy of
  // 1250 gives bin 2 and fraction 0.5.
  const float x = std::clamp(pe, 0.0f, 9499.0f);
  const int32_t i = int32_t(x / 500.0f);
  *fraction = x / 500.0f - float(i);
  return i;
}

float* histogram_for(RateStats* s, int32_t short_marker) {
  return s->split != 0 && short_marker == 2 ? s->histogram_short : s->histogram_long;
}

}  // namespace

float bitres_save(float x, float low, float high, float at_high, float at_low) {
  x = std::clamp(x, low, high);
  // Falls or rises linearly from at_low to at_high. The last two parameters are in the opposite
  // order to bitres_spend's, so a curve's a is the value at the high end here and at the low end
  // there. Both need high above low.
  return at_low - (x - low) * (at_low - at_high) / (high - low);
}

float bitres_spend(float x, float low, float high, float at_low, float at_high) {
  x = std::clamp(x, low, high);
  return at_low + (x - low) * (at_high - at_low) / (high - low);
}

void pe_range_adapt(float p, float* lo, float* hi) {
  const float l = *lo;
  // A new peak becomes the upper bound at once and pulls the lower one up by 30% of the excess,
  // measured before the upper bound moves: 400..1000 with p = 1200 becomes 460..1200.
  if (p > *hi) {
    *lo += 0.3f * (p - *hi);
    *hi = p;
  } else if (p >= l) {
    *lo += 0.3f * (p - l);
    *hi -= 0.07f * (*hi - p);
  } else {
    *hi -= 0.07f * (l - p);
    *lo -= 0.14f * (l - p);
  }
  // Keeps the range at least a quarter of p wide, divided by p's distance to each end: 950..1050
  // around 1000 widens to 875..1125.
  if (*hi - *lo < 0.25f * p) {
    const float a = std::max(*hi - p, 0.0f), b = std::max(p - *lo, 0.0f);
    if (a + b > 0.0f) {
      *hi = p + 0.25f * p * a / (a + b);
      *lo = std::max(p - 0.25f * p * b / (a + b), 0.0f);
    }
  }
}

float bitres_factor(float fill, float capacity, float mean, float ratio, float pe, int32_t short_marker,
                    AllocState* a) {
  const float r = mean < capacity ? 1.0f : capacity / mean;
  float f = 1.0f;
  if (capacity >= 1.0f) {
    const BitCurve& save_c = short_marker == 2 ? a->save_short : a->save_long;
    const BitCurve& spend_c = short_marker == 2 ? a->spend_short : a->spend_long;
    const float x = fill / capacity;
    const float p = std::clamp(pe, a->pe_min, std::max(a->pe_min, a->pe_max));
    const float save = bitres_save(x, save_c.low, save_c.high, save_c.a, save_c.b);
    const float spend = bitres_spend(x, spend_c.low, spend_c.high, spend_c.a, spend_c.b);
    const float range = a->pe_max - a->pe_min;
    // Runs linearly from 1 - save * r at pe_min to 1 + spend * r at pe_max. The range adapts only
    // afterwards, so a granule is judged against its predecessors.
    f = 1.0f - save * r + (range > 0.0f ? (p - a->pe_min) * (save * r + spend * r) / range : 0.0f);
    pe_range_adapt(pe, &a->pe_min, &a->pe_max);
  }
  // Ties the spending to what the reservoir holds: with fill 0 the factor is at most 0.9.
  return std::min(std::min(f, 0.95f * fill / mean + 0.9f), ratio);
}

void alloc_scale_adapt(float* s, float e, float before, int32_t demanded_before) {
  const float d = 1.18f * float(demanded_before);
  // Starts over at 1 when there is no earlier demand, when the expectation jumped, or when it
  // missed the real cost by about a fifth. Past this test, r lies between 0.8 and 1.2.
  if (demanded_before < 1 || e >= 1.5f * before || e <= 0.7f * before || 1.2f * d <= before || before <= 0.8f * d) {
    *s = 1.0f;
    return;
  }
  const float r = before / d;
  float start = *s;
  // A correction pointing the other way is dropped rather than averaged: a scale of 0.95 with r =
  // 1.1 restarts from 1 and gives 1.02.
  if ((r < 1.0f && start > 1.0f) || (r > 1.0f && start < 1.0f)) start = 1.0f;
  *s = std::clamp(0.2f * r + 0.8f * start, 0.85f, 1.15f);
}

// alloc_cbr compares this with expected_before on its next call, so bits must belong to the
// granule allocated last.
void alloc_set_demand(AllocState* a, int32_t bits) { a->demanded_before = bits; }

void alloc_cbr(AllocState* a, GranuleRecord* node, float* shares, int32_t n, float mean, float fill, float capacity,
               float ratio, int32_t first, int32_t end, const QuantKernels& kernels) {
  const int32_t marker = short_marker_of(node, first, end - first);
  const float f = bitres_factor(fill, capacity, mean, ratio, node->pe_total, marker, a);
  const float e = f * mean * 1.18f;
  alloc_scale_adapt(&a->scale, std::min(e, node->pe_total), a->expected_before, a->demanded_before);
  const float t = a->scale * e;
  if (t < node->pe_total) adapt(a, node, n, t, first, end, kernels);
  if (end > first) {
    const float fm = f * mean;
    // The floor shrinks as the budget grows: 300 bits give 0.2. At 0.5, two channels share
    // equally.
    const float w = fm > 0.0f ? std::clamp(60.0f / fm, 0.1f, 0.5f) : 0.5f;
    share(node, shares, n, w, first, end);
  }
  // Stored last because alloc_scale_adapt above still needs the previous granule's value, and
  // without the scale so that the correction does not feed on itself.
  a->expected_before = e;
}

void alloc_vbr_curve(AllocState* a, GranuleRecord* node, const GranuleRecord* tail, float* shares, int32_t n,
                     int32_t max_frame_bits, float y, int32_t first, int32_t end, int32_t counter,
                     int32_t queue_length, RateStats* stats, const QuantKernels& kernels) {
  const float p = node->pe_total_for_statistics;
  const int32_t split = stats != nullptr ? stats->split : 0;
  int32_t d;
  if (a->max_bit_rate == 0 || stats == nullptr) {
    // A constant of 9000 or more switches the curve off: demand then equals the entropy, up to
    // truncation.
    d = y < 9000.0f ? demand(p, std::max(y, 1.0f), split, node->short_block) : int32_t(p);
  } else {
    const float solved = ratestat_solve(stats, a->vbr_constant);
    d = demand(p, std::max(solved, 1.0f), split, node->short_block);
    a->demanded_frame_bits += int32_t(float(d) * 0.8474576f);
    if (tail != nullptr && counter >= queue_length / 2)
      ratestat_remove(stats, tail->pe_total_for_statistics, tail->short_block);
  }
  // Caps the granule at 80% of the largest frame, in entropy units.
  const float t = std::min(float(d), float(max_frame_bits) * 1.18f * 0.8f);
  if (t < p) adapt(a, node, n, t, first, end, kernels);
  share(node, shares, n, 0.1f, first, end);
}

void alloc_vbr_table(AllocState* a, GranuleRecord* node, float* shares, int32_t n, int32_t max_frame_bits,
                     int32_t first, int32_t end, int32_t counter, RateStats* stats, const QuantKernels& kernels) {
  // Being 50000 bits under target raises the demand by 10%; the correction stops at 15% either
  // way.
  const float corr = std::clamp(float(a->target_bits - a->written_bits) * 2e-06f, -0.15f, 0.15f);
  // Solving is costly, so the table is rebuilt only when the counter is 0 and the other granules
  // interpolate in it.
  if (counter == 0 && stats != nullptr) ratestat_curve(stats, ratestat_solve(stats, a->vbr_constant));
  const float p = node->pe_total_for_statistics;
  const float d = stats != nullptr ? ratestat_lookup(stats, p, node->short_block) : p;
  const float t = std::min(d * (1.0f + corr), float(max_frame_bits) * 1.18f * 0.9f);
  a->demanded_frame_bits += int32_t(d * 0.8474576f);
  if (t < p) adapt(a, node, n, t, first, end, kernels);
  share(node, shares, n, 0.1f, first, end);
}

void ratestat_init(RateStats* s, float constant, int32_t flag) {
  std::fill(s->histogram_long, s->histogram_long + kRateBins, 0.0f);
  std::fill(s->histogram_short, s->histogram_short + kRateBins, 0.0f);
  s->pe_sum = 0.0f;
  s->count = 0;
  s->constant = constant;
  s->split = flag == 0 ? 1 : 0;
}

void ratestat_add(RateStats* s, float pe, int32_t marker) {
  float f;
  const int32_t i = bin_of(pe, &f);
  float* h = histogram_for(s, marker);
  // The weight is divided between the two nearest bins: 1250 adds one half each to bins 2 and 3.
  // pe_sum takes the entropy unclamped.
  h[i] += 1.0f - f;
  h[i + 1] += f;
  s->count += 1;
  s->pe_sum += pe;
}

void ratestat_remove(RateStats* s, float pe, int32_t marker) {
  float f;
  const int32_t i = bin_of(pe, &f);
  float* h = histogram_for(s, marker);
  // Undoes ratestat_add only if given the same entropy and marker, with split unchanged since.
  h[i] -= 1.0f - f;
  h[i + 1] -= f;
  s->count -= 1;
  s->pe_sum -= pe;
}

float ratestat_solve(RateStats* s, float target) {
  if (s->count <= 0) return s->constant;
  double y = s->constant;
  // Newton's method on the mean demand; bounded so that a flat histogram cannot loop for ever.
  for (int32_t iteration = 0; iteration < 100; ++iteration) {
    y = std::max(y, 1.0);
    double sum = 0.0, derivative = 0.0;
    // Bin 0 stands for zero entropy and demands nothing; skipping it also avoids dividing by x = 0
    // in the derivative.
    for (int32_t i = 1; i < kRateBins; ++i) {
      const double x = 500.0 * i;
      if (s->split == 0) {
        sum += s->histogram_long[i] * y * std::log1p(x / y);
        derivative += s->histogram_long[i] * (std::log1p(x / y) - 1.0 / (y / x + 1.0));
      } else {
        const double t1 = std::tanh(x / y), t2 = std::tanh(x / (1.5 * y));
        sum += (t1 * s->histogram_long[i] + 1.5 * t2 * s->histogram_short[i]) * y;
        derivative += s->histogram_long[i] * (t1 - (1 - t1 * t1) * x / y) +
                      s->histogram_short[i] * (1.5 * t2 - (1 - t2 * t2) * x / y);
      }
    }
    const double err = sum / s->count - target;
    if (std::fabs(err) < target / 1000.0) break;
    if (!(std::fabs(derivative) > 0.0)) break;
    y -= err / (derivative / s->count);
    // Demand cannot exceed entropy, so a target above the mean entropy has no solution and y runs
    // up to this limit. The negated test catches NaN as well.
    if (!(y <= 30000.0)) {
      y = 30000.0;
      break;
    }
  }
  // The result is kept as the starting point of the next solve.
  s->constant = float(std::max(y, 1.0));
  return s->constant;
}

void ratestat_curve(RateStats* s, float y) {
  y = std::max(y, 1.0f);
  s->curve_long[0] = 0.0f;
  s->curve_short[0] = 0.0f;
  for (int32_t i = 1; i < kRateBins; ++i) {
    const double x = 500.0 * i;
    if (s->split == 0) {
      s->curve_long[i] = float(y * std::log1p(x / y));
    } else {
      s->curve_long[i] = float(y * std::tanh(x / y));
      s->curve_short[i] = float(1.5 * y * std::tanh(x / (1.5 * y)));
    }
  }
}

float ratestat_lookup(const RateStats* s, float pe, int32_t marker) {
  float f;
  const int32_t i = bin_of(pe, &f);
  const float* curve = s->split != 0 && marker == 2 ? s->curve_short : s->curve_long;
  // Interpolates with the same weights ratestat_add uses; entropies beyond 9499 read as 9499.
  return (1.0f - f) * curve[i] + f * curve[i + 1];
}

}  // namespace mp3
