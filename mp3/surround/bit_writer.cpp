/*
 * Collects bits into bytes, most significant first, and stores full bytes in a fixed buffer until
 * a finish closes the run. A finish pads to a whole byte, so the partial byte and the pending
 * count start the next run aligned, which the padding arithmetic relies on. Stored bytes survive a
 * finish and can be copied out until later writes replace them.
 */
#include "mp3/surround/bit_writer.h"

#include <algorithm>
#include <cstring>

namespace mp3 {

void bitwriter_init(BitWriter* writer, std::ostream* sink) {
  std::memset(writer, 0, sizeof(*writer));
  writer->sink = sink;
  writer->bit_mask = 128;
}

void bitwriter_put(BitWriter* writer, uint32_t value, int32_t n) {
  if (n <= 0) return;
  n = std::min(n, 32);
  for (int32_t i = n - 1; i >= 0; --i) {
    if ((value >> i) & 1u) writer->current_byte |= writer->bit_mask;
    writer->bit_mask >>= 1;
    if (writer->bit_mask == 0) {
      if (writer->write_position < kBitWriterBytes) {
        writer->buffer[writer->write_position++] = static_cast<uint8_t>(writer->current_byte);
      } else {
        // The counters below still advance for a dropped byte, so padding stays aligned.
        writer->overflow = 1;
      }
      writer->current_byte = 0;
      writer->bit_mask = 128;
    }
  }
  writer->total_bits += n;
  writer->pending_bits += n;
}

void bitwriter_pad(BitWriter* writer) {
  // With 13 bits pending this is 8 - 5 = 3; the outer modulo turns 8 into 0 when already aligned.
  const int32_t rest = static_cast<int32_t>((8 - writer->pending_bits % 8) % 8);
  bitwriter_put(writer, 0, rest);
}

int64_t bitwriter_finish(BitWriter* writer) {
  bitwriter_pad(writer);
  const int64_t pending = writer->pending_bits;
  bool failed = writer->overflow != 0;
  if (writer->sink != nullptr && !failed) {
    const int64_t bytes = pending / 8;
    if (bytes > kBitWriterBytes) {
      failed = true;
    } else {
      writer->sink->write(reinterpret_cast<const char*>(writer->buffer), static_cast<std::streamsize>(bytes));
      failed = !writer->sink->good();
    }
  }
  // The partial byte and its mask need no reset: the padding has just flushed them.
  writer->write_position = 0;
  writer->pending_bits = 0;
  writer->overflow = 0;
  return failed ? -1 : pending;
}

void bitwriter_copy_out(const BitWriter* writer, uint8_t* destination, int32_t n) {
  n = std::clamp(n, 0, kBitWriterBytes);
  std::memcpy(destination, writer->buffer, static_cast<std::size_t>(n));
}

}  // namespace mp3
