/*
 * Packs the header fields into the side ring in transmission order, 32 bits in all, leaving range
 * checks on the multi-bit fields to the caller.
 */
#include "mp3/core/frame_header.h"

namespace mp3 {

void frame_header_write(int32_t version_index, int32_t crc, int32_t bitrate_index,
                        int32_t sampling_frequency_index, int32_t mode, int32_t padding,
                        int32_t mode_extension, int32_t private_bit, int32_t copyright,
                        int32_t original, BitRing* ring) {
  // MPEG-2.5 drops the last sync bit, so the version bits read 11, 10 and 00.
  bitring_write(ring, version_index == 2 ? 0xFFEu : 0xFFFu, 12);
  bitring_write(ring, version_index == 0 ? 1u : 0u, 1);
  bitring_write(ring, 1, 2);  // Layer III
  // The bit is inverted: 0 announces a CRC.
  bitring_write(ring, crc != 0 ? 0u : 1u, 1);
  bitring_write(ring, static_cast<uint32_t>(bitrate_index), 4);
  bitring_write(ring, static_cast<uint32_t>(sampling_frequency_index), 2);
  bitring_write(ring, static_cast<uint32_t>(padding & 1), 1);
  bitring_write(ring, static_cast<uint32_t>(private_bit & 1), 1);
  bitring_write(ring, static_cast<uint32_t>(mode), 2);
  bitring_write(ring, static_cast<uint32_t>(mode_extension), 2);
  bitring_write(ring, static_cast<uint32_t>(copyright & 1), 1);
  bitring_write(ring, static_cast<uint32_t>(original & 1), 1);
  bitring_write(ring, 0, 2);  // no emphasis
  if (crc != 0) {
    // Holds the place of bytes 4 and 5, which emit_frame overwrites once the side information is
    // complete; without it, the CRC would replace side information.
    bitring_write(ring, 0, 16);
  }
}

}  // namespace mp3
