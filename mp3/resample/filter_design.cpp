/*
 * Computes low-pass filter coefficients by shaping a sinc with a Kaiser window. For the symmetric
 * prototype, kaiser_design settles length, transition and beta; the caller then supplies an array
 * of that length, kaiser_window fills it, and sinc_apply multiplies the sinc in, so that order is
 * required. The table interpolator takes its parameters from interp_lowpass_design, and
 * kaiser_sinc writes one wing of a response from the center outwards.
 */
#include "mp3/resample/filter_design.h"

#include <cmath>

namespace mp3 {

double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int32_t k = 1;; ++k) {
    const double f = x * 0.5 / k;
    // Each term of the series follows from the last. For x = 2 the terms are 1, 1, 0.25, so the
    // sum starts 1, 2, 2.25.
    term *= f * f;
    sum += term;
    if (term < 1e-21 * sum) break;
  }
  return sum;
}

void kaiser_beta(KaiserDesign& d) {
  const double a = d.attenuation;
  if (a < 25.0 || a > 140.0) {
    // Beta 0 makes the window flat, since bessel_i0(0) is 1. An attenuation of 90 takes the next
    // branch and gives about 8.96.
    d.beta = 0.0;
  } else if (a > 50.0) {
    d.beta = 0.1102 * (a - 8.7);
  } else {
    d.beta = 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
  }
}

void kaiser_length(KaiserDesign& d) {
  // Attenuation 90 with transition 0.05 gives 69.84, cut to 69.
  const double n = (static_cast<double>(d.attenuation) - 7.95) / (kLengthConstant * d.transition) + 1.0;
  // A transition of 0 or an absurd attenuation would give no usable length; the converter checks
  // the result against its limit.
  d.length = std::isfinite(n) && n > 0.0 && n < 2147483647.0 ? static_cast<int32_t>(n) : 0;
}

void kaiser_transition(KaiserDesign& d) {
  d.transition = static_cast<float>((static_cast<double>(d.attenuation) - 7.95) / (d.length * kLengthConstant));
}

void kaiser_design(KaiserDesign& d) {
  // A length set beforehand wins, and the transition is recomputed to match it.
  if (d.length != 0) {
    kaiser_transition(d);
  } else {
    kaiser_length(d);
  }
  kaiser_beta(d);
}

void kaiser_window(KaiserDesign& d) {
  const int32_t n = d.length;
  if (n <= 0) return;
  const double norm = bessel_i0(d.beta);
  auto w = [&](double y) { return bessel_i0(d.beta * std::sqrt(y)) / norm; };
  double* c = d.coefficients;
  if (n % 2 == 1) {
    const int32_t h = (n - 1) / 2;
    c[h] = 1.0;
    for (int32_t i = 1; i <= h; ++i) {
      const double x = static_cast<double>(i) / h;
      // At i = h the term 1 - x * x is 0; the small addend keeps the square root's argument just
      // above it.
      const double v = w(1.0 - x * x + 4e-16);
      c[h + i] = v;
      c[h - i] = v;
    }
  } else {
    const int32_t h = n / 2;
    for (int32_t i = 0; i < h; ++i) {
      // An even length has no center tap, so positions lie at half steps: n = 4 uses x = 0.25 and
      // 0.75.
      const double x = (i + 0.5) / h;
      const double v = w(0.9999999999999996 - x * x);
      c[h + i] = v;
      c[h - 1 - i] = v;
    }
  }
}

void sinc_apply(KaiserDesign& d) {
  const int32_t n = d.length;
  if (n <= 0) return;
  // Places the cutoff in the middle of the transition band: edge 0.25 and transition 0.05 give
  // 0.2085.
  const double fc = d.edge - 0.5 * kTransitionStretch * d.transition;
  const double omega = 6.283185307179586;
  double* c = d.coefficients;
  if (n % 2 == 1) {
    const int32_t h = (n - 1) / 2;
    // The limit of sin(omega * i * fc) / i as i goes to 0, where the quotient itself cannot be
    // computed.
    c[h] *= omega * fc;
    for (int32_t i = 1; i <= h; ++i) {
      const double s = std::sin(omega * i * fc) / i;
      c[h + i] *= s;
      c[h - i] *= s;
    }
  } else {
    const int32_t h = n / 2;
    for (int32_t i = 0; i < h; ++i) {
      const double t = i + 0.5;
      const double s = std::sin(omega * t * fc) / t;
      c[h + i] *= s;
      c[h - 1 - i] *= s;
    }
  }
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) sum += c[i];
  // Scaling the sum to the gain also absorbs constant factors left out of the sinc above.
  const double scale = d.gain / sum;
  for (int32_t i = 0; i < n; ++i) c[i] *= scale;
}

void kaiser_sinc(double* h, int32_t n, double fc, double beta, int32_t points_per_unit) {
  if (n <= 0) return;
  // The limit at the center, where the window is 1. For n = 1 it is the only entry, and the
  // division by n - 1 is not reached.
  h[0] = 2.0 * fc;
  for (int32_t i = 1; i < n; ++i) {
    const double x = i * 3.1415926 / points_per_unit;
    h[i] = std::sin(2.0 * fc * x) / x;
  }
  const double norm = bessel_i0(beta);
  for (int32_t i = 1; i < n; ++i) {
    const double r = static_cast<double>(i) / (n - 1);
    h[i] = h[i] * bessel_i0(beta * std::sqrt(1.0 - r * r)) / norm;
  }
}

double interp_kaiser_beta(double a) {
  // The constants are single-precision values widened to double; plain double literals would alter
  // the low digits. For 80 the result is about 7.91.
  return a * static_cast<double>(0.126f) + (static_cast<double>(-0.0001f) * a * a - static_cast<double>(1.5297f));
}

int32_t interp_filter_length(double r, double beta) {
  const double v = 2.0 * ((std::exp((r - static_cast<double>(0.87f)) * static_cast<double>(14.5f)) - 1.0) *
                              std::pow(beta, 0.8299999833106995) +
                          (static_cast<double>(2.0f) + beta));
  // A NaN or out-of-range value fails the test and gives 0. Ratio 0.93 with beta 7.91 gives 35.
  return v > 0.0 && v < 1e6 ? static_cast<int32_t>(v) : 0;
}

void interp_lowpass_design(InterpDesign& d, int32_t in, int32_t out) {
  const double half = 0.5 * (in < out ? in : out);
  const double pass = half - 0.07 * half;
  d.ratio = static_cast<float>(pass / half);
  d.attenuation = 80.0f;
  // For 48000 to 44100 the pass edge is 20506.5, and divided by 24000 that is about 0.854.
  d.cutoff = static_cast<float>(pass / (0.5 * in));
  d.beta = interp_kaiser_beta(80.0);
  d.zero_crossings = interp_filter_length(d.ratio, d.beta);
}

}  // namespace mp3
