#pragma once
// What the tests of the mp3enc command share: a WAV file to feed it and a shell command's output.
#include <cstdint>
#include <string>
#include <vector>

namespace mp3::test {

// Interleaved samples, `channels` to a frame, at `rate` frames per second.
void write_wav16(const std::string& path, int32_t rate, int32_t channels, const std::vector<int16_t>& pcm);
// What a shell command line writes to its standard output.
std::string command_output(const std::string& command);

}  // namespace mp3::test
