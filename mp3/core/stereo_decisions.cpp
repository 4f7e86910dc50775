/*
 * Decides and applies joint stereo on per-band energies, thresholds and spectra, indexed 13 x
 * window + band for the band data. stereo_ms_decide rewrites both channels as mid and side below
 * the bounds. intensity_decide picks a position per band and returns the band where intensity can
 * start; its gains and cross terms are what intensity_apply needs to fold the right channel into
 * the left. is_positions_convert carries positions across a change between long and short blocks,
 * and the width functions narrow the stereo image separately.
 */
#include "mp3/core/stereo_decisions.h"

#include <algorithm>
#include <cmath>

#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Short band j of each version covers these long bands.
const int32_t kShortToLong[3][13][2] = {
    {{0, 2}, {3, 5}, {5, 7}, {7, 9}, {9, 11}, {11, 12}, {13, 14}, {14, 15}, {15, 17}, {17, 18}, {18, 19}, {19, 20}, {20, 21}},
    {{0, 1}, {2, 3}, {4, 6}, {6, 8}, {8, 10}, {10, 12}, {12, 13}, {13, 15}, {15, 16}, {16, 18}, {18, 19}, {19, 20}, {20, 21}},
    {{0, 1}, {2, 3}, {4, 6}, {6, 8}, {8, 10}, {10, 11}, {11, 13}, {13, 14}, {14, 16}, {16, 17}, {18, 19}, {19, 20}, {20, 21}},
};

}  // namespace

void intensity_decoder_gains(int32_t version_index, int32_t scale, int32_t p, float* left, float* right) {
  if (version_index == 0) {
    // The tangent has its pole at position 6, so full left is set directly. Position 3 gives t = 1
    // and gains of one half each.
    if (p >= 6) {
      *left = 1.0f;
      *right = 0.0f;
      return;
    }
    const double t = std::tan(p * kPi / 12);
    *left = float(t / (1 + t));
    *right = float(1 / (1 + t));
    return;
  }
  const double io = std::pow(2.0, -(scale ? 0.5 : 0.25));
  // Odd positions attenuate the left channel and even ones the right: position 3 at scale 0 gives
  // left 2^-0.5, about 0.707, and right 1.
  if (p == 0) {
    *left = *right = 1.0f;
  } else if (p & 1) {
    *left = float(std::pow(io, (p + 1) / 2));
    *right = 1.0f;
  } else {
    *left = 1.0f;
    *right = float(std::pow(io, p / 2));
  }
}

void intensity_table_init(IntensityTable* t, int32_t version_index, int32_t scale) {
  if (version_index == 0) {
    t->count = 7;
    for (int32_t p = 0; p < 7; ++p) {
      t->left[p] = float(std::sin(p * kPi / 12));
      t->right[p] = float(std::cos(p * kPi / 12));
    }
    return;
  }
  t->count = 31;
  for (int32_t p = 0; p < 31; ++p) {
    float l, r;
    intensity_decoder_gains(version_index, scale, p, &l, &r);
    // Scaling to unit length keeps the decoder's ratio while making left² + right² = 1, which the
    // error formula in intensity_decide relies on. The sine and cosine above have that property
    // already.
    const double n = std::sqrt(double(l) * l + double(r) * r);
    t->left[p] = float(l / n);
    t->right[p] = float(r / n);
  }
}

// Chooses mid/side when its log cost is below k times the left/right cost. The two factors give
// hysteresis: at a left/right cost of 100, mid/side starts below 94 but, once on, holds until 114.
int32_t ms_cost_compare(int32_t previous, double inv_lr, double inv_ms, double neg_exp_lr, double neg_exp_ms) {
  // log2 of each whole product, negated: the mantissa's log plus the negated exponent count.
  const double k = previous ? 1.14 : 0.94;
  return k * (std::log2(inv_lr) + neg_exp_lr) < std::log2(inv_ms) + neg_exp_ms ? 1 : 0;
}

int32_t stereo_ms_decide(int32_t windows, float* el, float* er, const float* mid, const float* side, float* xl,
                         float* xr, float* al, float* ar, int32_t* sticky, int32_t granule, const int32_t* bounds,
                         const int32_t* starts) {
  constexpr double kLimit = 2.88230376152e17;
  double lr = 1.0, ms = 1.0;
  int32_t exp_lr = 0, exp_ms = 0;
  for (int32_t w = 0; w < windows; ++w) {
    for (int32_t b = 0; b < bounds[w]; ++b) {
      const int32_t i = 13 * w + b;
      const double t = 1.5 * std::min(al[i], ar[i]);
      // Ratios below 1 are raised to 1, so a band under its threshold adds no cost and cannot
      // offset another band.
      lr *= std::max(1.0, double(el[i]) / al[i]) * std::max(1.0, double(er[i]) / ar[i]);
      ms *= std::max(1.0, mid[i] / t) * std::max(1.0, side[i] / t);
      // The limit is 2^58; moving it into the exponent count keeps the running product within
      // double range.
      if (lr > kLimit) {
        lr *= 1.0 / kLimit;
        exp_lr += 58;
      }
      if (ms > kLimit) {
        ms *= 1.0 / kLimit;
        exp_ms += 58;
      }
    }
  }
  const int32_t before = *sticky;
  const int32_t decision = ms_cost_compare(before, 1.0 / lr, 1.0 / ms, -double(exp_lr), -double(exp_ms));
  *sticky = decision;
  // Granule 0 applies its new decision, while a later granule applies the one stored by the call
  // before it, so calls in granule order give a frame one mode. The later granule's own decision
  // still feeds the next hysteresis step.
  const int32_t in_effect = granule == 0 ? decision : before;
  if (!in_effect) return 0;
  for (int32_t w = 0; w < windows; ++w) {
    const int32_t base = windows == 3 ? 192 * w : 0;
    for (int32_t k = 0; k < starts[bounds[w]]; ++k) {
      const float l = xl[base + k], r = xr[base + k];
      xl[base + k] = (l + r) * 0.70710677f;
      xr[base + k] = (l - r) * 0.70710677f;
    }
    for (int32_t b = 0; b < bounds[w]; ++b) {
      const int32_t i = 13 * w + b;
      const float t = 1.5f * std::min(al[i], ar[i]);
      al[i] = ar[i] = t;
      el[i] = mid[i];
      er[i] = side[i];
    }
  }
  return 1;
}

int32_t intensity_decide(const IntensityTable& table, int32_t version, const float* xl, const float* xr,
                         const float* el, const float* er, const float* al, const float* ar, const int32_t* starts,
                         int32_t first, int32_t end, int32_t is_short, float error_scale, int32_t* positions,
                         const int32_t* reference, float* kr, float* kl, float* cross) {
  if (end <= first) return end;
  const int32_t last_band = is_short ? 12 : 21;
  const float* T1 = table.left;
  const float* T2 = table.right;
  for (int32_t b = first; b < end; ++b) {
    const int32_t n = starts[b + 1] - starts[b];
    const double cr = 2.0 * vec_dot(xl + starts[b], xr + starts[b], n);
    // The format sends no position for the last band, and a decoder reuses the one below. The
    // cross term is still computed from this band's own spectrum.
    if (b == last_band && b > first) {
      positions[b] = positions[b - 1];
      kr[b] = kr[b - 1];
      kl[b] = kl[b - 1];
      cross[b] = float(double(kr[b]) * kl[b] * cr);
      continue;
    }
    int32_t p = 0;
    double best = 0.0;
    for (int32_t q = 0; q < table.count; ++q) {
      // Energy lost by keeping only the component along the gains (T1, T2). The correlation enters
      // by magnitude, so inverted channels get the position of their level balance; the signed
      // cross term below then exposes the loss.
      const double f = double(T1[q]) * T1[q] * er[b] + double(T2[q]) * T2[q] * el[b] - double(T1[q]) * T2[q] * std::fabs(cr);
      if (q == 0 || f < best) {
        best = f;
        p = q;
      }
    }
    const bool audible = el[b] >= 0.0001f || er[b] >= 0.0001f;
    if (version == 0) {
      if (audible) {
        // A one-sided position is kept only if the other channel is at least 40 dB weaker.
        if (p == 0 && 0.0001f * er[b] < el[b]) p = 1;
        if (p == 6 && 0.0001f * el[b] < er[b]) p = 5;
      } else {
        p = 3;
      }
      p = std::clamp(p, reference[b] - 1, reference[b] + 1);
    } else {
      if (!audible) p = 0;
      // Neighbouring balances are not neighbouring numbers here: positions 1, 2, 3, 4 stand for
      // -1, 1, -2, 2. The step limit against the reference therefore works on the signed form.
      const int32_t ref = is_signed(reference[b]);
      p = is_unsigned(std::clamp(is_signed(p), ref - 4, ref + 4));
      p = std::clamp(p, 0, table.count - 1);
    }
    positions[b] = p;
    kl[b] = T1[p];
    kr[b] = T2[p];
    cross[b] = float(double(T2[p]) * T1[p] * cr);
  }
  // Scanning from the top, the first band whose error exceeds a threshold puts the bound just
  // above it, even if lower bands would pass. The lost component lies across the gain direction,
  // so its share in the right channel grows with the left gain, hence the crossed comparison.
  for (int32_t b = end - 1; b >= first; --b) {
    const double d = (double(kl[b]) * kl[b] * er[b] - cross[b] + double(kr[b]) * kr[b] * el[b]) * error_scale;
    if (kl[b] * d > ar[b] || kr[b] * d > al[b]) return b + 1;
  }
  return first;
}

void is_positions_convert(int32_t version, int32_t previous_short, int32_t now_short, const int32_t* src,
                          int32_t* dst) {
  if (previous_short == now_short) return;
  const auto& map = kShortToLong[version];
  const bool signed_form = version != 0;
  auto to = [&](int32_t p) { return signed_form ? is_signed(p) : p; };
  auto from = [&](int32_t s) { return signed_form ? is_unsigned(s) : s; };
  if (previous_short && !now_short) {
    // Results are gathered locally before any are stored, so src and dst may be the same array.
    int32_t out[22];
    int32_t previous_last = -1;
    for (int32_t j = 0; j < 13; ++j) {
      const int32_t v = to(src[j]);
      for (int32_t b = map[j][0]; b <= map[j][1]; ++b) {
        // Neighbouring short bands can share a long band, which then takes the mean of both.
        if (b == previous_last) {
          out[b] = (out[b] + v) / 2;
        } else {
          out[b] = v;
        }
      }
      previous_last = map[j][1];
    }
    for (int32_t b = 0; b < 22; ++b) dst[b] = from(out[b]);
  } else {
    int32_t out[13];
    for (int32_t j = 0; j < 13; ++j) {
      double sum = 0.0;
      for (int32_t b = map[j][0]; b <= map[j][1]; ++b) sum += to(src[b]);
      out[j] = int32_t(std::trunc(sum / (map[j][1] - map[j][0] + 1) + 0.5));
    }
    for (int32_t j = 0; j < 13; ++j) dst[j] = from(out[j]);
  }
}

void intensity_apply(int32_t version, float* el, float* er, float* xl, float* xr, float* al, const float* ar,
                     const float* kr, const float* kl, const float* cross, const int32_t* bounds, int32_t end,
                     const int32_t* starts, int32_t windows) {
  for (int32_t w = 0; w < windows; ++w) {
    const int32_t base = windows == 3 ? 192 * w : 0;
    for (int32_t b = bounds[w]; b < end; ++b) {
      const int32_t i = 13 * w + b;
      const double a = kr[i], c = kl[i];
      // Compensates for the decoder's gains. In MPEG-1 they sum to 1, so the root is a + c: at
      // position 3 it is 1.414, and 1.414 x 0.5 restores 0.707. Otherwise the larger decoder gain
      // is 1, so the larger of a and c is used.
      const double g = version == 0 ? 1 + 2 * a * c : std::max(a * a, c * c);
      // The energy of the new left band, c l + a r. Where it is near zero (the right channel the
      // left one inverted, say) the three terms cancel and rounding can leave a tiny negative.
      const double E = std::max(0.0, (c * c * el[i] + cross[i] + a * a * er[i]) * g);
      const double root = std::sqrt(g);
      for (int32_t k = base + starts[b]; k < base + starts[b + 1]; ++k) {
        xl[k] = float((c * xl[k] + a * xr[k]) * root);
        xr[k] = 0.0f;
      }
      // The merged band keeps the stricter energy-to-threshold ratio. Ratios of 10 and 4 with E =
      // 50 give a threshold of 5. It must be taken before the energies are overwritten.
      const double ratio = std::max(double(el[i]) / al[i], double(er[i]) / ar[i]);
      el[i] = float(E);
      er[i] = 0.0f;
      al[i] = ratio == 0.0 ? 1.0f : float(E / ratio);
    }
  }
}

// Scales the difference of the channels by f and keeps their sum: f = 1 changes nothing, f = 0
// gives mono, and f = 0.5 turns (1, 0) into (0.75, 0.25).
void stereo_width_mix(float* l, float* r, float f, int32_t count) {
  const float a = (1 + f) / 2, b = (1 - f) / 2;
  for (int32_t i = 0; i < count; ++i) {
    const float x = l[i], y = r[i];
    l[i] = a * x + b * y;
    r[i] = b * x + a * y;
  }
}

void stereo_width_adapt(int32_t bound, float reference, float exponent, const float* mid, const float* side,
                        float* width) {
  double m = 0.0, s = 0.0;
  for (int32_t b = 0; b < bound; ++b) {
    m += mid[b];
    s += side[b];
  }
  // Without side energy the ratio is undefined, so the width stays as it was. The update builds on
  // the previous width: a ratio of a quarter of the reference with exponent 0.5 halves it.
  if (s > 0.0) *width = float(std::min(1.0, *width * std::pow((m / s) / reference, exponent)));
}

}  // namespace mp3
