// The 32-bit Layer III frame header (ISO/IEC 11172-3, 13818-3, and MPEG-2.5 below 16000 Hz).
#pragma once

#include <cstdint>

#include "mp3/core/bit_ring.h"

namespace mp3 {

// Channel modes of the header.
inline constexpr int32_t kModeStereo = 0;
inline constexpr int32_t kModeJointStereo = 1;
inline constexpr int32_t kModeDualChannel = 2;
inline constexpr int32_t kModeSingleChannel = 3;

// Mode-extension bits of joint stereo.
inline constexpr int32_t kModeExtIntensity = 1;
inline constexpr int32_t kModeExtMidSide = 2;

// Writes the header, and with CRC 16 zero bits that frame emission fills in.
void frame_header_write(int32_t version_index, int32_t crc, int32_t bitrate_index,
                        int32_t sampling_frequency_index, int32_t mode, int32_t padding,
                        int32_t mode_extension, int32_t private_bit, int32_t copyright,
                        int32_t original, BitRing* side_ring);

}  // namespace mp3
