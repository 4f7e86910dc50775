// Frames waiting for their main-data slot, their emission, and the CRC-16 of the header protection.
// A frame is emitted once the main-data ring holds its whole slot; the slot takes whatever comes
// next in the main-data stream (the end of this frame's main data and the start of later frames').
#pragma once

#include <cstddef>
#include <cstdint>

#include "mp3/core/bit_ring.h"

namespace mp3 {

inline constexpr int32_t kFrameQueueEntries = 64;
inline constexpr int32_t kEmittedListSize = 67;
inline constexpr int32_t kSideRingBits = 19456;  // 64 frames of header, CRC and side info
inline constexpr int32_t kMainRingBits = 16384;

// Result of frame_assemble when the frame could not be entered or emitted.
inline constexpr int32_t kAssembleQueueFull = -1;
inline constexpr int32_t kAssembleRingFault = -2;

struct FrameQueueEntry {
  int32_t side_bits;  // header, CRC and side information
  int32_t slot_bits;  // main-data slot
};

struct FrameQueue {
  FrameQueueEntry entries[kFrameQueueEntries];
  BitRing* side;
  BitRing* main;
  int32_t read_index;
  int32_t write_index;
  int32_t emitted_count;  // frames emitted since the list was last cleared
  int32_t emitted_bytes[kEmittedListSize];
};

void frame_queue_init(FrameQueue* queue, BitRing* side, BitRing* main);
void frame_queue_clear_emitted(FrameQueue* queue);
int32_t frame_queue_waiting(const FrameQueue* queue);

// Enters one frame and emits every frame whose slot is complete, back to back at `output`.
// Returns the bytes written, or a negative kAssemble* code: a full queue refuses the new frame
// (nothing is dropped), and frames that do not fit in `capacity` stay queued for the next call;
// kAssembleRingFault reports a ring that overran or was read past its data.
int32_t frame_assemble(FrameQueue* queue, int32_t crc, int32_t side_bits, int32_t slot_bits,
                       uint8_t* output, std::size_t capacity);

// Emits every queued frame; a frame whose slot is not complete gets what main data is left and
// zero bytes for the rest. Returns the bytes written or a negative kAssemble* code.
int32_t frame_assemble_flush(FrameQueue* queue, int32_t crc, uint8_t* output, std::size_t capacity);

// One byte into a CRC register, most significant bit first. The register is not masked here;
// its low 16 bits (8 for the marker CRC) are the result.
void crc16_update(uint32_t polynomial, uint32_t top_bit, uint32_t& crc, uint8_t byte);

}  // namespace mp3
