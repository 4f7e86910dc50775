#include "bench/mp3enc/wav_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace mp3enc {
namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool read_wav(const std::string& path, WavFile& wav, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = path + " is not a RIFF WAVE file";
    return false;
  }
  bool have_format = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    const uint64_t size = le32(chunk + 4);
    const std::size_t body = at + 8;
    if (size > bytes.size() - body) {
      error = path + ": a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = path + ": the format chunk is too short";
        return false;
      }
      const uint8_t* f = bytes.data() + body;
      const uint16_t format = le16(f);
      wav.channels = le16(f + 2);
      wav.sample_rate = static_cast<int32_t>(le32(f + 4));
      const uint16_t bits = le16(f + 14);
      if (format != 1 || bits != 16) {
        error = path + ": only 16-bit PCM is supported (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits)";
        return false;
      }
      if (wav.channels != 1 && wav.channels != 2 && wav.channels != 6) {
        error = path + ": only mono, stereo and six channels are supported (" + std::to_string(wav.channels) +
                " channels)";
        return false;
      }
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) {
        error = path + ": the data chunk comes before the format chunk";
        return false;
      }
      const std::size_t frame = 2u * static_cast<std::size_t>(wav.channels);
      const std::size_t n = static_cast<std::size_t>(size) / frame * frame / 2;
      wav.samples.resize(n);
      for (std::size_t i = 0; i < n; ++i) wav.samples[i] = static_cast<int16_t>(le16(bytes.data() + body + 2 * i));
      return true;
    }
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  error = path + (have_format ? ": no data chunk" : ": no format chunk");
  return false;
}

}  // namespace mp3enc
