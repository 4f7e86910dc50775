/*
 * Reads a WAV file front to back through one input stream. open() walks the chunks, takes the
 * format, and stops just past the data chunk's header, so the stream then stands on the first
 * sample. read() continues from that position, and therefore needs an open() that succeeded. What
 * open() leaves behind, the channel count, the samples left and the streamed flag, decides how
 * read() ends. take() does the actual reading for both, directly or through skip().
 */
#include "bench/mp3enc/wav_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mp3enc {
namespace {

uint32_t le32(const uint8_t* p) {
  // Built by shifts, so the host's byte order does not matter: 44 AC 00 00 (hex) gives 44100. Each
  // byte is widened to unsigned first, since a top byte of 0x80 or more shifted by 24 would not
  // fit an int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The data size a writer gives when it streams and cannot come back to fill it in.
constexpr uint32_t kStreamedSize = 0xFFFFFFFFu;

}  // namespace

bool WavReader::take(void* bytes, std::size_t count) {
  in_.read(static_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(in_.gcount()) == count;
}

bool WavReader::skip(uint64_t count) {
  char buffer[4096];
  while (count > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, sizeof buffer));
    if (!take(buffer, n)) return false;
    count -= n;
  }
  return true;
}

bool WavReader::open(const std::string& path, std::string& error) {
  path_ = path;
  // A regular file's size is known; a pipe's is not, and nothing in it can be checked against it.
  struct stat status {};
  const bool sized = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  // With an unknown size the maximum stands in, so the size tests below pass and the chunk loop
  // ends only at a return or a short read.
  const uint64_t file_size = sized ? static_cast<uint64_t>(status.st_size) : UINT64_MAX;
  in_.open(path, std::ios::binary);
  if (!in_) {
    error = "cannot open " + path;
    return false;
  }
  uint8_t riff[12] = {};
  if (file_size < 12 || !take(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = path + " is not a RIFF WAVE file";
    return false;
  }
  bool have_format = false;
  uint64_t at = 12;
  while (at + 8 <= file_size) {
    uint8_t chunk[8];
    if (!take(chunk, 8)) break;
    const uint64_t size = le32(chunk + 4);
    const uint64_t body = at + 8;
    const bool streamed_data = std::memcmp(chunk, "data", 4) == 0 && size == kStreamedSize;
    // The loop condition guarantees body <= file_size, so the subtraction cannot wrap.
    if (sized && !streamed_data && size > file_size - body) {
      error = path + ": a chunk runs past the end of the file";
      return false;
    }
    uint64_t read_of_body = 0;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = path + ": the format chunk is too short";
        return false;
      }
      uint8_t f[16];
      if (!take(f, 16)) break;
      read_of_body = 16;
      const uint16_t format = le16(f);
      channels_ = le16(f + 2);
      sample_rate_ = static_cast<int32_t>(le32(f + 4));
      const uint16_t bits = le16(f + 14);
      if (format != 1 || bits != 16) {
        error = path + ": only 16-bit PCM is supported (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits)";
        return false;
      }
      if (channels_ != 1 && channels_ != 2 && channels_ != 6) {
        error = path + ": only mono, stereo and six channels are supported (" + std::to_string(channels_) +
                " channels)";
        return false;
      }
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) {
        error = path + ": the data chunk comes before the format chunk";
        return false;
      }
      const uint64_t frame = 2u * static_cast<uint64_t>(channels_);
      to_end_ = streamed_data;
      // Stereo with size 10: frame is 4, so two whole frames, 8 bytes, 4 samples. The channel
      // check above keeps frame from being zero.
      samples_left_ = size / frame * frame / 2;  // whole frames only
      return true;
    }
    // Chunks are padded to an even length, so a body of 5 bytes takes 6. A format chunk of 18 has
    // 16 bytes read already and 2 left to pass over.
    if (!skip(size - read_of_body + (size & 1))) break;
    at = body + size + (size & 1);
  }
  if (in_.bad()) {
    error = "cannot read " + path;
    return false;
  }
  error = path + (have_format ? ": no data chunk" : ": no format chunk");
  return false;
}

bool WavReader::read(int16_t* out, std::size_t count, std::size_t& got, std::string& error) {
  got = 0;
  // Once samples_left_ is 0, n is 0 and the call succeeds with got at 0, which is how a caller
  // sees the end.
  const std::size_t n = to_end_ ? count : static_cast<std::size_t>(std::min<uint64_t>(count, samples_left_));
  std::vector<uint8_t> bytes(2 * n);
  std::size_t samples = n;
  if (n > 0 && !take(bytes.data(), bytes.size())) {
    // Running short is an error when the chunk declared its size, but the normal end of a streamed
    // one.
    if (in_.bad() || !to_end_) {
      error = in_.bad() ? "cannot read the samples of " + path_
                        : "cannot read the samples of " + path_ + ": the input ends before its data chunk does";
      return false;
    }
    // The end of a streamed data chunk: whole frames only.
    const std::size_t frame = static_cast<std::size_t>(channels_);
    // Ten bytes of stereo are 5 samples, cut to 4. On a later call the stream has already failed,
    // gcount() is 0 and so is the result.
    samples = static_cast<std::size_t>(in_.gcount()) / 2 / frame * frame;
  }
  for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(le16(bytes.data() + 2 * i));
  if (!to_end_) samples_left_ -= samples;
  got = samples;
  return true;
}

}  // namespace mp3enc
