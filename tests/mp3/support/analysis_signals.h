#pragma once
// Test signals and aligned buffers shared by the analysis tests.
#include <cstdint>
#include <vector>

namespace mp3::test {

// Interleaved stereo pairs: left = amplitude sin(2 pi f n / rate), right = right_gain x left.
std::vector<float> analysis_sine_pairs(int32_t pairs, double frequency, double rate, double amplitude,
                                       double right_gain);
// Deterministic white noise in [-amplitude, amplitude).
std::vector<float> analysis_noise(int32_t count, double amplitude, uint32_t seed);

}  // namespace mp3::test
