// Bit rings, the frame queue and the CRC routine.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mp3/core/bit_ring.h"
#include "mp3/core/frame_queue.h"

namespace {

// Follows bits from raw rings into finished frames. The ring tests write fields most significant
// bit first and read them back at other widths, checking the fill count and overflow flag as well
// as the data. The queue fixture joins two rings: header and side bytes go into one, main data
// into the other, and an accepted assemble call queues a frame and copies out those whose
// main-data slot is filled. A frame's side bytes must be written before the assemble call that
// claims them.
struct RingDeleter {
  void operator()(mp3::BitRing* r) const { mp3::bitring_destroy(r); }
};
using RingPtr = std::unique_ptr<mp3::BitRing, RingDeleter>;

TEST(BitRing, PendingBitsAreReadableBeforeTheWordIsComplete) {
  RingPtr ring(mp3::bitring_create(64));
  mp3::bitring_write(ring.get(), 0b101, 3);
  mp3::bitring_write(ring.get(), 0b10011, 5);
  EXPECT_EQ(mp3::bitring_fill(ring.get()), 8);
  EXPECT_EQ(mp3::bitring_read(ring.get(), 8), 0b10110011u);
  // Writing continues in the same word after the read.
  mp3::bitring_write(ring.get(), 0xA5, 8);
  EXPECT_EQ(mp3::bitring_read(ring.get(), 8), 0xA5u);
  EXPECT_EQ(mp3::bitring_fill(ring.get()), 0);
  // With all 16 bits read, the fill is back at 0 while the total stays at 3 + 5 + 8 = 16, so
  // reading does not lower it.
  EXPECT_EQ(mp3::bitring_total(ring.get()), 16);
  EXPECT_EQ(ring->overflow, 0);
}

// Random field sizes through many laps of a small ring, read back in random sizes and as bytes.
TEST(BitRing, RandomStreamSurvivesWrapping) {
  RingPtr ring(mp3::bitring_create(160));
  std::mt19937 rng(7);
  std::vector<int> bits_in, bits_out;
  for (int round = 0; round < 2000; ++round) {
    // Topping up stops at 120 bits or more, so the fill peaks at 119 + 32 = 151, below the ring's
    // 160, and no write overflows. It also leaves enough for the read below, which takes at most
    // 40.
    while (mp3::bitring_fill(ring.get()) < 120) {
      const int n = int(rng() % 33);
      // Shifting a 32-bit value by 32 is undefined, so the full-width mask is spelled out. For n =
      // 5 the mask is 31.
      const uint32_t v = n == 0 ? 0 : uint32_t(rng()) & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1);
      mp3::bitring_put(ring.get(), v, n);
      for (int i = n - 1; i >= 0; --i) bits_in.push_back((v >> i) & 1);
    }
    if (round % 3 == 0 && mp3::bitring_fill(ring.get()) >= 40) {
      uint8_t bytes[5];
      mp3::bitring_read_bytes(ring.get(), bytes, 5);
      for (uint8_t b : bytes)
        for (int i = 7; i >= 0; --i) bits_out.push_back((b >> i) & 1);
    } else {
      const int n = 1 + int(rng() % 16);
      const uint32_t v = mp3::bitring_read(ring.get(), n);
      for (int i = n - 1; i >= 0; --i) bits_out.push_back((v >> i) & 1);
    }
  }
  ASSERT_EQ(ring->overflow, 0);
  ASSERT_LE(bits_out.size(), bits_in.size());
  // The ring still holds bits after the last round, so what was read is compared as a prefix of
  // what was written.
  EXPECT_TRUE(std::equal(bits_out.begin(), bits_out.end(), bits_in.begin()));
}

TEST(BitRing, OverrunAndUnderrunAreFlaggedNotCorrupting) {
  RingPtr ring(mp3::bitring_create(32));
  mp3::bitring_write(ring.get(), 0xFFFF, 16);
  mp3::bitring_write(ring.get(), 0x1234, 16);
  mp3::bitring_write(ring.get(), 1, 1);  // no room
  EXPECT_EQ(ring->overflow, 1);
  EXPECT_EQ(mp3::bitring_read(ring.get(), 16), 0xFFFFu);
  EXPECT_EQ(mp3::bitring_read(ring.get(), 16), 0x1234u);
  ring->overflow = 0;
  EXPECT_EQ(mp3::bitring_read(ring.get(), 1), 0u);
  EXPECT_EQ(ring->overflow, 1);
}

TEST(Crc16, MatchesTheStandardCheckValue) {
  // Polynomial 0x8005, start 0xFFFF, no reflection: "123456789" gives 0xAEE7.
  uint32_t reg = 0xFFFF;
  for (char c : std::string("123456789")) mp3::crc16_update(0x8005, 0x8000, reg, uint8_t(c));
  EXPECT_EQ(reg & 0xFFFF, 0xAEE7u);
}

class FrameQueueTest : public ::testing::Test {
 protected:
  // Later assemble calls name only the queue, so it reaches the rings through these pointers while
  // the fixture keeps ownership.
  void SetUp() override { mp3::frame_queue_init(&queue, side.get(), main.get()); }
  // A frame of 4 header bytes (0xFF, id, 0, 0) plus 2 side bytes.
  void put_side(uint8_t id) {
    for (uint32_t b : {0xFFu, uint32_t(id), 0u, 0u, 0x11u, 0x22u}) mp3::bitring_write(side.get(), b, 8);
  }
  RingPtr side{mp3::bitring_create(mp3::kSideRingBits)};
  RingPtr main{mp3::bitring_create(mp3::kMainRingBits)};
  mp3::FrameQueue queue{};
  uint8_t out[256] = {};
};

TEST_F(FrameQueueTest, FrameWaitsForItsSlotAndLeavesWithLaterOnes) {
  put_side(1);
  for (int i = 0; i < 3; ++i) mp3::bitring_write(main.get(), 0xA0 + i, 8);
  EXPECT_EQ(mp3::frame_assemble(&queue, 0, 48, 80, out, sizeof out), 0);  // 3 of 10 bytes
  put_side(2);
  for (int i = 3; i < 20; ++i) mp3::bitring_write(main.get(), 0xA0 + i, 8);
  // A frame is 48 + 80 bits, or 16 bytes. With 20 main bytes now present both slots fill, so one
  // call emits 32 bytes, and main data starts at offset 6 of each frame.
  EXPECT_EQ(mp3::frame_assemble(&queue, 0, 48, 80, out, sizeof out), 32);
  EXPECT_EQ(queue.emitted_count, 2);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[6], 0xA0);
  EXPECT_EQ(out[15], 0xA9);
  EXPECT_EQ(out[16 + 1], 2);
  EXPECT_EQ(out[16 + 6], 0xAA);
  // The flush pads a waiting frame's slot with zeros.
  put_side(3);
  mp3::bitring_write(main.get(), 0x77, 8);
  mp3::frame_queue_clear_emitted(&queue);
  EXPECT_EQ(mp3::frame_assemble(&queue, 0, 48, 80, out, sizeof out), 0);
  EXPECT_EQ(mp3::frame_assemble_flush(&queue, 0, out, sizeof out), 16);
  EXPECT_EQ(out[6], 0x77);
  for (int i = 7; i < 16; ++i) EXPECT_EQ(out[i], 0);
  EXPECT_EQ(mp3::frame_queue_waiting(&queue), 0);
}

TEST_F(FrameQueueTest, CrcCoversHeaderEndAndSideInformation) {
  for (uint32_t b : {0xFFu, 0xFAu, 0x90u, 0x60u, 0u, 0u, 0x12u, 0x34u}) mp3::bitring_write(side.get(), b, 8);
  ASSERT_EQ(mp3::frame_assemble(&queue, 1, 64, 0, out, sizeof out), 8);
  uint32_t reg = 0xFFFF;
  // The sum skips bytes 0 and 1 and its own slot, bytes 4 and 5, where it is stored high byte
  // first.
  for (uint8_t b : {uint8_t(0x90), uint8_t(0x60), uint8_t(0x12), uint8_t(0x34)}) mp3::crc16_update(0x8005, 0x8000, reg, b);
  EXPECT_EQ(out[4], (reg >> 8) & 0xFF);
  EXPECT_EQ(out[5], reg & 0xFF);
}

TEST_F(FrameQueueTest, FullQueueRefusesWithoutLosingWaitingFrames) {
  for (int i = 0; i < 63; ++i) {
    put_side(uint8_t(i));
    ASSERT_EQ(mp3::frame_assemble(&queue, 0, 48, 8, out, sizeof out), 0);
  }
  EXPECT_EQ(mp3::frame_assemble(&queue, 0, 48, 8, out, sizeof out), mp3::kAssembleQueueFull);
  EXPECT_EQ(mp3::frame_queue_waiting(&queue), 63);
  // A small output takes what fits; the rest stays queued.
  for (int i = 0; i < 63; ++i) mp3::bitring_write(main.get(), 0x5A, 8);
  // Each frame is 6 side bytes plus 1 main byte, so 20 bytes of room take two whole frames and no
  // part of a third.
  EXPECT_EQ(mp3::frame_assemble_flush(&queue, 0, out, 20), 14);
  EXPECT_EQ(mp3::frame_queue_waiting(&queue), 61);
}

}  // namespace
