/*
 * Quantises one granule of one or two channels and fills its scalefactors, gains and bit counts.
 * quant_granule allots bits, turns allowed noise into band steps, splits these into a gain and
 * scalefactors, then quantises and counts in passes, raising gains until the bits fit.
 * Scalefactors equal to S mark bands coded as zeros, and become plain 0 only at the end. Budget
 * level and credit are read here but changed by the reservoir functions, so the caller must update
 * them between granules.
 */
#include "mp3/core/quant_granule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3/core/alloc_strategy.h"
#include "mp3/core/region_coder.h"
#include "mp3/core/scalefactor_compress.h"
#include "mp3/core/tables/layer3_tables.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {
namespace {

// Marker, not a number to calculate with: test for it before doing arithmetic on a scalefactor.
constexpr int32_t S = kScalefactorZero;
// Largest int32_t, so a band without a ceiling never stops refinement at sf + 1 >= maximum.
constexpr int32_t kBandLimitsNone = 2147483647;

bool is_short(const PsyChannelResult& ch) { return ch.block_type == kBlockShort; }

// Converting an out-of-range double to int is undefined, hence the clamps. The negated comparison
// also sends NaN to the lower bound.
int32_t floor_to_int(double v) {
  if (!(v > -1.0e9)) return -1000000000;
  if (!(v < 1.0e9)) return 1000000000;
  return int32_t(std::floor(v));
}

int32_t ceil_to_int(double v) {
  if (!(v > -1.0e9)) return -1000000000;
  if (!(v < 1.0e9)) return 1000000000;
  return int32_t(std::ceil(v));
}

// Group of scalefactor entry i under the band counts, or -1 past the last group.
int32_t group_of(const int32_t* counts, int32_t i) {
  // Counts 6, 5, 5, 5 put entry 5 in group 0, entry 6 in group 1 and entry 21 in none.
  for (int32_t g = 0, end = 0; g < 4; ++g) {
    end += counts[g];
    if (i < end) return g;
  }
  return -1;
}

// One channel's state across the passes. gr keeps the searched scale, preflag and subblock gains,
// while gain rises from pass to pass. demand holds the bits of pass 0 and stays 0 if that pass
// gave up before counting.
struct ChannelLoop {
  int32_t gain;
  GainResult gr;
  int32_t limit;
  int32_t retry;
  int32_t demand;
  int32_t limits[kBandSlots];
};

// Quantises one band with refinement of its scalefactor against its threshold.
int32_t quant_band_refine(const QuantKernels& k, const float* x, float* p, int32_t n, float band_max, float threshold,
                          int32_t sf, int32_t sf_limit, int32_t band, const PsyChannelResult& ch, const GainResult& g,
                          int32_t* q, int32_t* q2) {
  // A higher scalefactor gives a lower, finer step, so sf - 1 is the coarser trial and sf + 1 the
  // finer one.
  auto step_of = [&](int32_t s) {
    return quant_band_step(ch.block_type, band, s, g.scale, g.gain, g.subblock_gain, g.preflag);
  };
  if (!(band_max > 0.0f)) {
    std::fill(q, q + n, 0);
    return sf;
  }
  // Steps are quarter powers of two, so doubling band_max moves both bounds by 4. A band_max of 1
  // gives L = 0, lo = -69 and hi = 5. Steps below lo are too fine for the peak; above hi the band
  // is written as zeros.
  const double L = 4.0 * std::log(double(band_max)) / std::log(2.0);
  const int32_t lo = ceil_to_int(L - 69.33294677734375), hi = ceil_to_int(L + 4.000050067901611);
  int32_t maximum = sf_limit;
  // The ceiling drops along with sf, so the finer trial below cannot climb back to a step under
  // lo.
  while (step_of(sf) < lo && sf > 0) {
    --sf;
    maximum = sf;
  }
  if (step_of(sf) > hi) {
    std::fill(q, q + n, 0);
    return S;
  }
  int32_t last = step_of(sf);
  float d = k.quant_band_noise(x, p, q, n, last);
  // Try one step coarser, which tends to cost fewer bits. The trial goes to q2 and replaces q only
  // if its noise stays under 1.25 times the threshold or is no worse than before.
  if (sf > 0 && step_of(sf - 1) <= hi) {
    last = step_of(sf - 1);
    const float d2 = k.quant_band_noise(x, p, q2, n, last);
    if (d2 < 1.25f * threshold || d2 <= d) {
      std::copy(q2, q2 + n, q);
      --sf;
      d = d2;
    }
  }
  // Good enough, or no finer scalefactor is permitted.
  if (d <= 1.25f * threshold || sf + 1 >= maximum) {
    if (last > hi) {
      std::fill(q, q + n, 0);
      return S;
    }
    return sf;
  }
  const int32_t finer = step_of(sf + 1);
  if (finer < lo) return sf;
  if (finer > hi) {
    std::fill(q, q + n, 0);
    return S;
  }
  // The finer step is kept only if it really lowers the noise. sf moves little in one call, but
  // the caller stores it, so the next pass refines from there.
  const float d3 = k.quant_band_noise(x, p, q2, n, finer);
  if (d3 < d) {
    std::copy(q2, q2 + n, q);
    ++sf;
  }
  return sf;
}

// Fills q from the first band start to the end of the granule: coded bands are quantised, bands
// marked S and lines past the last coded band become zero. With refinement on, sf is updated in
// place.
void quant_outer_loop(const QuantKernels& k, PsyChannelResult& ch, const GainResult& g, int32_t refinement,
                      const int32_t* limits, int32_t* sf, int32_t* q) {
  k.dequant_table();
  const int32_t coded = ch.coded_bands;
  if (coded <= 0) {
    std::fill(q + ch.band_start[0], q + kGranuleLines, 0);
    return;
  }
  alignas(16) float magnitudes[kGranuleLines];
  alignas(16) int32_t second[kGranuleLines];
  for (int32_t b = 0; b < coded; ++b) {
    const int32_t start = ch.band_start[b], n = ch.band_start[b + 1] - start;
    if (sf[b] != S) {
      if (refinement == 0) {
        k.quant_band_direct(quant_band_step(ch.block_type, b, sf[b], g.scale, g.gain, g.subblock_gain, g.preflag), n,
                      ch.lines + start, q + start);
      } else {
        k.quant_band_magnitudes(magnitudes, ch.lines + start, n);
        // The top bands, from 36 in short and 21 in long blocks, have no scalefactor. They enter
        // with 0 and an unlimited threshold, so refinement does not try to move them.
        const bool scaled_band = b < (is_short(ch) ? 36 : 21);
        sf[b] = quant_band_refine(k, ch.lines + start, magnitudes, n, ch.band_max[b],
                                  scaled_band ? ch.allowed_distortion[b] : kLargestFloat, scaled_band ? sf[b] : 0,
                                  limits != nullptr && scaled_band ? limits[b] : kBandLimitsNone, b, ch, g, q + start,
                                  second);
      }
    }
    // Tested after quantising, because refinement may have just turned the band into S.
    if (sf[b] == S) std::fill(q + start, q + start + n, 0);
  }
  std::fill(q + ch.band_start[coded], q + kGranuleLines, 0);
}

// Channel 1 of an intensity granule: positions above the bound, and below it the bands the
// decoder will see as part of the intensity region.
void intensity_positions(const PsyResult& r, QuantRecord* q, int32_t rate_class) {
  const PsyChannelResult& ch = r.channel[1];
  const int32_t windows = ch.windows;
  if (windows <= 0) return;
  int32_t* sf = q->scalefactor[1];
  for (int32_t w = 0; w < windows; ++w) {
    const int32_t k0 = ch.band_limit[w];
    for (int32_t kb = k0; kb < ch.coded_bands / windows; ++kb) sf[kb * windows + w] = r.intensity_position[kb * windows + w];
    // Walk down from the bound through the bands channel 1 left empty, stopping at the first one
    // with values. Where channel 0 has content the position becomes 7, the illegal one, so that it
    // is not decoded as intensity; otherwise 0.
    if (rate_class == 0)
      for (int32_t b = (k0 - 1) * windows + w; b >= 0 && q->band_max[1][b] == 0; b -= windows)
        sf[b] = q->band_max[0][b] != 0 ? 7 : 0;
  }
}

// Decoders take channel 1's intensity region to start above its last non-zero band, and in
// MPEG-2 they do not agree on an illegal position (some honour only 7, some none), so a band
// below the bound that channel 1 quantised to zero while channel 0 did not would be decoded as
// intensity from channel 0 alone (3 dB too loud on the right with mid/side). One smallest value
// in channel 1's top band below the bound puts the decoders' bound where the encoder's is.
void intensity_bound_marker(const PsyChannelResult& ch, QuantRecord* q) {
  const int32_t windows = ch.windows;
  if (windows <= 0) return;
  int32_t* sf = q->scalefactor[1];
  int32_t* values = q->values[1];
  for (int32_t w = 0; w < windows; ++w) {
    const int32_t k0 = std::min(ch.band_limit[w], ch.coded_bands / windows);
    int32_t last = -1;
    for (int32_t kb = 0; kb < k0; ++kb)
      if (q->band_max[1][kb * windows + w] != 0) last = kb;
    // Only bands above channel 1's last non-zero one matter, and only if channel 0 has values
    // there.
    bool audible = false;
    for (int32_t kb = last + 1; kb < k0; ++kb)
      if (q->band_max[0][kb * windows + w] != 0) audible = true;
    if (!audible) continue;
    // k0 is at least 1 here, since audible can only be set by a band below it.
    const int32_t b = (k0 - 1) * windows + w;
    const int32_t start = ch.band_start[b], end = ch.band_start[b + 1];
    if (end <= start) continue;
    // The largest line gets the value, with its own sign, so the added 1 lies closest to the real
    // signal.
    int32_t at = start;
    for (int32_t k = start; k < end; ++k)
      if (std::fabs(ch.lines[k]) > std::fabs(ch.lines[at])) at = k;
    values[at] = ch.lines[at] < 0.0f ? -1 : 1;
    // band_max was measured before the marker was set, and the bit count and illegal_positions
    // read it, so it must follow. The band now has a value and needs a real scalefactor instead of
    // S.
    q->band_max[1][b] = 1;
    if (sf[b] == S) sf[b] = 0;
  }
}

// Must run after scalefac_compress_mpeg2, as it reads the group counts and lengths in the record.
// The position written is all ones: 7 for a 3-bit group, 0 for a group without bits.
void illegal_positions(const PsyResult& r, QuantRecord* q) {
  const PsyChannelResult& ch = r.channel[1];
  const int32_t windows = ch.windows;
  int32_t* sf = q->scalefactor[1];
  for (int32_t w = 0; w < windows; ++w) {
    const int32_t k0 = ch.band_limit[w];
    int32_t last = -1;
    for (int32_t kb = 0; kb < k0; ++kb)
      if (q->band_max[1][kb * windows + w] != 0) last = kb;
    for (int32_t kb = last + 1; kb < k0; ++kb) {
      const int32_t b = kb * windows + w;
      const int32_t g = group_of(q->sfb_count[1], b);
      if (g < 0) continue;
      sf[b] = (1 << q->sfb_length[1][g]) - 1;
    }
  }
}

}  // namespace

// Two groups give each channel its own budget; any count other than 2 becomes one group on budget
// 0.
void stereo_groups_set(StereoGroups* groups, int32_t count) {
  groups->count = count == 2 ? 2 : 1;
  groups->channel[0] = 0;
  groups->channel[1] = count == 2 ? 1 : 0;
}

// Returns 1 with *out null if memory runs out, else 0. The caller owns the record and releases it
// with quant_record_destroy.
int32_t quant_record_create(QuantRecord** out) {
  *out = static_cast<QuantRecord*>(mem_alloc_zeroed(1, sizeof(QuantRecord), "", 0));
  return *out == nullptr ? 1 : 0;
}

void quant_record_destroy(QuantRecord* record) { mem_free(record, "", 0); }

// block_type[ch] must be set beforehand, as it selects the scalefactor coding and region count.
// With no values to code, the length is that of the scalefactors alone.
void quant_record_silence(QuantRecord* q, int32_t ch, int32_t rate_class, bool intensity) {
  std::fill(q->values[ch], q->values[ch] + kQuantBuffer, 0);
  std::fill(q->band_max[ch], q->band_max[ch] + kBandSlots, 0);
  std::fill(q->scalefactor[ch], q->scalefactor[ch] + kBandSlots, 0);
  q->preflag[ch] = 0;
  if (rate_class == 0) {
    q->scalefac_compress[ch] = scalefac_compress_mpeg1(q->block_type[ch], q->scalefactor[ch], q->sfb_count[ch],
                                                       q->sfb_length[ch]);
  } else {
    const int32_t limits[3] = {0, 0, 0};
    const int32_t sfc = scalefac_compress_mpeg2(intensity ? 1 : 0, q->block_type[ch], q->scalefactor[ch], 0,
                                                q->sfb_count[ch], q->sfb_length[ch], limits, 0);
    q->scalefac_compress[ch] = sfc < 0 ? 0 : sfc;
  }
  q->region[ch] = RegionInfo{};
  q->region[ch].region_count = q->block_type[ch] == kBlockNormal ? 3 : 2;
  q->part2_3_length[ch] = part2_bits(q->sfb_count[ch], q->sfb_length[ch]);
  q->channel_bits[ch] = q->part2_3_length[ch];
}

// Allowance 800 and 50 pending give 400 bits in mode 0 and 424 in mode 1; from 100 and 97 pending
// on, the whole 800 is taken. Other modes take it all for any pending count. The extra 80 bits
// come on top, even beyond the allowance, and the sum is spread over the granules.
int32_t quant_anc_bits(int32_t allowance, int32_t mode, const int32_t* pending, const int32_t* extra,
                       int32_t granules) {
  int32_t bits = 0;
  if (pending != nullptr && *pending > 0) {
    const int32_t l = *pending;
    if (mode == 0)
      bits = l >= allowance / 8 ? allowance : 8 * l;
    else if (mode == 1)
      bits = l >= (allowance - 24) / 8 ? allowance : 8 * l + 24;
    else
      bits = allowance;
  }
  if (extra != nullptr && *extra != 0) bits += 80;
  return bits / std::max(granules, 1);
}

void reservoir_add(QuantState* s, int32_t bits, int32_t group) { s->budget[group]->level += bits; }
int32_t reservoir_level(const QuantState* s, int32_t group) { return s->budget[group]->level; }
void reservoir_clear_credit(QuantState* s, int32_t group) { s->budget[group]->credit = 0; }
// Credit falls by what a granule spent above the mean and grows by what it saved: 1200 bits
// against a mean of 1000 take off 200.
void reservoir_account(QuantState* s, int32_t bits, int32_t group) {
  QuantBudget& b = *s->budget[group];
  b.credit -= bits - b.mean_granule_bits;
}

// Produces negated steps, so that larger means finer, as with scalefactors. quant_gain_search
// relies on this sense.
void quant_band_steps(const PsyChannelResult& ch, int32_t* v) {
  for (int32_t b = 0; b < ch.coded_bands; ++b) {
    const float a = ch.allowed_distortion[b], f = ch.band_root_sum[b], x = ch.band_max[b], e = ch.band_energy[b];
    // Zeroing a band makes an error equal to its energy; if that is within the allowed noise, the
    // band need not be coded. The negated test also catches NaN.
    if (!(e > 0.0f && e > a)) {
      v[b] = S;
      continue;
    }
    // f may be zero here; the ratio is then not used.
    const float ratio = 6.75f * a / f;
    // Half the log of the square is log2(ratio), and adding 0.5 before the floor rounds to
    // nearest: ratio 1 gives step 0, ratio 8 gives 8.
    int32_t s = f > 0.0f && a > 0.0f ? floor_to_int(0.5 * fast_log2(ratio * ratio) * 2.6666667 + 0.5) : kStepMin;
    // Never finer than the band's peak permits, the same lower bound as in quant_band_refine: a
    // peak of 1024 gives 40 - 69.33, so -29.
    if (x > 0.0f) s = std::max(s, ceil_to_int(0.5 * fast_log2(x * x) * 3.9999999466009672 - 69.33294677734375));
    v[b] = -s;
  }
  for (int32_t b = std::max(ch.coded_bands, 0); b < ch.band_count && b < kBandSlots; ++b) v[b] = S;
}

// With gain 10, sf 2 and no preflag, a long band gets step 6 at scale 0 and 2 at scale 1. Short
// bands also lose 8 per unit of their window's subblock gain. From band 36 or 21 up the step is
// the gain alone.
int32_t quant_band_step(int32_t block_type, int32_t b, int32_t sf, int32_t scale, int32_t gain, const int32_t* sbg,
                        int32_t preflag) {
  int32_t offset = 0;
  if (block_type == kBlockShort) {
    if (b < 36) offset = (sf << (scale + 1)) + 8 * sbg[b % 3];
  } else if (b < 21) {
    offset = (preflag != 0 ? sf + tables::pretab[b] : sf) << (scale + 1);
  }
  return gain - offset;
}

// If nothing but S is found, the minimum stays at the largest int and the maximum at the smallest;
// callers test for these values.
void quant_minmax(const int32_t* values, int32_t count, int32_t stride, int32_t* min_out, int32_t* max_out) {
  int32_t lo = 2147483647, hi = -2147483647 - 1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = values[i * stride];
    if (v == S) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  *min_out = lo;
  *max_out = hi;
}

// Clears the maxima past the coded bands too, so later scans may read every slot.
int32_t quant_band_max(int32_t coded, const int32_t* starts, const int32_t* values, int32_t* maxima) {
  int32_t largest = 0;
  for (int32_t b = 0; b < coded; ++b) {
    int32_t m = 0;
    for (int32_t i = starts[b]; i < starts[b + 1]; ++i) m = std::max(m, values[i] < 0 ? -values[i] : values[i]);
    maxima[b] = m;
    largest = std::max(largest, m);
  }
  for (int32_t b = std::max(coded, 0); b < kBandSlots; ++b) maxima[b] = 0;
  return largest;
}

// Takes the negated steps in v and returns scalefactors in the same array. Round one uses the fine
// scale; if a group does not fit its bit length, round two starts again from v with units twice as
// large.
GainResult quant_gain_search(const PsyChannelResult& ch, int32_t* v, const int32_t* counts, const int32_t* lengths,
                             int32_t preflag_allowed, int32_t refinement, int32_t* limits) {
  const bool shortb = is_short(ch);
  const int32_t n = std::clamp(ch.coded_bands, 0, shortb ? 36 : 21);
  const int32_t total = shortb ? 39 : 22;
  GainResult r{0, {0, 0, 0}, 0, 0};
  int64_t sum = 0;
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (v[i] != S) {
      sum += v[i];
      ++count;
    }
  const int32_t avg = count > 0 ? int32_t(sum / count) : 0;
  int32_t w[kBandSlots];
  int32_t scale = 0;
  for (int32_t round = 0; round < 2; ++round) {
    std::copy(v, v + n, w);
    std::fill(w + n, w + total, S);
    int32_t lo, hi;
    quant_minmax(w, total, 1, &lo, &hi);
    const bool any = lo != 2147483647;
    // The coarsest band sets the gain and ends at scalefactor 0: v of -10 and -4 give gain 10 and
    // offsets 0 and 6, which is scalefactor 3 at scale 0.
    int32_t gain = any ? -lo : 0;
    if (refinement != 0) {
      const int32_t before = gain;
      int32_t g = gain;
      // Band 21 has no scalefactor, so only the gain can make it finer. If even the lowered gain
      // is too coarse for its peak, the band is given up as S and the gain stays.
      if (!shortb && ch.coded_bands > 21 && v[21] != S) {
        const int32_t t = std::min(v[21], avg + 2);
        if (-t < g) g = -t;
        const int32_t lim = ch.band_max[21] > 0.0f
                                ? ceil_to_int(4.0 * std::log(double(ch.band_max[21])) / std::log(2.0) + 4.000050067901611)
                                : -1000000000;
        if (g > lim) {
          v[21] = S;
          g = gain;
        } else {
          gain = g;
        }
      }
      if (any) {
        // Moves the gain a fifth of the way from the coarsest band to the average: lo -10 and avg
        // -5 give 9 instead of 10.
        g = std::min(g, -int32_t(0.8 * lo + 0.2 * avg));
        gain = g;
      }
      const int32_t moved = before - gain;
      if (moved > 0)
        for (int32_t i = 0; i < total; ++i)
          if (w[i] != S) w[i] -= moved;
    }
    int32_t valid = 0, up = 0;
    const double unit = double(1 << (scale + 1));
    for (int32_t i = 0; i < total; ++i)
      if (w[i] != S) {
        ++valid;
        const double x = double(w[i] + gain) / unit;
        if (x - std::floor(x) >= 0.5) ++up;
      }
    // If at least half the bands lie in the upper half of a scalefactor unit, half a unit more
    // gain suits them better. At scale 0, offsets 3 and 5 become 4 and 6, which divide evenly.
    if (up >= valid / 2) gain += 1 << scale;
    for (int32_t i = 0; i < total; ++i)
      if (w[i] != S) w[i] = std::max(w[i] + gain, 0);
    if (shortb) {
      for (int32_t k = 0; k < 3; ++k) {
        int32_t m = 2147483647;
        for (int32_t i = k; i < total; i += 3)
          if (w[i] != S) m = std::min(m, w[i]);
        if (m == 2147483647) m = 0;
        // The part common to a window's bands moves into its subblock gain, in steps of 8 and at
        // most 7: a smallest offset of 19 gives 2 and leaves 3.
        r.subblock_gain[k] = std::min(m / 8, 7);
        for (int32_t i = k; i < total; i += 3)
          if (w[i] != S) w[i] -= 8 * r.subblock_gain[k];
      }
      r.preflag = 0;
    } else {
      r.subblock_gain[0] = r.subblock_gain[1] = r.subblock_gain[2] = 0;
      // The table is subtracted below, so preflag is possible only if no band would go negative.
      bool fits = preflag_allowed != 0;
      for (int32_t i = 0; i < total && fits; ++i)
        if (w[i] != S && w[i] < (tables::pretab[i] << (scale + 1))) fits = false;
      r.preflag = fits ? 1 : 0;
      if (fits)
        for (int32_t i = 0; i < total; ++i)
          if (w[i] != S) w[i] -= tables::pretab[i] << (scale + 1);
    }
    // Rounds to the nearest unit, halves upwards: an offset of 5 becomes 3 at scale 0 and 1 at
    // scale 1.
    for (int32_t i = 0; i < total; ++i)
      if (w[i] != S) w[i] = (w[i] + (1 << scale)) >> (scale + 1);
    r.gain = gain;
    r.scale = scale;
    bool within = true;
    for (int32_t g = 0, start = 0; g < 4; start += counts[g], ++g) {
      int32_t lo2, hi2;
      quant_minmax(w + start, std::min(counts[g], std::max(total - start, 0)), 1, &lo2, &hi2);
      if (hi2 != -2147483647 - 1 && hi2 >= (1 << lengths[g])) within = false;
    }
    if (scale == 1 || within) break;
    scale = 1;
  }
  // Entries from n up keep their input; for those only S or not S matters.
  std::copy(w, w + n, v);
  // If scale 1 still does not fit, scalefactors and gain drop together, so steps stay as they
  // were: an excess of 2 lowers the gain by 8. Bands clamped at 0 end up finer than asked.
  int32_t excess = 0;
  for (int32_t g = 0, start = 0; g < 4; start += counts[g], ++g) {
    const int32_t top = (1 << lengths[g]) - 1;
    for (int32_t i = start; i < start + counts[g] && i < n; ++i) {
      if (v[i] != S) excess = std::max(excess, v[i] - top);
      if (refinement != 0 && limits != nullptr) limits[i] = top;
    }
  }
  for (int32_t i = 0; i < n; ++i)
    if (v[i] != S) v[i] = std::max(v[i] - excess, 0);
  r.gain -= excess * (1 << (r.scale + 1));
  return r;
}

int32_t quant_granule(QuantState* st, GranuleRecord* node, const GranuleRecord* tail, QuantRecord* q,
                      const StereoGroups& groups, int32_t a) {
  PsyResult& r = *node->psy;
  const QuantKernels& k = *st->kernels;
  const int32_t d = st->dual_channel, nc = st->coded_channels;
  const bool cbr = st->mean_frame_bits >= 1;
  float shares[2] = {1.0f, 1.0f};

  // 1. Allocation.
  for (int32_t i = 0; i < groups.count; ++i) {
    const int32_t first = groups.count == 2 ? groups.channel[i] : 0;
    const int32_t end = groups.count == 2 ? first + 1 : nc;
    const int32_t gi = groups.channel[i];
    QuantBudget& b = *st->budget[gi];
    AllocState* alloc = st->alloc[gi];
    if (cbr) {
      if (groups.count == 2) {
        // The allocator reads the total from the node, so with separate budgets it must hold this
        // channel's entropy alone.
        node->pe_total = 0.0f;
        for (int32_t c = first; c < end; ++c) node->pe_total += node->estimate[c].pe_sum;
      }
      alloc_cbr(alloc, node, shares, end - first, float(b.mean_granule_bits - (a >> d)),
                float(b.level - b.mean_frame_bits + b.credit), float(b.max_frame_bits - b.mean_frame_bits), b.ratio,
                first, end, k);
    } else if (st->strategy < 0) {
      alloc_vbr_curve(st->alloc[0], node, tail, shares, st->budget[0]->channels, st->budget[0]->max_frame_bits,
                      st->pe_constant, first, end, st->granule_counter, st->queue_length, st->statistics, k);
    } else {
      alloc_vbr_table(st->alloc[0], node, shares, st->budget[0]->channels, st->budget[0]->max_frame_bits, first,
                      end, st->granule_counter, st->statistics, k);
    }
  }

  ChannelLoop loop[2] = {};
  for (int32_t c = 0; c < nc; ++c) {
    PsyChannelResult& ch = r.channel[c];
    // 2. First steps; 3. gain and scalefactors.
    int32_t* sf = q->scalefactor[c];
    quant_band_steps(ch, sf);
    const bool shortb = is_short(ch);
    for (int32_t g = 0; g < 4; ++g) {
      // Four groups of 9 cover 36 short entries; 6, 5, 5 and 5 cover 21 long ones. Lengths 4 and 3
      // let the search go up to 15 and 7.
      q->sfb_count[c][g] = shortb ? 9 : (g == 0 ? 6 : 5);
      q->sfb_length[c][g] = g < 2 ? 4 : 3;
    }
    const int32_t preflag_allowed = st->rate_class == 0 && r.intensity == 0 ? 1 : 0;
    std::fill(loop[c].limits, loop[c].limits + kBandSlots, kBandLimitsNone);
    GainResult gr = quant_gain_search(ch, sf, q->sfb_count[c], q->sfb_length[c], preflag_allowed,
                                      st->band_refinement, loop[c].limits);
    // Every band step must lie in the range the step tables serve, and the gain within what the
    // side information carries.
    int32_t lowest = gr.gain;
    for (int32_t b = 0; b < ch.coded_bands; ++b)
      if (sf[b] != S)
        lowest = std::min(lowest, quant_band_step(ch.block_type, b, sf[b], gr.scale, gr.gain, gr.subblock_gain,
                                                  gr.preflag));
    // Steps move one for one with the gain, so a lowest step 3 under kStepMin is cured by adding
    // 3.
    if (lowest < kStepMin) gr.gain += kStepMin - lowest;
    gr.gain = std::clamp(gr.gain, kMinGain, kMaxGain);
    loop[c].gr = gr;
    loop[c].gain = gr.gain;
    q->global_gain[c] = gr.gain;
    std::copy(gr.subblock_gain, gr.subblock_gain + 3, q->subblock_gain[c]);
    q->scalefac_scale[c] = gr.scale;
    q->preflag[c] = gr.preflag;
    q->block_type[c] = ch.block_type;
    // A channel that must retry adds this length to the total before its bits have been counted.
    q->part2_3_length[c] = 0;
  }

  // 4. Limits.
  int32_t target = 0;
  for (int32_t c = 0; c < nc; ++c) {
    const int32_t gi = groups.count == 2 ? groups.channel[c] : 0;
    const QuantBudget& b = *st->budget[gi];
    int32_t limit = 4093 - (a >> nc);
    if (cbr) {
      shares[c] = std::min(shares[c], 1.0f);
      const double room = std::floor(double(shares[c]) *
                                     double(b.mean_granule_bits - (a >> d) + b.level + b.credit - b.mean_frame_bits));
      // Clamped before the cast, as in floor_to_int. The limit may be negative when the reservoir
      // is overdrawn.
      limit = std::min(limit, int32_t(std::clamp(room, -1.0e9, 1.0e9)));
      target += limit;
    } else {
      const double room = std::floor(double(b.max_frame_bits + b.level) * double(shares[c]));
      limit = std::min(limit, int32_t(std::clamp(room, -1.0e9, 1.0e9)));
    }
    loop[c].limit = limit;
  }

  // 5. Iteration. Every pass raises some gain or silences a channel, so after every channel has
  // been silenced nothing can change: a pass then ends the loop with what it found.
  int32_t silenced = 0;
  for (int32_t pass = 0;; ++pass) {
    bool failed = false;
    int32_t total = 0;
    for (int32_t c = 0; c < nc; ++c) {
      PsyChannelResult& ch = r.channel[c];
      ChannelLoop& L = loop[c];
      GainResult g = L.gr;
      g.gain = L.gain;
      quant_outer_loop(k, ch, g, st->band_refinement, L.limits, q->scalefactor[c], q->values[c]);
      const int32_t m = quant_band_max(ch.coded_bands, ch.band_start, q->values[c], q->band_max[c]);
      // Values this large lie outside the dequantiser's table, so counting is skipped and the gain
      // must rise.
      if (m >= kDequantEntries) {
        L.retry = 1;
        failed = true;
        total += q->part2_3_length[c];
        continue;
      }
      if (c == 1 && r.intensity != 0) {
        // The marker changes values and band_max, so it must come before the scalefactors and bits
        // are counted.
        if (st->rate_class != 0) intensity_bound_marker(ch, q);
        intensity_positions(r, q, st->rate_class);
      }
      const int32_t total_bands = is_short(ch) ? 39 : 22;
      for (int32_t b = std::max(ch.coded_bands, 0); b < total_bands; ++b) q->scalefactor[c][b] = S;
      if (st->rate_class == 0) {
        q->scalefac_compress[c] =
            scalefac_compress_mpeg1(ch.block_type, q->scalefactor[c], q->sfb_count[c], q->sfb_length[c]);
      } else {
        const int32_t intensity = c == 1 && r.intensity != 0 ? 1 : 0;
        const int32_t sfc = scalefac_compress_mpeg2(intensity, ch.block_type, q->scalefactor[c], q->preflag[c],
                                                    q->sfb_count[c], q->sfb_length[c], ch.band_limit,
                                                    ch.coded_bands);
        if (sfc < 0) {
          // No class carries these scalefactors: the bands below the intensity bound fall back to
          // the global gain, which every class can carry, and the channel is quantised again.
          for (int32_t b = 0; b < ch.coded_bands; ++b) {
            const int32_t w = ch.windows == 3 ? b % 3 : 0;
            const int32_t kb = ch.windows == 3 ? b / 3 : b;
            if (kb < ch.band_limit[w] && q->scalefactor[c][b] != S) q->scalefactor[c][b] = 0;
          }
          L.retry = 1;
          failed = true;
          total += q->part2_3_length[c];
          continue;
        }
        q->scalefac_compress[c] = sfc;
        if (intensity != 0) illegal_positions(r, q);
      }
      q->block_type[c] = ch.block_type;
      q->part2_3_length[c] = count_granule_bits(st->count_work, q->values[c], q->band_max[c], ch.block_type,
                                                ch.coded_bands, ch.band_start, &q->region[c]) +
                             part2_bits(q->sfb_count[c], q->sfb_length[c]);
      // Later passes are squeezed by the limits; the first shows what the allocation really asked
      // for.
      if (pass == 0) L.demand = q->part2_3_length[c];
      if (q->part2_3_length[c] > kMaxPart23) {
        L.retry = 1;
        failed = true;
      }
      total += q->part2_3_length[c];
    }
    bool done;
    if (cbr) {
      // Constant rate compares the sum, so one channel may use what the other leaves. Variable
      // rate holds each channel to its own limit.
      done = !failed && total < target;
    } else {
      done = !failed;
      for (int32_t c = 0; c < nc && done; ++c) done = q->part2_3_length[c] <= std::max(loop[c].limit, 0);
    }
    // A limit no silent channel can meet (zero or less, or below the intensity positions' bits):
    // once every channel is silent the result cannot get smaller, so it is the best there is.
    if (!done && !failed && silenced == (1 << nc) - 1) done = true;
    if (done) break;
    for (int32_t c = 0; c < nc; ++c) {
      ChannelLoop& L = loop[c];
      // From the fourth pass on every channel is raised, even one within its limit, so that the
      // loop comes to an end.
      if (q->part2_3_length[c] >= L.limit || L.retry != 0 || pass > 2) {
        if (L.gain >= kMaxGain) {
          PsyChannelResult& ch = r.channel[c];
          // The gain can go no higher, so the spectrum in the psychoacoustic result itself is
          // cleared, and later passes quantise zeros. The caller loses these lines.
          std::fill(ch.lines, ch.lines + kGranuleLines, 0.0f);
          std::fill(q->values[c], q->values[c] + kQuantBuffer, 0);
          std::fill(q->scalefactor[c], q->scalefactor[c] + kBandSlots, S);
          silenced |= 1 << c;
        } else {
          ++L.gain;
        }
      }
      L.retry = 0;
    }
  }

  // 6. End.
  q->granule_bits = 0;
  int32_t demand = a >> d;
  for (int32_t c = 0; c < nc; ++c) {
    q->global_gain[c] = loop[c].gain;
    q->channel_bits[c] = q->part2_3_length[c];
    q->granule_bits += q->part2_3_length[c];
    demand += loop[c].demand;
  }
  // Each group's allocator is told the demand of the whole granule, not just its own channel's.
  for (int32_t i = 0; i < groups.count; ++i) alloc_set_demand(st->alloc[groups.channel[i]], demand);
  // S must not leave this function; readers of the record expect real scalefactors.
  for (int32_t c = 0; c < nc; ++c)
    for (int32_t b = 0; b < kBandSlots; ++b)
      if (q->scalefactor[c][b] == S) q->scalefactor[c][b] = 0;
  return 0;
}

}  // namespace mp3
