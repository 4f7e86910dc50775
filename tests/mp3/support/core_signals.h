// Deterministic test signals for the core, in the range of 16-bit samples, interleaved.
#pragma once

#include <cstdint>
#include <vector>

namespace mp3::test {

std::vector<float> core_sine(int32_t frames, int32_t channels, double freq, double rate, double amplitude);
// Silence, full-scale square wave, DC, full-scale noise and clicks, one after the other.
std::vector<float> core_adversarial(int32_t frames_each, int32_t channels, double rate, uint32_t seed);
std::vector<float> core_noise(int32_t frames, int32_t channels, double amplitude, uint32_t seed);
// Linear chirp from f0 to f1 Hz.
std::vector<float> core_chirp(int32_t frames, int32_t channels, double f0, double f1, double rate, double amplitude);

}  // namespace mp3::test
