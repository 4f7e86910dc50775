#pragma once
// What the exporter sees of the MP3 encoder: the table of accepted bit rates per channel count and
// sample rate, the encoder object for one audio pass, and the sink its frames go to.
#include <cstdint>
#include <exception>
#include <map>
#include <utility>

namespace mp3 {
struct EncoderState;
struct StreamInfo;
}  // namespace mp3

namespace MP3 {

// The one error type MP3::Encoder throws (always the value 1); callers catch this exact type.
using EncoderError = int32_t;

using BitRateRange = std::pair<int32_t, int32_t>;

// Turns a standard exception into the host's error code (the host's translate-and-report call).
// The exporter installs the host's; without one, such an exception gives 1.
using ExceptionReporter = int32_t (*)(const std::exception& error);
void SetExceptionReporter(ExceptionReporter reporter);

class SettingsTable {
 public:
  SettingsTable();
  // Clears found; when (channels, sample rate) has a row, stores its range and sets found.
  // 0, or an error code when an exception was caught.
  int Lookup(const int& sample_rate, const int& channels, BitRateRange& range, bool& found) const;
  const std::map<int32_t, std::map<int32_t, BitRateRange>>& Rows() const { return rows_; }

 private:
  std::map<int32_t, std::map<int32_t, BitRateRange>> rows_;
};

// The sink: one operation; 0 means the bytes were taken.
class IOutput {
 public:
  virtual int Write(const void* data, uint32_t* size) = 0;

 protected:
  ~IOutput() = default;
};

class Encoder {
 public:
  // Throws EncoderError(1) when the library cannot open or start, or the sample size is not served.
  Encoder(const int& input_rate, const int& bit_rate, const int& channels, const int& rate_mode,
          const short& bytes_per_sample, const short& format);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // The coded stream's sample rate (may differ from the input rate).
  int OutputSampleRate() const;
  // Encodes byte_count bytes of samples; no data (and a count of 0) flushes. 0, 1 for a library
  // error or a count that is not whole samples, or the sink's first error.
  int Encode(const void* data, const uint32_t* byte_count, IOutput* output);

 private:
  void Release();

  mp3::EncoderState* state_ = nullptr;
  uint32_t requested_ = 0;
  float* floats_ = nullptr;
  uint32_t float_capacity_ = 0;
  uint32_t pending_ = 0;
  uint32_t input_kind_ = 0;
  uint8_t output_[8192] = {};
  mp3::StreamInfo* stream_ = nullptr;
};

}  // namespace MP3
