#pragma once
// A small reader of 16-bit PCM WAV files (RIFF, "fmt " format 1, "data"), enough for mp3enc.
#include <cstdint>
#include <string>
#include <vector>

namespace mp3enc {

struct WavFile {
  int32_t sample_rate = 0;
  int32_t channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Reads `path`; on failure returns false and says why in `error`.
bool read_wav(const std::string& path, WavFile& wav, std::string& error);

}  // namespace mp3enc
