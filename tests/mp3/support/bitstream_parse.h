// An independent reader of Layer III frame headers and side information, written from the
// standard's layout, for checking what the formatter wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitstream_test {

struct ParsedChannel {
  int32_t part2_3_length, big_values, global_gain, scalefac_compress, block_type;
  int32_t table_select[3], region0_count, region1_count, preflag, scalefac_scale, count1_table;
};

struct ParsedFrame {
  int32_t offset, length;  // bytes
  int32_t version_index, protection, bitrate_index, frequency_index, padding, mode, mode_extension;
  int32_t crc;  // stored CRC, or -1
  int32_t main_data_begin;
  int32_t channels, granules;
  ParsedChannel gr[2][2];
};

// Splits a stream into frames back to back; `error` says why it stopped early (empty when the
// frames cover the stream exactly).
std::vector<ParsedFrame> parse_frames(const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace bitstream_test
