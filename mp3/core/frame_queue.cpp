/*
 * Joins side-ring and main-ring data into finished frames. frame_assemble queues the sizes of a
 * frame whose side information is already in the side ring, then emit_ready emits frames from the
 * oldest on while the main ring can fill their slots. Both rings are read strictly in order, so
 * entries must be queued in the order their bits were written.
 */
#include "mp3/core/frame_queue.h"

#include <cstring>

namespace mp3 {

void frame_queue_init(FrameQueue* queue, BitRing* side, BitRing* main) {
  std::memset(queue, 0, sizeof(*queue));
  queue->side = side;
  queue->main = main;
}

void frame_queue_clear_emitted(FrameQueue* queue) { queue->emitted_count = 0; }

int32_t frame_queue_waiting(const FrameQueue* queue) {
  // Adding the size keeps the difference positive after the write index has wrapped.
  return (queue->write_index - queue->read_index + kFrameQueueEntries) % kFrameQueueEntries;
}

// Feeds one byte, highest bit first. top_bit sets the register width, so the same loop serves
// 8-bit and 16-bit checks; bits shifted above it are not cleared, and callers keep only the low
// part.
void crc16_update(uint32_t polynomial, uint32_t top_bit, uint32_t& crc, uint8_t byte) {
  for (int32_t bit = 7; bit >= 0; --bit) {
    const bool feedback = ((crc & top_bit) != 0) != (((byte >> bit) & 1) != 0);
    crc <<= 1;
    if (feedback) {
      crc ^= polynomial;
    }
  }
}

namespace {

// Writes the frame at the read index; `main_bytes` of its slot come from the main ring, the
// rest are zeros. Returns the frame's length in bytes.
int32_t emit_frame(FrameQueue* queue, int32_t crc, int64_t main_bytes, uint8_t* out) {
  const FrameQueueEntry& entry = queue->entries[queue->read_index];
  const int32_t side_bytes = entry.side_bits / 8;
  const int32_t slot_bytes = entry.slot_bits / 8;
  bitring_read_bytes(queue->side, out, side_bytes);
  if (crc != 0) {
    // The protected bits: the last two header bytes and the side information after the CRC.
    uint32_t reg = 0xFFFF;
    crc16_update(0x8005, 0x8000, reg, out[2]);
    crc16_update(0x8005, 0x8000, reg, out[3]);
    // Starts at 6 to skip the CRC's own place in bytes 4 and 5.
    for (int32_t i = 6; i < side_bytes; ++i) {
      crc16_update(0x8005, 0x8000, reg, out[i]);
    }
    out[4] = static_cast<uint8_t>(reg >> 8);
    out[5] = static_cast<uint8_t>(reg);
  }
  // Falls short of the slot only in a flush; the rest of the slot is then zeroed.
  const int32_t from_ring = main_bytes < slot_bytes ? static_cast<int32_t>(main_bytes) : slot_bytes;
  bitring_read_bytes(queue->main, out + side_bytes, from_ring);
  std::memset(out + side_bytes + from_ring, 0, static_cast<std::size_t>(slot_bytes - from_ring));
  queue->read_index = (queue->read_index + 1) % kFrameQueueEntries;
  const int32_t length = side_bytes + slot_bytes;
  if (queue->emitted_count < kEmittedListSize) {
    queue->emitted_bytes[queue->emitted_count] = length;
  }
  // Counts on even when the list is full.
  ++queue->emitted_count;
  return length;
}

int32_t emit_ready(FrameQueue* queue, int32_t crc, uint8_t* output, std::size_t capacity, bool flush) {
  std::size_t written = 0;
  while (queue->read_index != queue->write_index) {
    const FrameQueueEntry& entry = queue->entries[queue->read_index];
    // Read anew each time, because emit_frame drains the ring.
    const int64_t fill = bitring_fill(queue->main);
    if (!flush && fill < entry.slot_bits) {
      break;
    }
    const std::size_t length = static_cast<std::size_t>(entry.side_bits / 8 + entry.slot_bits / 8);
    if (capacity - written < length) {
      break;  // stays queued: the next call with room emits it
    }
    written += static_cast<std::size_t>(emit_frame(queue, crc, fill / 8, output + written));
  }
  if (queue->side->overflow != 0 || queue->main->overflow != 0) {
    return kAssembleRingFault;
  }
  return static_cast<int32_t>(written);
}

}  // namespace

int32_t frame_assemble(FrameQueue* queue, int32_t crc, int32_t side_bits, int32_t slot_bits,
                       uint8_t* output, std::size_t capacity) {
  const int32_t next = (queue->write_index + 1) % kFrameQueueEntries;
  // One entry always stays free, since equal indices mean an empty queue.
  if (next == queue->read_index) {
    return kAssembleQueueFull;
  }
  queue->entries[queue->write_index] = FrameQueueEntry{side_bits, slot_bits};
  queue->write_index = next;
  return emit_ready(queue, crc, output, capacity, false);
}

int32_t frame_assemble_flush(FrameQueue* queue, int32_t crc, uint8_t* output, std::size_t capacity) {
  return emit_ready(queue, crc, output, capacity, true);
}

}  // namespace mp3
