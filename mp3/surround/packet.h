// The six-channel side-information packet: a 12-bit sync word 0xCF3, an 8-bit length (payload
// plus the 4 header bytes), the CRC-12 of the payload, then the payload. The frame formatter
// carries the packet as raw ancillary bytes, so this is the only framing a reader finds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mp3 {

inline constexpr int32_t kSurroundPacketHeaderBytes = 4;
// The length field is 8 bits and counts the header too.
inline constexpr int32_t kSurroundPayloadMaxBytes = 255 - kSurroundPacketHeaderBytes;

// CRC-12, polynomial x^12 + x^11 + x^3 + x^2 + x + 1 (0x80F), initial value 0xFFF, most
// significant bit first, no reflection, no final XOR.
uint32_t crc12(const uint8_t* bytes, std::size_t n);

// Writes header and payload into `packet` (room for payload_length + 4 bytes) and the packet's
// size into `size`. Returns 1, or 0 (nothing written, size 0) for a payload the length field
// cannot describe (more than 251 bytes, or negative).
int32_t surround_packet_write(uint8_t* packet, int32_t* size, const uint8_t* payload, int32_t payload_length);

}  // namespace mp3
