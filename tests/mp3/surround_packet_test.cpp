// The six-channel packet: CRC-12 against known vectors and a bitwise reference, the header bytes
// worked out by hand, and the payload bit writer, including its bounded buffer.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mp3/surround/bit_writer.h"
#include "mp3/surround/packet.h"
#include "tests/mp3/support/surround_payload_parser.h"

namespace mp3 {
namespace {

// Checks the two layers of a six-channel packet separately: the framing, which puts a four-byte
// header with length and CRC before the payload, and the bit writer that assembles payload bytes.
// The CRC is compared with a slow bitwise version on seeded random data, after both have been
// pinned to the same known value. The writer tests follow its cycle of put, finish and copy out,
// and show that a finish, even a failed one, leaves it ready for the next payload.
TEST(SurroundCrc12, KnownVectorsAndBitwiseReference) {
  EXPECT_EQ(crc12(nullptr, 0), 0xFFFu);
  const std::string abc = "abc";
  EXPECT_EQ(crc12(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()), 0xB52u);
  EXPECT_EQ(surround_test::crc12_bitwise(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()), 0xB52u);
  std::mt19937 rng(7);
  for (int len : {1, 2, 5, 64, 251}) {
    std::vector<uint8_t> data(static_cast<size_t>(len));
    for (auto& b : data) b = uint8_t(rng());
    EXPECT_EQ(crc12(data.data(), data.size()), surround_test::crc12_bitwise(data.data(), data.size())) << len;
  }
}

TEST(SurroundPacket, HeaderLayout) {
  struct Case {
    int32_t payload;
    uint8_t byte1, high_nibble2;
  };
  // The length field counts the header too and is split over two bytes. A payload of 28 gives 32 =
  // 0x20: the 2 goes to the low half of byte 1 (0x32) and the 0 to the high half of byte 2. A
  // payload of 251 gives 255 = 0xFF, the largest the eight bits hold.
  for (const Case& c : {Case{10, 0x30, 0xE0}, Case{251, 0x3F, 0xF0}, Case{0, 0x30, 0x40}, Case{28, 0x32, 0x00}}) {
    std::vector<uint8_t> payload(size_t(c.payload));
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 37 + 1);
    std::vector<uint8_t> packet(payload.size() + 4, 0xAA);
    int32_t size = -1;
    ASSERT_EQ(surround_packet_write(packet.data(), &size, payload.data(), c.payload), 1);
    EXPECT_EQ(size, c.payload + 4);
    const uint32_t crc = crc12(payload.data(), payload.size());
    EXPECT_EQ(packet[0], 0xCF);
    EXPECT_EQ(packet[1], c.byte1);
    // The low half of byte 2 holds the top four bits of the CRC; byte 3 holds the other eight.
    EXPECT_EQ(packet[2], c.high_nibble2 | (crc >> 8));
    EXPECT_EQ(packet[3], crc & 0xFF);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), packet.begin() + 4));
  }
}

// With its header a 252-byte payload would need length 256. The refusal returns 0, sets the size
// to 0 and leaves the first packet byte as it was.
TEST(SurroundPacket, PayloadTheLengthFieldCannotCarryIsRefused) {
  std::vector<uint8_t> payload(252, 1), packet(260, 0x55);
  int32_t size = -1;
  EXPECT_EQ(surround_packet_write(packet.data(), &size, payload.data(), 252), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(packet[0], 0x55);
}

TEST(SurroundBitWriter, BitsMostSignificantFirstAndPadding) {
  BitWriter w;
  bitwriter_init(&w, nullptr);
  bitwriter_put(&w, 0b101, 3);
  EXPECT_EQ(w.current_byte, 0xA0u);
  // The mask marks the next free bit: three bits move it from 128 to 16.
  EXPECT_EQ(w.bit_mask, 16u);
  // A width of zero adds nothing, whatever the value.
  bitwriter_put(&w, 0xFFFF, 0);
  EXPECT_EQ(w.total_bits, 3);
  // Finish pads to a whole byte and returns the padded count, so 3 bits become 8.
  EXPECT_EQ(bitwriter_finish(&w), 8);
  uint8_t out[1];
  bitwriter_copy_out(&w, out, 1);
  EXPECT_EQ(out[0], 0xA0);
  EXPECT_EQ(w.write_position, 0);
  EXPECT_EQ(w.pending_bits, 0);
  EXPECT_EQ(w.total_bits, 8);
  // A 32-bit word across byte boundaries.
  bitwriter_put(&w, 1, 4);
  bitwriter_put(&w, 0xDEADBEEF, 32);
  // 4 + 32 = 36 bits are padded to 40. The leading 0001 shifts each hex digit of the word by one
  // place, giving 1D EA DB EE F0.
  EXPECT_EQ(bitwriter_finish(&w), 40);
  uint8_t five[5];
  bitwriter_copy_out(&w, five, 5);
  EXPECT_EQ(std::vector<uint8_t>(five, five + 5), (std::vector<uint8_t>{0x1D, 0xEA, 0xDB, 0xEE, 0xF0}));
}

TEST(SurroundBitWriter, OverflowIsReportedNotWrittenPastTheBuffer) {
  // The guard bytes follow the writer in memory, so a write past its end would change them.
  struct Guarded {
    BitWriter w;
    uint8_t after[16];
  } g;
  bitwriter_init(&g.w, nullptr);
  std::fill(std::begin(g.after), std::end(g.after), 0x5A);
  for (int i = 0; i < kBitWriterBytes; ++i) bitwriter_put(&g.w, 0xFF, 8);
  // Filling the buffer exactly is not an overflow; the flag is checked again after two further
  // bytes.
  EXPECT_EQ(g.w.overflow, 0);
  bitwriter_put(&g.w, 0x00, 8);
  bitwriter_put(&g.w, 0x01, 8);
  EXPECT_EQ(g.w.overflow, 1);
  EXPECT_EQ(g.w.write_position, kBitWriterBytes);
  for (uint8_t b : g.after) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(bitwriter_finish(&g.w), -1);
  // The writer is usable again after the failed finish.
  bitwriter_put(&g.w, 0x3C, 8);
  EXPECT_EQ(bitwriter_finish(&g.w), 8);
}

TEST(SurroundBitWriter, SinkReceivesEachFinishedPayload) {
  std::ostringstream sink;
  BitWriter w;
  bitwriter_init(&w, &sink);
  bitwriter_put(&w, 0xCAFE, 16);
  EXPECT_EQ(bitwriter_finish(&w), 16);
  bitwriter_put(&w, 1, 1);
  EXPECT_EQ(bitwriter_finish(&w), 8);
  EXPECT_EQ(sink.str(), std::string("\xCA\xFE\x80", 3));
  std::ostringstream failing;
  // A stream already in a failed state takes no bytes, and finish must report that as -1.
  failing.setstate(std::ios::badbit);
  bitwriter_init(&w, &failing);
  bitwriter_put(&w, 1, 8);
  EXPECT_EQ(bitwriter_finish(&w), -1);
}

}  // namespace
}  // namespace mp3
