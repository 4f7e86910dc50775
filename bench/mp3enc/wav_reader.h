#pragma once
// A small reader of 16-bit PCM WAV files (RIFF, "fmt " format 1, "data"), enough for mp3enc. The
// header is read when the file is opened; the samples are read a block at a time, so that memory
// does not grow with the file's length. The input is read from start to end without seeking, so
// it may be a pipe (/dev/stdin). A writer that streams into a pipe cannot know the length of its
// samples and puts 0xFFFFFFFF in the data chunk's size, which here means "up to the end of the
// input" (also in a file saved from such a stream). Only a regular file's other chunks are checked
// against its size.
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
  // Reads exactly `count` bytes; false at the end of the input or on an error.
  bool take(void* bytes, std::size_t count);
  // Passes over `count` bytes of the input.
  bool skip(uint64_t count);

  std::ifstream in_;
  std::string path_;
  int32_t sample_rate_ = 0;
  int32_t channels_ = 0;
  uint64_t samples_left_ = 0;
  bool to_end_ = false;  // the samples run to the end of the input (a streamed data chunk)
};

}  // namespace mp3enc
