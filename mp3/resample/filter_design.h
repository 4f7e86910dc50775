#pragma once
// Kaiser-windowed sinc low-pass design for the two converters: the symmetric prototype of the
// rational converter and the finely tabulated one-sided response of the table interpolator.
#include <cstdint>

namespace mp3 {

// The rational converter's prototype design (frequencies as fractions of the design rate).
struct KaiserDesign {
  double gain;            // DC gain of the finished filter
  double* coefficients;   // length entries, owned by the caller
  double beta;
  float edge;             // stop-band edge
  float transition;       // the transition band is 1.66 times this
  float attenuation;      // dB
  int32_t length;         // 0 asks kaiser_design to compute it
};

// The single-precision 1.66 that stretches the transition, and 14.36 times it.
inline constexpr double kTransitionStretch = 1.659999966621399;
inline constexpr double kLengthConstant = 23.837599520683288;

double bessel_i0(double x);
void kaiser_beta(KaiserDesign& design);
void kaiser_length(KaiserDesign& design);
void kaiser_transition(KaiserDesign& design);
void kaiser_design(KaiserDesign& design);
void kaiser_window(KaiserDesign& design);
void sinc_apply(KaiserDesign& design);
void kaiser_sinc(double* h, int32_t n, double fc, double beta, int32_t points_per_unit);

// The table interpolator's fixed design: 80 dB, pass band 7 % below the lower Nyquist frequency.
struct InterpDesign {
  float ratio;        // pass / half
  float attenuation;  // 80
  float cutoff;       // relative to the input Nyquist frequency
  double beta;
  int32_t zero_crossings;  // Nz, per wing
};

double interp_kaiser_beta(double attenuation);
int32_t interp_filter_length(double r, double beta);
void interp_lowpass_design(InterpDesign& design, int32_t input_rate, int32_t output_rate);

}  // namespace mp3
