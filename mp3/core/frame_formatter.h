// Formats one frame after its last granule is quantised: header and side information into the
// side ring, every granule's main data into the main ring, the bit reservoir kept within its
// limit by stuffing, then the optional marker block and the ancillary data. The frame then waits
// in the frame queue until its main-data slot is complete.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mp3/core/bit_ring.h"
#include "mp3/core/frame_queue.h"
#include "mp3/core/granule_records.h"

namespace mp3 {

struct FormatterSettings {
  int32_t header_mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t bit_rate;
  int32_t sample_rate;
  int32_t crc;
  int32_t private_bit;
  int32_t copyright;
  int32_t original;
  int32_t ancillary_mode;  // 0 raw bytes, 1 packets
};

inline constexpr int32_t kAncillaryPacketBytes = 256;

struct FrameFormatter {
  FormatterSettings settings;
  int32_t channels;
  int32_t version_index;
  int32_t frequency_index;
  int32_t granules;
  int32_t side_info_bits;    // side information alone
  int32_t header_side_bits;  // header, CRC and side information
  int32_t header_bits;
  int32_t crc_bits;
  int32_t reservoir_bytes;  // main_data_begin of the next frame
  BitRing* side;
  BitRing* main;
  FrameQueue queue;
  uint8_t packet[kAncillaryPacketBytes];
};

// Result of frame_format when the frame's records break the bitstream's limits. Nothing of the
// frame is written then.
inline constexpr int32_t kFormatInternalError = -1;

// 0, or 1 when memory runs out.
int32_t formatter_create(FrameFormatter** formatter);
// 0, or 1 for a sample rate outside the nine or a header mode outside 0..3.
int32_t formatter_init(FrameFormatter* formatter, const FormatterSettings& settings);
void formatter_destroy(FrameFormatter* formatter);

// Formats one frame from the records of its granules (two for MPEG-1, one otherwise) and emits
// every frame whose slot is complete into `output` (at most `capacity` bytes; frames that do not
// fit wait for the next call), their byte count into `bytes_emitted`.
// `channel_bits` (two entries, in and out, or null) accumulate each channel's share for dual-channel
// accounting. `ancillary` holds the frame's ancillary bytes, `ancillary_bits` A the bits the
// frame reserves for them (including 80 for a marker block when `marker_request` is positive).
// Returns the bits the frame uses, or kFormatInternalError when a record is outside the limits
// of the bitstream (main_data_begin beyond the reservoir, a granule too long, a value its table
// cannot carry); nothing is written then.
int32_t frame_format(FrameFormatter* formatter, QuantRecord* const* granules, int32_t bitrate_index,
                     int32_t padding, int32_t mode_extension, uint8_t* output, std::size_t capacity,
                     int32_t* bytes_emitted, int32_t ancillary_mode, const uint8_t* ancillary,
                     int32_t* pending_ancillary, int32_t* channel_bits, int64_t* marker_position,
                     int32_t* marker_request, int32_t ancillary_bits);

// Emits every queued frame (the last ones with zero-filled main data). Returns 0, or 1 when a
// ring fault was found.
int32_t formatter_flush(FrameFormatter* formatter, uint8_t* output, std::size_t capacity,
                        int32_t* bytes_emitted);

// Lengths of the frames emitted by the calls since the list was last cleared.
const int32_t* formatter_emitted(const FrameFormatter* formatter, int32_t* count);
void formatter_clear_emitted(FrameFormatter* formatter);

int32_t side_info_bits(const FrameFormatter* formatter);

// The byte offset in the output stream at which the marker block just written starts.
int64_t marker_block_write(FrameFormatter* formatter);

}  // namespace mp3
