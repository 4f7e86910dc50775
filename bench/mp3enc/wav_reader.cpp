#include "bench/mp3enc/wav_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mp3enc {
namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool WavReader::open(const std::string& path, std::string& error) {
  path_ = path;
  in_.open(path, std::ios::binary);
  if (!in_) {
    error = "cannot open " + path;
    return false;
  }
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  in_.seekg(0);
  const uint64_t file_size = end > 0 ? static_cast<uint64_t>(end) : 0;
  uint8_t riff[12] = {};
  if (file_size < 12 || !in_.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = path + " is not a RIFF WAVE file";
    return false;
  }
  bool have_format = false;
  uint64_t at = 12;
  while (at + 8 <= file_size) {
    uint8_t chunk[8];
    in_.seekg(static_cast<std::streamoff>(at));
    if (!in_.read(reinterpret_cast<char*>(chunk), 8)) break;
    const uint64_t size = le32(chunk + 4);
    const uint64_t body = at + 8;
    if (size > file_size - body) {
      error = path + ": a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = path + ": the format chunk is too short";
        return false;
      }
      uint8_t f[16];
      if (!in_.read(reinterpret_cast<char*>(f), 16)) break;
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
      samples_left_ = size / frame * frame / 2;  // whole frames only
      return true;
    }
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
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, samples_left_));
  std::vector<uint8_t> bytes(2 * n);
  if (n > 0 && !in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot read the samples of " + path_;
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(le16(bytes.data() + 2 * i));
  samples_left_ -= n;
  got = n;
  return true;
}

}  // namespace mp3enc
