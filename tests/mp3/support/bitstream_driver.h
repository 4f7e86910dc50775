// A small test driver for the back end: hand-made quantised granules go through region coding,
// table choice, scalefactor compression, the scheduler and the formatter, and come out as a
// complete stream. It keeps each frame within the reservoir and slot by dropping the highest
// lines, as the rate loop would by raising the step size.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mp3/core/bitrate_scheduler.h"
#include "mp3/core/frame_formatter.h"
#include "mp3/core/region_coder.h"

namespace bitstream_test {

struct StreamConfig {
  int32_t sample_rate = 44100;
  int32_t bit_rate = 128000;
  int32_t header_mode = 3;     // 0 stereo, 1 joint, 2 dual, 3 single channel
  int32_t mode_extension = 0;  // joint stereo: 2 = mid/side
  int32_t crc = 0;
  int32_t padding_mode = 1;
};

// One channel of a granule: values in bitstream order (short blocks: band-major, window-minor)
// and scalefactors in bitstream order.
struct ChannelInput {
  int32_t block_type = 0;
  int32_t values[576] = {};
  int32_t scalefactor[39] = {};
  int32_t global_gain = 30;  // stored value (bitstream value less 150)
  int32_t scalefac_scale = 0;
  int32_t subblock_gain[3] = {0, 0, 0};
  int32_t intensity_scale = 0;
  // Long blocks only: code every non-zero pair in region 0 with this table (it must carry them
  // and they must lie below band 16), instead of the table choice.
  int32_t force_table = -1;
};

struct GranuleInput {
  ChannelInput ch[2];
};

class StreamWriter {
 public:
  explicit StreamWriter(const StreamConfig& config);
  ~StreamWriter();
  // Adds a granule; formats a frame once it has all its granules. False on an error (see error()).
  bool add(GranuleInput granule);
  bool finish();  // flushes the queued frames
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::string& error() const { return error_; }
  int32_t granules_per_frame() const { return granules_; }
  int32_t channels() const { return channels_; }
  int32_t version() const { return version_; }
  std::vector<int32_t> emitted_sizes;  // from the formatter's emitted lists
  int32_t trimmed_lines = 0;           // lines dropped to fit the budget
  mp3::FrameFormatter* formatter() { return formatter_; }

  // Fills one channel of a record from its input; exposed for unit tests.
  void fill_channel(mp3::QuantRecord& q, int32_t ch, const ChannelInput& input);

 private:
  bool format_frame();
  StreamConfig config_;
  int32_t version_ = 0, granules_ = 1, channels_ = 1;
  mp3::FrameSizeTable* sizes_ = nullptr;
  mp3::FrameFormatter* formatter_ = nullptr;
  mp3::CountWork* work_ = nullptr;
  std::vector<GranuleInput> pending_;
  std::unique_ptr<mp3::QuantRecord[]> records_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> out_;
  std::string error_;
  int32_t channel_bits_[2] = {0, 0};
};

// Interleaved band starts (40 entries for short blocks, 23 for long) of a rate and block type.
std::vector<int32_t> band_starts(int32_t sample_rate, int32_t block_type);

// Random spectrum of moderate size, falling off toward the top, with random scalefactors that
// fit every scalefactor class.
void random_channel(std::mt19937& rng, ChannelInput& input, int32_t block_type, int32_t max_value);

// Block types of a stream with short blocks: long, start, short, short, stop, long, ...
int32_t block_sequence(int32_t granule);

}  // namespace bitstream_test
