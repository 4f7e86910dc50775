// A reader of the six-channel side-information packet, written for the tests from the stream
// layout alone: header, CRC-12, payload start, level section and coherence section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace surround_test {

struct BitReader {
  const std::vector<uint8_t>* bytes;
  int64_t position = 0;  // bits
  bool overrun = false;
  uint32_t get(int32_t n);
  int64_t remaining() const { return int64_t(bytes->size()) * 8 - position; }
};

struct ParsedSlot {
  int32_t active[6];
  std::vector<std::vector<int32_t>> coarse;  // per level box
  std::vector<std::vector<int32_t>> fine;    // per level box; empty unless the slot was refined
  int32_t fine_flag = -1;                    // -1 when the slot carried no flag
  std::vector<int32_t> coherence;
};

struct ParsedPayload {
  std::vector<ParsedSlot> slots;
  int32_t level_independent = -1, coherence_independent = -1;
  int64_t bits_used = 0;
};

struct ParseOptions {
  int32_t bands = 20;
  int32_t slots = 2;
  // Values of the last slot of the previous packet (used only without independent packets).
  std::vector<std::vector<int32_t>> level_memory;
  std::vector<int32_t> coherence_memory;
};

// Reads the payload sections after the 12-bit start; `error` says what was wrong.
bool parse_sections(BitReader& r, const ParseOptions& options, ParsedPayload* out, std::string* error);

// Whole packet: sync word, length, CRC-12 of the payload, the 12-bit start, both sections and
// zero padding up to the end.
bool parse_packet(const std::vector<uint8_t>& packet, const ParseOptions& options, ParsedPayload* out,
                  std::string* error);

// The standard CRC-12 (polynomial 0x80F, start 0xFFF), bit by bit.
uint32_t crc12_bitwise(const uint8_t* bytes, size_t n);

}  // namespace surround_test
