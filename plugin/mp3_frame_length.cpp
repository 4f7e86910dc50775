/*
 * Checks a frame header's four bytes, then works out the frame length from its bit rate, sampling
 * rate and padding bit.
 */
#include "plugin/mp3_frame_length.h"

namespace pelagon {

uint32_t Mp3FrameLength(const uint8_t* h, uint32_t size, uint32_t* samples) {
  // A header starts with eleven set bits.
  if (size < 4 || h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
  const uint32_t version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const uint32_t layer = (h[1] >> 1) & 3;    // 1 Layer III
  const uint32_t bit_rate_index = h[2] >> 4, rate_index = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
  if (version == 1 || layer != 1 || bit_rate_index == 0 || bit_rate_index == 15 || rate_index == 3) return 0;
  static const uint16_t kMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const uint16_t kMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const uint32_t kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  // MPEG-2 halves the rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
  const uint32_t rate = kRates[rate_index] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
  const uint32_t kbps = (mpeg1 ? kMpeg1 : kMpeg2)[bit_rate_index];
  if (samples) *samples = mpeg1 ? 1152 : 576;
  // MPEG-1 at 128 kbps and 44100 Hz gives 417 after integer division, or 418 with padding.
  return (mpeg1 ? 144u : 72u) * kbps * 1000u / rate + padding;
}

}  // namespace pelagon
