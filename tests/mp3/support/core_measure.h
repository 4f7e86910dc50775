// Measurements on decoded signals: gain-optimal SNR at a lag, a low-pass for band-limited SNR,
// and the lag of the best cross-correlation.
#pragma once

#include <cstdint>
#include <vector>

namespace mp3::test {

// Channel `ch` of interleaved signals; x in 16-bit units, y in [-1, 1], y delayed by `lag`.
double core_snr_db(const std::vector<float>& x, const std::vector<float>& y, int32_t channels, int32_t ch,
                   int32_t lag, int32_t from, int32_t to);
// One channel, low-passed by a windowed sinc at `cutoff` Hz.
std::vector<double> core_lowpass(const std::vector<float>& v, int32_t channels, int32_t ch, double cutoff,
                                 double rate);
int32_t core_best_lag(const std::vector<float>& x, const std::vector<float>& y, int32_t channels, int32_t from,
                      int32_t to, int32_t lag_lo, int32_t lag_hi);

}  // namespace mp3::test
