/*
 * Frames a payload as a packet, with a CRC-12 computed one byte at a time from a table built at
 * compile time. The checksum covers the payload alone, so it is known before the header bytes are
 * packed.
 */
#include "mp3/surround/packet.h"

#include <array>
#include <cstring>

namespace mp3 {

namespace {

constexpr uint32_t kCrc12Polynomial = 0x80F;

constexpr std::array<uint16_t, 256> make_crc12_table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    // The byte sits at the top of the 12-bit register; bits shifted above it are masked off at the
    // end.
    uint32_t crc = i << 4;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x800) ? ((crc << 1) ^ kCrc12Polynomial) : (crc << 1);
    table[i] = static_cast<uint16_t>(crc & 0xFFF);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc12Table = make_crc12_table();
static_assert(kCrc12Table[1] == 0x80F && kCrc12Table[2] == 0x811 && kCrc12Table[3] == 0x01E);

}  // namespace

uint32_t crc12(const uint8_t* bytes, std::size_t n) {
  uint32_t crc = 0xFFF;
  // The register's top 8 bits meet the next byte in the index, and its low 4 bits move up.
  for (std::size_t i = 0; i < n; ++i) crc = ((crc << 8) & 0xF00) ^ kCrc12Table[((crc >> 4) ^ bytes[i]) & 0xFF];
  return crc & 0xFFF;
}

int32_t surround_packet_write(uint8_t* packet, int32_t* size, const uint8_t* payload, int32_t payload_length) {
  *size = 0;
  if (payload_length < 0 || payload_length > kSurroundPayloadMaxBytes) return 0;
  const uint32_t length = static_cast<uint32_t>(payload_length + kSurroundPacketHeaderBytes);
  const uint32_t crc = crc12(payload, static_cast<std::size_t>(payload_length));
  packet[0] = 0xCF;
  // An empty payload has length 4 and CRC 0xFFF, giving CF 30 4F FF.
  packet[1] = static_cast<uint8_t>(0x30 | ((length >> 4) & 0x0F));
  packet[2] = static_cast<uint8_t>(((length & 0x0F) << 4) | ((crc >> 8) & 0x0F));
  packet[3] = static_cast<uint8_t>(crc & 0xFF);
  if (payload_length > 0) std::memcpy(packet + kSurroundPacketHeaderBytes, payload, static_cast<std::size_t>(payload_length));
  *size = static_cast<int32_t>(length);
  return 1;
}

}  // namespace mp3
