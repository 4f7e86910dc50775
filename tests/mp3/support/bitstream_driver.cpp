/*
 * Turns hand-made granules into a complete stream. add() collects granules until a frame is full;
 * format_frame() then asks the scheduler for the frame's size, has fill_channel() code each
 * channel, and trims the input until the bits fit. The formatter's output gathers in bytes_, and
 * finish() must run after the last add() to fetch the frames still queued. An error kept in error_
 * makes later add() and finish() calls return false. The free functions supply band edges and
 * random content.
 */
#include "bitstream_driver.h"

#include <algorithm>
#include <cstring>

#include "mp3/core/huffman_coder.h"
#include "mp3/core/scalefactor_bands.h"
#include "mp3/core/scalefactor_compress.h"
#include "mp3/core/tables/layer3_lookup.h"

namespace bitstream_test {

std::vector<int32_t> band_starts(int32_t sample_rate, int32_t block_type) {
  int32_t starts[23] = {};
  int32_t count = 0;
  mp3::sfb_table_lookup(sample_rate, block_type, starts, &count);
  if (block_type != 2) return std::vector<int32_t>(starts, starts + 23);
  std::vector<int32_t> out;
  // Each short band holds its three windows one after another, so its edges scale by three: a band
  // from 4 to 8 yields starts 12, 16 and 20.
  for (int b = 0; b < 13; ++b)
    for (int w = 0; w < 3; ++w) out.push_back(3 * starts[b] + w * (starts[b + 1] - starts[b]));
  out.push_back(576);
  return out;
}

int32_t block_sequence(int32_t granule) {
  static const int32_t kCycle[6] = {0, 1, 2, 2, 3, 0};
  return kCycle[granule % 6];
}

void random_channel(std::mt19937& rng, ChannelInput& input, int32_t block_type, int32_t max_value) {
  input.block_type = block_type;
  // Non-zero lines end below top, which lies between 64 and 543.
  const int32_t top = 64 + int32_t(rng() % 480);
  for (int i = 0; i < 576; ++i) {
    int32_t v = 0;
    if (i < top) {
      const int32_t limit = std::max<int32_t>(1, max_value * (top - i) / top);
      const uint32_t pick = rng() % 8;
      // Three picks in eight give 0, three give 0 or 1, and two use the whole range up to the
      // limit.
      v = pick < 3 ? 0 : (pick < 6 ? int32_t(rng() % 2) : int32_t(rng() % (limit + 1)));
      if (rng() % 2) v = -v;
    }
    input.values[i] = v;
  }
  for (int i = 0; i < 39; ++i) input.scalefactor[i] = int32_t(rng() % 4);  // fits (2,2,..) at least
  // Long blocks carry 21 scalefactors and short blocks 36, so the entries beyond stay zero.
  for (int i = 21; i < 39 && block_type != 2; ++i) input.scalefactor[i] = 0;
  for (int i = 36; i < 39; ++i) input.scalefactor[i] = 0;
  input.global_gain = 20 + int32_t(rng() % 20);
  input.scalefac_scale = int32_t(rng() % 2);
  for (int w = 0; w < 3; ++w) input.subblock_gain[w] = block_type == 2 ? int32_t(rng() % 3) : 0;
}

StreamWriter::StreamWriter(const StreamConfig& config) : config_(config), out_(1 << 16) {
  version_ = mp3::tables::version_index(config.sample_rate);
  granules_ = version_ == 0 ? 2 : 1;
  channels_ = config.header_mode == 3 ? 1 : 2;
  records_.reset(new mp3::QuantRecord[2]());
  if (mp3::frame_size_table_create(&sizes_) != 0 ||
      mp3::frame_size_table_init(sizes_, config.bit_rate, config.sample_rate, config.padding_mode) != 0) {
    error_ = "frame size table";
  }
  mp3::FormatterSettings fs{config.header_mode, config.bit_rate, config.sample_rate, config.crc, 0, 0, 0, 0};
  if (mp3::formatter_create(&formatter_) != 0 || mp3::formatter_init(formatter_, fs) != 0) error_ = "formatter";
  if (mp3::count_work_create(&work_) != 0) error_ = "count work";
}

StreamWriter::~StreamWriter() {
  mp3::frame_size_table_destroy(sizes_);
  mp3::formatter_destroy(formatter_);
  mp3::work_buffer_free(work_);
}

void StreamWriter::fill_channel(mp3::QuantRecord& q, int32_t ch, const ChannelInput& input) {
  const int32_t block = input.block_type;
  const std::vector<int32_t> starts = band_starts(config_.sample_rate, block);
  const int32_t bands = block == 2 ? 39 : 22;
  std::memcpy(q.values[ch], input.values, sizeof(input.values));
  // Clears the four entries past the last line, so nothing from an earlier use of the record
  // remains there.
  std::memset(q.values[ch] + 576, 0, 4 * sizeof(int32_t));
  for (int b = 0; b < bands; ++b) {
    int32_t m = 0;
    for (int i = starts[b]; i < starts[b + 1]; ++i) m = std::max(m, std::abs(input.values[i]));
    q.band_max[ch][b] = m;
  }
  mp3::count_granule_bits(work_, q.values[ch], q.band_max[ch], block, bands, starts.data(), &q.region[ch]);
  if (input.force_table >= 0) {
    int32_t pairs = 0;
    for (int i = 0; i < 576; ++i)
      if (input.values[i] != 0) pairs = i / 2 + 1;
    mp3::RegionInfo& r = q.region[ch];
    r = mp3::RegionInfo{};
    r.zero_lines = 576 - 2 * pairs;
    r.big_values = pairs;
    r.region_count = 3;
    // The field holds the band count less one, so region 0 spans 16 bands; the 8 of region 1 reach
    // past the last of the 22 bands.
    r.region0_count = 15;
    r.region1_count = 7;
    r.table_select[0] = input.force_table;
    r.region_pairs[0] = pairs;
    for (int i = 0; i < pairs; ++i)
      r.region_bits[0] += mp3::huff_pair_bits(input.force_table, std::abs(input.values[2 * i]), std::abs(input.values[2 * i + 1]));
    r.big_value_bits = r.total_bits = r.region_bits[0];
  }
  std::memcpy(q.scalefactor[ch], input.scalefactor, sizeof(input.scalefactor));
  q.block_type[ch] = block;
  q.global_gain[ch] = input.global_gain;
  q.scalefac_scale[ch] = input.scalefac_scale;
  q.preflag[ch] = 0;
  q.intensity_scale[ch] = input.intensity_scale;
  for (int w = 0; w < 3; ++w) q.subblock_gain[ch][w] = input.subblock_gain[w];
  // The scalefactors must already be copied, because the compressors take them from the record and
  // fill the counts and lengths that part2_bits needs below.
  if (version_ == 0) {
    q.scalefac_compress[ch] = mp3::scalefac_compress_mpeg1(block, q.scalefactor[ch], q.sfb_count[ch], q.sfb_length[ch]);
  } else {
    const int32_t limits[3] = {bands, bands, bands};
    q.scalefac_compress[ch] = mp3::scalefac_compress_mpeg2(0, block, q.scalefactor[ch], 0, q.sfb_count[ch],
                                                           q.sfb_length[ch], limits, bands);
  }
  q.part2_3_length[ch] = mp3::part2_bits(q.sfb_count[ch], q.sfb_length[ch]) + q.region[ch].total_bits;
}

bool StreamWriter::add(GranuleInput granule) {
  if (!error_.empty()) return false;
  pending_.push_back(granule);
  if (int32_t(pending_.size()) < granules_) return true;
  return format_frame();
}

bool StreamWriter::format_frame() {
  // Moves the scheduler on by one frame, so it runs once per frame and before index and padding
  // are read.
  mp3::bitrate_scheduler_next(&sizes_->scheduler);
  const int32_t index = mp3::scheduler_index(&sizes_->scheduler);
  const int32_t padding = mp3::scheduler_padding(&sizes_->scheduler);
  const int32_t frame_bits = mp3::frame_bits_for_index(version_, config_.sample_rate, index) + 8 * padding;
  // Main data may use the reservoir plus this frame less its side information, with 8 bits kept
  // spare.
  const int32_t budget = 8 * formatter_->reservoir_bytes + frame_bits - mp3::side_info_bits(formatter_) - 8;
  mp3::QuantRecord* list[2] = {&records_[0], &records_[1]};
  // Drop the top lines of the largest channel until the frame fits, as a rate loop would.
  for (;;) {
    int32_t total = 0;
    int32_t worst_g = 0, worst_c = 0, worst = -1;
    bool too_long = false;
    for (int g = 0; g < granules_; ++g) {
      for (int c = 0; c < channels_; ++c) {
        fill_channel(records_[g], c, pending_[g].ch[c]);
        const int32_t p23 = records_[g].part2_3_length[c];
        total += p23;
        // part2_3_length is a 12-bit field, hence 4095. If any channel exceeds it, the largest
        // does too, so trimming the largest serves both limits.
        too_long = too_long || p23 > 4095;
        if (p23 > worst) {
          worst = p23;
          worst_g = g;
          worst_c = c;
        }
      }
    }
    if (total <= budget && !too_long) break;
    int32_t* v = pending_[worst_g].ch[worst_c].values;
    int top = 575;
    while (top > 0 && v[top] == 0) --top;
    for (int i = std::max(0, top - 15); i <= top; ++i) v[i] = 0;
    trimmed_lines += 16;
  }
  int32_t emitted = 0;
  int32_t pending_anc = 0;
  const int32_t bits = mp3::frame_format(formatter_, list, index, padding, config_.mode_extension, out_.data(),
                                         out_.size(), &emitted, 0, nullptr, &pending_anc, channel_bits_, nullptr,
                                         nullptr, 0);
  pending_.clear();
  if (bits < 0) {
    error_ = "frame_format refused a frame";
    return false;
  }
  int32_t n = 0;
  // The size list is cleared after copying, so the next call does not repeat these entries.
  const int32_t* sizes = mp3::formatter_emitted(formatter_, &n);
  emitted_sizes.insert(emitted_sizes.end(), sizes, sizes + n);
  mp3::formatter_clear_emitted(formatter_);
  bytes_.insert(bytes_.end(), out_.begin(), out_.begin() + emitted);
  return true;
}

// Granules still waiting for a full frame are not written, so callers add a multiple of
// granules_per_frame() first.
bool StreamWriter::finish() {
  if (!error_.empty()) return false;
  int32_t emitted = 0;
  if (mp3::formatter_flush(formatter_, out_.data(), out_.size(), &emitted) != 0) {
    error_ = "flush";
    return false;
  }
  int32_t n = 0;
  const int32_t* sizes = mp3::formatter_emitted(formatter_, &n);
  emitted_sizes.insert(emitted_sizes.end(), sizes, sizes + n);
  mp3::formatter_clear_emitted(formatter_);
  bytes_.insert(bytes_.end(), out_.begin(), out_.begin() + emitted);
  return true;
}

}  // namespace bitstream_test
