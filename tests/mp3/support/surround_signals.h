// Six-channel test signals and a driver that runs the six-channel path call by call.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mp3/surround/surround.h"

namespace surround_test {

// frames x 6 interleaved floats; `sample(channel, frame)` gives each value.
std::vector<float> six_channels(int32_t frames, const std::function<float(int32_t, int32_t)>& sample);

struct PathRun {
  std::vector<float> downmix;  // interleaved stereo
  std::vector<std::vector<uint8_t>> packets;
};

// Feeds `input` in calls of 1152 frames through an initialised context.
PathRun run_path(mp3::SurroundContext* context, const std::vector<float>& input, int32_t rate = 44100);

// A context initialised as the encoder does it (6 in, 2 out, core delay 1201, variant 0).
mp3::SurroundContext* new_context(int32_t rate = 44100);

}  // namespace surround_test
