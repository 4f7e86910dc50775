// mp3enc IN.wav OUT.mp3 [--bit-rate N]: encodes a 16-bit PCM WAV file through MP3::Encoder, the way
// the exporter does, and writes the frames as they come.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/mp3enc/wav_reader.h"
#include "mp3/front/mp3_encoder.h"
#include "platform/files/replacing_file.h"
#include "platform/files/transient_files.h"

namespace {

class FileOutput : public MP3::IOutput {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  int Write(const void* data, uint32_t* size) override {
    return std::fwrite(data, 1, *size, file_) == *size ? 0 : 2;
  }

 private:
  std::FILE* file_;
};

int usage() {
  std::fprintf(stderr, "usage: mp3enc IN.wav OUT.mp3 [--bit-rate N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return usage();
  int bit_rate = 128000;
  if (argc == 5) {
    if (std::strcmp(argv[3], "--bit-rate") != 0) return usage();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(argv[4], &end, 10);
    if (errno != 0 || end == argv[4] || *end != '\0' || value <= 0 || value > 320000) {
      std::fprintf(stderr, "mp3enc: bad bit rate '%s'\n", argv[4]);
      return 2;
    }
    bit_rate = static_cast<int>(value);
  }
  // Stopped, it leaves no part of its file; a write refused (a pipe nobody reads, the file size
  // limit) is told as a failed write.
  files::EndAtOnceOnSignals(std::string("mp3enc: stopped: ") + argv[2] + " was not written\n");
  mp3enc::WavReader wav;
  std::string error;
  if (!wav.open(argv[1], error)) {
    std::fprintf(stderr, "mp3enc: %s\n", error.c_str());
    return 1;
  }
  try {
    const int rate = wav.sample_rate();
    const int channels = wav.channels();
    const int mode = 0;
    const short bytes = 2, format = 2;
    MP3::Encoder encoder(rate, bit_rate, channels, mode, bytes, format);
    // Written beside the file it replaces and put in place only when whole; a device such as
    // /dev/null is written in place.
    files::Replacement replacement;
    std::FILE* out = nullptr;
    int file_error = files::BeginReplacement(argv[2], &replacement);
    if (file_error == 0) {
      out = std::fopen(replacement.Written().c_str(), "wb");
      if (out == nullptr) file_error = errno;
    }
    if (out == nullptr) {
      files::DiscardReplacement(replacement);
      std::fprintf(stderr, "mp3enc: cannot create %s: %s\n", argv[2], files::ReasonText(file_error).c_str());
      return 1;
    }
    FileOutput sink(out);
    // Chunks of about a tenth of a second, as the exporter renders them,
    // read as they are encoded, so memory stays the same whatever the file's length.
    const std::size_t chunk = static_cast<std::size_t>(rate / 10 > 0 ? rate / 10 : 1) * channels;
    std::vector<int16_t> block(chunk);
    int result = 0;
    bool read_failed = false;
    for (std::size_t n = 0; result == 0;) {
      if (!wav.read(block.data(), chunk, n, error)) {
        std::fprintf(stderr, "mp3enc: %s\n", error.c_str());
        read_failed = true;
        break;
      }
      if (n == 0) break;
      const auto size = static_cast<uint32_t>(n * 2);
      result = encoder.Encode(block.data(), &size, &sink);
    }
    const uint32_t zero = 0;
    if (result == 0 && !read_failed) result = encoder.Encode(nullptr, &zero, &sink);
    // A failed write shows in the stream's error flag or at the close (buffered bytes).
    const int write_error = std::ferror(out) ? errno : 0;
    const bool closed = std::fclose(out) == 0;
    const int close_error = closed ? 0 : errno;
    if (!read_failed && result == 0 && closed && write_error == 0) file_error = files::CommitReplacement(replacement);
    if (read_failed || result != 0 || !closed || write_error != 0 || file_error != 0) {
      // Only the file made here goes; whatever stood at the name stays as it was.
      files::DiscardReplacement(replacement);
      const int reason = write_error ? write_error : close_error ? close_error : file_error;
      if (reason != 0)
        std::fprintf(stderr, "mp3enc: cannot write %s: %s\n", argv[2], files::ReasonText(reason).c_str());
      else if (!read_failed)
        std::fprintf(stderr, "mp3enc: encoding failed (code %d); %s was not written\n", result, argv[2]);
      return 1;
    }
    std::printf("%s: %d Hz, %d channel(s), %d bit/s -> %d Hz\n", argv[2], rate, channels, bit_rate,
                encoder.OutputSampleRate());
  } catch (const MP3::EncoderError&) {
    std::fprintf(stderr, "mp3enc: the encoder cannot serve %d Hz, %d channel(s) at %d bit/s\n", wav.sample_rate(),
                 wav.channels(), bit_rate);
    return 1;
  }
  return 0;
}
