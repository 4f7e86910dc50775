#pragma once
// Signals and measurements for the front end's tests: sines, tone fitting, delay by correlation.
#include <cstdint>
#include <vector>

namespace mp3::test {

// Interleaved sine of `frames` frames on every channel.
std::vector<float> front_sine(double freq, double rate, double amplitude, int32_t frames, int32_t channels);

// Amplitude of the best-fitting sine at `freq` in channel `channel` of [first, first + count) frames,
// and the rms of what is left after removing it.
struct ToneFit {
  double amplitude;
  double residual_rms;
};
ToneFit front_fit_tone(const std::vector<float>& x, int32_t channels, int32_t channel, double freq, double rate,
                       int32_t first, int32_t count);

double front_rms(const std::vector<float>& x, int32_t channels, int32_t channel, int32_t first, int32_t count);

// The lag (in frames of y) at which y best matches x resampled by ratio (y rate / x rate), searched in
// [0, max_lag]; x and y mono views of channel 0.
int32_t front_best_lag(const std::vector<float>& x, const std::vector<float>& y, int32_t channels, double ratio,
                       int32_t max_lag);

}  // namespace mp3::test
