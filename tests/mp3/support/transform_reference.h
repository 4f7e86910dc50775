#pragma once
// The transform tests' inputs and their direct-formula references. Every transform is checked on the
// same four kinds of input, at the encoder's full scale (samples up to 32768), and an output may miss
// its direct value by 1e-5 of its own full scale: 32768 times the largest sum of |coefficients| of
// an output, the most a full-scale input can drive it to.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace mp3::test {

inline constexpr double kFullScale = 32768.0;
inline constexpr double kFullScaleTolerance = 1e-5;

enum class InputKind { kRandom, kImpulse, kFullScale, kSilence };

struct InputCase {
  InputKind kind;
  const char* name;
};

// random: uniform within +-32768; impulse: 32768 at one place that the seed picks, zeros elsewhere;
// full scale: 32767 everywhere; silence: zeros.
inline constexpr InputCase kInputCases[] = {{InputKind::kRandom, "random"},
                                            {InputKind::kImpulse, "impulse"},
                                            {InputKind::kFullScale, "full scale"},
                                            {InputKind::kSilence, "silence"}};

std::vector<float> transform_input(InputKind kind, int32_t n, uint32_t seed);

struct Reference {
  std::vector<double> value;
  double full_scale = 0.0;
};

// value[i] = sum over k of coefficient(i, k) x[k], in double precision, for i below outputs.
Reference linear_reference(const std::vector<float>& x, int32_t outputs,
                           const std::function<double(int32_t i, int32_t k)>& coefficient);

// Every got[i] within kFullScaleTolerance x full scale of its reference value.
::testing::AssertionResult matches_reference(const float* got, const Reference& want);

}  // namespace mp3::test
