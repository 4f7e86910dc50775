#pragma once
// A small reader of 16-bit PCM WAV files (RIFF, "fmt " format 1, "data"), enough for mp3enc. The
// header is read when the file is opened; the samples are read a block at a time, so that memory
// does not grow with the file's length.
#include <cstdint>
#include <fstream>
#include <string>

namespace mp3enc {

class WavReader {
 public:
  // Opens `path` and reads its chunks up to the start of the samples; on failure returns false
  // and says why in `error`.
  bool open(const std::string& path, std::string& error);

  int32_t sample_rate() const { return sample_rate_; }
  int32_t channels() const { return channels_; }

  // Reads up to `count` samples (interleaved, `count` a multiple of the channel count) into `out`
  // and returns how many it read: fewer only at the end of the samples. On a read error returns
  // false and says why in `error`.
  bool read(int16_t* out, std::size_t count, std::size_t& got, std::string& error);

 private:
  std::ifstream in_;
  std::string path_;
  int32_t sample_rate_ = 0;
  int32_t channels_ = 0;
  uint64_t samples_left_ = 0;
};

}  // namespace mp3enc
