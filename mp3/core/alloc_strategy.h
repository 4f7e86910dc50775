// Allocation strategies: how many bits a granule should cost (from the reservoir fill and the
// perceptual entropy) and how they are shared between its channels; the variable-rate strategies
// and the rate statistics they rest on.
#pragma once

#include <cstdint>

#include "mp3/core/granule_records.h"
#include "mp3/core/quant_state.h"

namespace mp3 {

// Bins stand at multiples of 500, from 0 to 9500.
inline constexpr int32_t kRateBins = 20;

// A histogram of granule entropies and the demand curves derived from it. Call ratestat_init
// first; it leaves the curves unset, so ratestat_curve must run before ratestat_lookup.
struct RateStats {
  float histogram_long[kRateBins];
  float histogram_short[kRateBins];
  float curve_long[kRateBins];
  float curve_short[kRateBins];
  float pe_sum;
  int32_t count;
  // The curve constant: the fallback while count is 0, and otherwise the last solution.
  float constant;
  // Nonzero selects the tanh curves and keeps short granules in a histogram of their own; at 0 all
  // granules use the long arrays. ratestat_init sets it to 1 for a zero flag.
  int32_t split;
};

void alloc_cbr(AllocState* a, GranuleRecord* node, float* shares, int32_t n, float mean, float fill, float capacity,
               float ratio, int32_t first, int32_t end, const QuantKernels& kernels);
// Removes tail's entropy from stats once granule_counter reaches half of queue_length; a null tail
// skips that.
void alloc_vbr_curve(AllocState* a, GranuleRecord* node, const GranuleRecord* tail, float* shares, int32_t n,
                     int32_t max_frame_bits, float pe_constant, int32_t first, int32_t end, int32_t granule_counter,
                     int32_t queue_length, RateStats* stats, const QuantKernels& kernels);
// Without stats the demand is the granule's own entropy, still corrected and capped.
void alloc_vbr_table(AllocState* a, GranuleRecord* node, float* shares, int32_t n, int32_t max_frame_bits,
                     int32_t first, int32_t end, int32_t granule_counter, RateStats* stats,
                     const QuantKernels& kernels);

float bitres_factor(float fill, float capacity, float mean, float ratio, float pe, int32_t short_marker,
                    AllocState* a);
float bitres_save(float x, float low, float high, float at_high, float at_low);
float bitres_spend(float x, float low, float high, float at_low, float at_high);
void pe_range_adapt(float pe, float* lo, float* hi);
void alloc_scale_adapt(float* scale, float expected_now, float expected_before, int32_t demanded_before);
void alloc_set_demand(AllocState* a, int32_t bits);

void ratestat_init(RateStats* s, float constant, int32_t flag);
void ratestat_add(RateStats* s, float pe, int32_t short_marker);
void ratestat_remove(RateStats* s, float pe, int32_t short_marker);
// Finds the constant whose mean demand over the histogram comes within a thousandth of target.
float ratestat_solve(RateStats* s, float target);
void ratestat_curve(RateStats* s, float constant);
float ratestat_lookup(const RateStats* s, float pe, int32_t short_marker);

}  // namespace mp3
