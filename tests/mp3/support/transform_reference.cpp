/*
 * Generates the inputs for the transform tests and computes the expected outputs by summing
 * coefficient times sample directly in double precision. The same pass records the largest sum of
 * absolute coefficients, and the comparison scales its error limit by it, so a transform with
 * larger gains may miss by proportionally more.
 */
#include "tests/mp3/support/transform_reference.h"

#include <algorithm>
#include <cmath>

#include "tests/mp3/support/analysis_signals.h"

namespace mp3::test {

std::vector<float> transform_input(InputKind kind, int32_t n, uint32_t seed) {
  switch (kind) {
    case InputKind::kRandom:
      return analysis_noise(n, kFullScale, seed);
    case InputKind::kImpulse: {
      std::vector<float> v(std::size_t(n), 0.0f);
      // The product wraps modulo 2^32 before the remainder is taken, which keeps the index below
      // n: seed 2 with n = 10 wraps to 1013904226 and picks index 6.
      v[std::size_t((seed * 2654435761u) % uint32_t(n))] = float(kFullScale);
      return v;
    }
    case InputKind::kFullScale:
      return std::vector<float>(std::size_t(n), 32767.0f);
    case InputKind::kSilence:
      break;
  }
  return std::vector<float>(std::size_t(n), 0.0f);
}

Reference linear_reference(const std::vector<float>& x, int32_t outputs,
                           const std::function<double(int32_t i, int32_t k)>& coefficient) {
  Reference r;
  r.value.assign(std::size_t(outputs), 0.0);
  double largest_gain = 0.0;
  for (int32_t i = 0; i < outputs; ++i) {
    double sum = 0.0, gain = 0.0;
    for (int32_t k = 0; k < int32_t(x.size()); ++k) {
      const double c = coefficient(i, k);
      sum += c * x[std::size_t(k)];
      gain += std::fabs(c);
    }
    r.value[std::size_t(i)] = sum;
    largest_gain = std::max(largest_gain, gain);
  }
  // Two coefficients 1 and -1 give a gain of 2, hence a full scale of 65536 and a limit of 0.65536
  // for every output.
  r.full_scale = kFullScale * largest_gain;
  return r;
}

::testing::AssertionResult matches_reference(const float* got, const Reference& want) {
  const double limit = kFullScaleTolerance * want.full_scale;
  double worst = 0.0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < want.value.size(); ++i) {
    const double e = std::fabs(double(got[i]) - want.value[i]);
    if (e > worst) {
      worst = e;
      at = i;
    }
  }
  // An error equal to the limit passes, so exact zeros still match when all coefficients are zero
  // and the limit is 0.
  if (worst <= limit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "output " << at << " is " << got[at] << ", directly " << want.value[at]
                                       << ": off by " << worst << ", more than " << limit << " (1e-5 of "
                                       << want.full_scale << ")";
}

}  // namespace mp3::test
