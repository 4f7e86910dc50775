// Frame sizes, the bit-rate and padding scheduler, and the header bytes.
#include <gtest/gtest.h>

#include <map>

#include "mp3/core/bit_ring.h"
#include "mp3/core/bitrate_scheduler.h"
#include "mp3/core/frame_header.h"

namespace {

// Checks how a requested bit rate turns into a sequence of frame sizes, and how header fields are
// packed into bytes. A table is filled for one bit rate, sample rate and padding mode; its
// scheduler is then stepped once per frame, and the chosen sizes are summed and compared with the
// requested mean. The other tests call the arithmetic and header helpers directly.
struct Table {
  Table() { EXPECT_EQ(mp3::frame_size_table_create(&t), 0); }
  ~Table() { mp3::frame_size_table_destroy(t); }
  mp3::FrameSizeTable* t = nullptr;
};

struct ScheduleRun {
  std::map<int, int> frames_by_index;
  int64_t bytes = 0;
  int padded = 0;
  std::vector<int> unpadded_at;  // 1-based frame numbers
};

ScheduleRun run_frames(mp3::FrameSizeTable* t, int frames) {
  ScheduleRun r;
  for (int i = 1; i <= frames; ++i) {
    // The scheduler has to advance before its index and padding are read, because both describe
    // the frame it has just chosen. Its state lives in the table and carries over from frame to
    // frame.
    mp3::bitrate_scheduler_next(&t->scheduler);
    const int index = mp3::scheduler_index(&t->scheduler);
    const int pad = mp3::scheduler_padding(&t->scheduler);
    r.frames_by_index[index]++;
    r.bytes += mp3::frame_bits_at(t, index) / 8 + pad;
    r.padded += pad;
    if (!pad) r.unpadded_at.push_back(i);
  }
  return r;
}

TEST(Scheduler, TableRateNeverPadded) {
  Table tab;
  ASSERT_EQ(mp3::frame_size_table_init(tab.t, 128000, 44100, mp3::kPadNever), 0);
  EXPECT_EQ(mp3::period_frames(tab.t), 1);
  // 144 x 128000 / 44100 is 417.96, cut to 417 bytes or 3336 bits, so without padding the stream
  // runs slightly under the requested rate.
  EXPECT_EQ(mp3::period_bytes(tab.t), 417);
  const ScheduleRun r = run_frames(tab.t, 100);
  EXPECT_EQ(r.frames_by_index.at(9), 100);
  EXPECT_EQ(r.padded, 0);
  EXPECT_EQ(mp3::frame_bits_at(tab.t, 9), 3336);
}

TEST(Scheduler, FreePaddingKeepsTheExactMean) {
  Table tab;
  ASSERT_EQ(mp3::frame_size_table_init(tab.t, 128000, 44100, mp3::kPadFree), 0);
  EXPECT_EQ(tab.t->scheduler.num, 163840);
  EXPECT_EQ(tab.t->scheduler.den, 49);
  const int frames = 49 * 24;
  const ScheduleRun r = run_frames(tab.t, frames);
  EXPECT_EQ(r.frames_by_index.at(9), frames);
  ASSERT_GE(r.unpadded_at.size(), 2u);
  // In units of 1/49 bit the target is 163840 and a padded frame of 418 bytes holds 163856, so
  // each one gains 16. Twelve gain 192; a thirteenth would pass half a byte, 196, so frame 13
  // stays unpadded and leaves the sum 184 behind. The limit is next reached at frame 37.
  EXPECT_EQ(r.unpadded_at[0], 13);
  EXPECT_EQ(r.unpadded_at[1], 37);
  // 49 frames last 49 x 1152 / 44100 s = 1.28 s: exactly 163840 bits at 128000 bit/s.
  EXPECT_EQ(r.bytes * 8 * 49, int64_t{frames} * 163840);
  EXPECT_LT(std::llabs(tab.t->scheduler.err), 49 * 4);
}

TEST(Scheduler, NonTableRatesMixNeighbouringIndices) {
  struct Case {
    int32_t rate, hz, low, high, low_bits, high_bits, period, low_frames, high_frames;
  };
  // At 208000 bit/s the target, multiplied by 44100, lies 18763200 above the low size and 18280800
  // below the high one. That reduces to 2606 high frames for 2539 low ones, a period of 5145. A
  // count of -1 leaves the split unchecked.
  const Case cases[] = {
      {208000, 44100, 11, 12, 5008, 5848, 5145, 2539, 2606},
      {57344, 22050, 7, 8, 1456, 1664, 2275, -1, -1},
  };
  for (const Case& c : cases) {
    Table tab;
    ASSERT_EQ(mp3::frame_size_table_init(tab.t, c.rate, c.hz, mp3::kPadNever), 0) << c.rate;
    EXPECT_EQ(tab.t->scheduler.low_index, c.low);
    EXPECT_EQ(tab.t->scheduler.high_index, c.high);
    EXPECT_EQ(mp3::frame_bits_at(tab.t, c.low), c.low_bits);
    EXPECT_EQ(mp3::frame_bits_at(tab.t, c.high), c.high_bits);
    EXPECT_EQ(mp3::period_frames(tab.t), c.period);
    const ScheduleRun r = run_frames(tab.t, c.period);
    EXPECT_EQ(r.padded, 0);
    EXPECT_EQ(r.bytes, mp3::period_bytes(tab.t)) << c.rate;
    if (c.low_frames >= 0) {
      EXPECT_EQ(r.frames_by_index.at(c.low), c.low_frames);
      EXPECT_EQ(r.frames_by_index.at(c.high), c.high_frames);
    }
    // Over a period the stream carries the requested rate to within one frame.
    const double seconds = double(c.period) * 576 * (c.hz >= 32000 ? 2 : 1) / c.hz;
    EXPECT_NEAR(r.bytes * 8 / seconds, c.rate, 8.0 * (c.high_bits / 8) / seconds);
  }
}

TEST(Scheduler, MpegTwoPointFiveAndRefusals) {
  Table tab;
  ASSERT_EQ(mp3::frame_size_table_init(tab.t, 24000, 11025, mp3::kPadNever), 0);
  EXPECT_EQ(tab.t->index_count, 9);
  const ScheduleRun r = run_frames(tab.t, 10);
  EXPECT_EQ(r.frames_by_index.at(3), 10);
  EXPECT_EQ(mp3::frame_bits_at(tab.t, 3), 1248);
  // Nine indices end at index 8, which is 64000 bit/s at the low sample rates, so 80000 has no
  // size to use.
  EXPECT_EQ(mp3::frame_size_table_init(tab.t, 80000, 8000, mp3::kPadNever), 1);
  EXPECT_EQ(mp3::frame_size_table_init(tab.t, 128000, 44000, mp3::kPadNever), 1);
  EXPECT_EQ(mp3::frame_size_table_init(tab.t, 0, 44100, mp3::kPadNever), 1);
  EXPECT_EQ(mp3::frame_size_table_init(tab.t, 2000000000, 44100, mp3::kPadFree), 1);
  // Padding modes 2 and 3.
  ASSERT_EQ(mp3::frame_size_table_init(tab.t, 128000, 44100, mp3::kPadAlways), 0);
  EXPECT_EQ(run_frames(tab.t, 5).padded, 5);
  EXPECT_EQ(mp3::period_bytes(tab.t), 418);
  ASSERT_EQ(mp3::frame_size_table_init(tab.t, 128000, 48000, mp3::kPadByRemainder), 0);
  EXPECT_EQ(run_frames(tab.t, 5).padded, 0);  // 48000 divides 128000 x 1152 exactly
}

TEST(Scheduler, ReduceFractionUsesOnlyItsDivisors) {
  int32_t x = 18763200, y = 18280800;
  mp3::reduce_fraction(x, y);
  EXPECT_EQ(x, 2606);
  EXPECT_EQ(y, 2539);
  int32_t p = 23 * 4, q = 23 * 6;  // 23 is not in the list
  mp3::reduce_fraction(p, q);
  // The pair shares the factor 46, but only the 2 is taken out: 92 and 138 become 46 and 69.
  EXPECT_EQ(p, 46);
  EXPECT_EQ(q, 69);
}

TEST(Scheduler, FrameBitsForIndexAndPick) {
  EXPECT_EQ(mp3::frame_bits_for_index(0, 44100, 9), 3336);
  EXPECT_EQ(mp3::frame_bits_for_index(0, 44100, 0), 8 * (144 * 8000 / 44100));
  EXPECT_EQ(mp3::frame_bits_for_index(1, 22050, 15), -1);
  Table tab;
  ASSERT_EQ(mp3::frame_size_table_init(tab.t, 128000, 44100, mp3::kPadNever), 0);
  // One padding byte counts as room here: 3344 bits still fit index 9, and one bit more moves to
  // index 10.
  EXPECT_EQ(mp3::frame_size_pick(tab.t, 3336 + 8, nullptr, 0), 9);
  EXPECT_EQ(mp3::frame_size_pick(tab.t, 3336 + 9, nullptr, 0), 10);
  EXPECT_EQ(mp3::frame_size_pick(tab.t, 100000, nullptr, 1), 14);
  EXPECT_EQ(mp3::frame_size_pick(tab.t, 100000, nullptr, 0), 14);  // not 15, the forbidden index
  int32_t anc = 40;
  // The 40 behind the pointer is added to the request: 3310 + 40 = 3350 exceeds 3344, so index 9
  // is too small.
  EXPECT_EQ(mp3::frame_size_pick(tab.t, 3310, &anc, 0), 10);
  EXPECT_EQ(anc, 40);
}

TEST(FrameHeader, BytesForEachVersion) {
  struct Case {
    int32_t version, crc, index, freq, mode, pad, ext;
    uint8_t bytes[4];
  };
  const Case cases[] = {
      {0, 1, 9, 0, 1, 0, 2, {0xFF, 0xFA, 0x90, 0x60}},
      {0, 0, 9, 0, 3, 1, 0, {0xFF, 0xFB, 0x92, 0xC0}},
      {1, 0, 8, 1, 1, 0, 3, {0xFF, 0xF3, 0x84, 0x70}},
      {2, 0, 3, 2, 3, 0, 0, {0xFF, 0xE3, 0x38, 0xC0}},
  };
  for (const Case& c : cases) {
    mp3::BitRing* ring = mp3::bitring_create(64);
    mp3::frame_header_write(c.version, c.crc, c.index, c.freq, c.mode, c.pad, c.ext, 0, 0, 0, ring);
    // The CRC adds 16 bits after the four header bytes. In the third byte, index 9, freq 0 and pad
    // 1 give 0x92; in the fourth, mode 1 and ext 2 give 0x60.
    EXPECT_EQ(mp3::bitring_fill(ring), c.crc ? 48 : 32);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mp3::bitring_read(ring, 8), c.bytes[i]) << c.version << " byte " << i;
    mp3::bitring_destroy(ring);
  }
}

}  // namespace
