/*
 * Wraps the encoder library in an object that takes raw PCM bytes and writes coded bytes to an
 * IOutput. The constructor opens and starts the library state; Encode converts input into floats_
 * in portions of the size the library requested and passes them on until the input is used up. A
 * call with null data flushes, and once that completes later calls encode nothing. SettingsTable
 * stands apart and answers which bit rates go with a sample rate and channel count.
 */
#include "mp3/front/mp3_encoder.h"

#include <cstring>
#include <new>

#include "mp3/front/aligned_memory.h"
#include "mp3/front/encoder_library.h"

namespace MP3 {
namespace {

ExceptionReporter g_reporter = nullptr;

// Passed to the library as the room in output_, so it must not exceed that buffer's size.
constexpr int32_t kOutputCapacity = 8192;
// A flush whose core never reports the end of its queue is given up after this many empty calls.
constexpr int32_t kMaxEmptyFlushCalls = 64;

struct Row {
  int32_t channels, rate, min, max;
};
// Serves lookups only: encoder_open decides from encoder_rate_table, so a change here does not
// alter what it accepts. Stereo at 44100 gives 96000 to 320000.
constexpr Row kRows[] = {
    {1, 8000, 8000, 15999},     {1, 11025, 16000, 23999},   {1, 12000, 16000, 23999},   {1, 16000, 24000, 31999},
    {1, 22050, 24000, 55999},   {1, 24000, 24000, 55999},   {1, 32000, 40000, 320000},  {1, 44100, 56000, 320000},
    {1, 48000, 56000, 320000},  {2, 8000, 16000, 29999},    {2, 11025, 16000, 39999},   {2, 12000, 16000, 39999},
    {2, 16000, 24000, 55999},   {2, 22050, 40000, 95999},   {2, 24000, 40000, 95999},   {2, 32000, 96000, 320000},
    {2, 44100, 96000, 320000},  {2, 48000, 112000, 320000}, {6, 44100, 128000, 320000}, {6, 48000, 128000, 320000},
};

// Kinds 0 to 2 are unsigned, 3 to 5 signed and 6 float. The index is not checked here, so Encode
// tests the kind first.
uint32_t sample_size(uint32_t kind) {
  static const uint32_t sizes[] = {1, 2, 4, 1, 2, 4, 4};
  return sizes[kind];
}

void convert(uint32_t kind, const uint8_t* in, float* out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: out[i] = static_cast<float>(in[i]) / 255.0f; break;
      // memcpy reads the wider kinds because a byte buffer need not be aligned for them.
      case 1: { uint16_t v; std::memcpy(&v, in + 2 * i, 2); out[i] = static_cast<float>(v) / 65535.0f; break; }
      case 2: { uint32_t v; std::memcpy(&v, in + 4 * i, 4); out[i] = static_cast<float>(static_cast<double>(v) * 0x1p-32); break; }
      case 3: out[i] = static_cast<float>(static_cast<int8_t>(in[i])) / 127.0f; break;
      case 4: { int16_t v; std::memcpy(&v, in + 2 * i, 2); out[i] = static_cast<float>(v) / 32767.0f; break; }
      case 5: { int32_t v; std::memcpy(&v, in + 4 * i, 4); out[i] = static_cast<float>(v) * 0x1p-31f; break; }
      default: std::memcpy(out + i, in + 4 * i, 4); break;
    }
  }
}

}  // namespace

void SetExceptionReporter(ExceptionReporter reporter) { g_reporter = reporter; }

SettingsTable::SettingsTable() {
  for (const Row& r : kRows) rows_[r.channels].emplace(r.rate, BitRateRange{r.min, r.max});
}

// Returns 0 whether or not a row exists; found tells the difference, and range is left as it was
// on a miss.
int SettingsTable::Lookup(const int& sample_rate, const int& channels, BitRateRange& range, bool& found) const {
  try {
    found = false;
    const auto c = rows_.find(channels);
    if (c == rows_.end()) return 0;
    const auto r = c->second.find(sample_rate);
    if (r == c->second.end()) return 0;
    range = r->second;
    found = true;
    return 0;
  } catch (const EncoderError& code) {
    return code;
  } catch (const std::exception& e) {
    return g_reporter != nullptr ? g_reporter(e) : 1;
  }
}

Encoder::Encoder(const int& input_rate, const int& bit_rate, const int& channels, const int& rate_mode,
                 const short& bytes_per_sample, const short& format) {
  if (format == 3) {
    input_kind_ = 6;
  } else {
    // Two-byte samples become kind 1 (unsigned) for format 1 and kind 4 (signed) for other formats
    // except 3.
    const uint32_t base = format == 1 ? 0 : 3;
    switch (bytes_per_sample) {
      case 1: input_kind_ = base; break;
      case 2: input_kind_ = base + 1; break;
      case 4: input_kind_ = base + 2; break;
      default: throw EncoderError{1};
    }
  }
  if (mp3::encoder_open(&state_, input_rate, bit_rate, channels, rate_mode) != 0) {
    state_ = nullptr;
    throw EncoderError{1};
  }
  if (mp3::encoder_start(state_, &requested_) != 0) {
    // The library has closed and freed its state: nothing of it may stay reachable from here.
    state_ = nullptr;
    throw EncoderError{1};
  }
  stream_ = new (std::nothrow) mp3::StreamInfo{};
  if (stream_ == nullptr) {
    // A constructor that throws does not run the destructor, so the open state has to be released
    // by hand.
    Release();
    throw EncoderError{1};
  }
  mp3::encoder_info(stream_, state_);
}

Encoder::~Encoder() { Release(); }

void Encoder::Release() {
  if (state_ != nullptr) mp3::encoder_close(state_);
  state_ = nullptr;
  delete stream_;
  stream_ = nullptr;
  mp3::mem_free(floats_, "", 0);
  floats_ = nullptr;
  float_capacity_ = 0;
}

int Encoder::OutputSampleRate() const {
  if (stream_ == nullptr) throw EncoderError{1};
  return stream_->output_rate;
}

int Encoder::Encode(const void* data, const uint32_t* byte_count, IOutput* output) {
  if (input_kind_ > 6 || state_ == nullptr) return 1;
  const uint32_t size = sample_size(input_kind_);
  const uint32_t total = byte_count != nullptr ? *byte_count : 0;
  if (data == nullptr && total != 0) return 1;
  // A partial sample cannot be encoded and must not be mistaken for the end of the input.
  if (total % size != 0) return 1;
  // After the flush the library takes no more samples.
  if (mp3::encoder_finished(state_)) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  int result = 0;
  uint32_t consumed = 0;
  uint32_t last = 0;
  int32_t empty_flush_calls = 0;
  for (;;) {
    // Refilling only at zero pending keeps samples the library has not yet taken from being
    // overwritten.
    if (pending_ == 0) {
      if (requested_ > float_capacity_) {
        mp3::mem_free(floats_, "", 0);
        // Set to 0 before the allocation, so that after a failure the next call tries again.
        float_capacity_ = 0;
        floats_ = static_cast<float*>(mp3::mem_alloc(sizeof(float) * requested_, "", 0));
        if (floats_ == nullptr) return 1;
        float_capacity_ = requested_;
      }
      // Non-null data of zero bytes ends here without a flush; it takes null data to reach the
      // library with nothing pending.
      if (data != nullptr && consumed == total) return result;
      uint32_t n = requested_;
      // The 64-bit product avoids wraparound. With 2304 requested, 2-byte samples and 1000 bytes
      // left, n becomes 500.
      if (consumed + static_cast<uint64_t>(n) * size > total) {
        n = (total - consumed) / size;
        requested_ = n;
      }
      if (n > 0) convert(input_kind_, bytes + consumed, floats_, n);
      consumed += n * size;
      pending_ = n;
      last = n;
    }
    int32_t produced = 0;
    if (mp3::encoder_encode(state_, floats_ + (last - pending_), &pending_, &requested_, kOutputCapacity, output_,
                            &produced) != 0) {
      return 1;
    }
    if (produced > 0) {
      empty_flush_calls = 0;
      // Keeps the first write error: the rest of the input is still encoded, but nothing more is
      // written.
      if (result == 0) {
        uint32_t count = static_cast<uint32_t>(produced);
        result = output != nullptr ? output->Write(output_, &count) : 1;
      }
      continue;
    }
    // Once the stream has ended nothing more is taken or produced.
    if (mp3::encoder_finished(state_)) return result;
    if (last == 0) {
      // The flush ends only when the core has handed over its last queued frame.
      if (data != nullptr) return result;
      // Output resets this count, so only consecutive empty calls add up; the 65th gives up.
      if (++empty_flush_calls > kMaxEmptyFlushCalls) return 1;
    }
  }
}

}  // namespace MP3
