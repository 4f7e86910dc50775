// The bit writer of the six-channel side information: bits collected most significant first
// into a fixed 1024-byte buffer, optionally written out to a stream at each finish.
#pragma once

#include <cstdint>
#include <ostream>

namespace mp3 {

inline constexpr int32_t kBitWriterBytes = 1024;

struct BitWriter {
  std::ostream* sink;      // optional; none in the encoder
  uint32_t current_byte;   // bits collected so far
  uint32_t bit_mask;       // position of the next bit, 128 down to 1
  int64_t total_bits;      // every bit ever written
  int64_t pending_bits;    // bits written since the last finish
  uint8_t buffer[kBitWriterBytes];
  int32_t write_position;  // next byte of the buffer
  // Set when a byte found the buffer full; the byte is dropped instead of written past the end,
  // and the next finish reports the failure. Cleared by that finish.
  int32_t overflow;
};

void bitwriter_init(BitWriter* writer, std::ostream* sink);

// Writes the n low bits of value (n from 0 to 32), most significant first.
void bitwriter_put(BitWriter* writer, uint32_t value, int32_t n);

// Zero bits until the pending bit count is a multiple of 8.
void bitwriter_pad(BitWriter* writer);

// Pads, hands the pending bytes to the sink (when there is one), returns the write position to
// the start and clears the pending count. Returns the pending bit count, or -1 when the buffer
// overflowed since the last finish or the sink failed.
int64_t bitwriter_finish(BitWriter* writer);

// Copies the first n bytes of the buffer (n at most the buffer's size).
void bitwriter_copy_out(const BitWriter* writer, uint8_t* destination, int32_t n);

}  // namespace mp3
