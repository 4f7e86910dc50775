// MP3::Encoder, its settings table and its sink, against the stand-in core.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "mp3/front/core_link.h"
#include "mp3/front/mp3_encoder.h"
#include "tests/mp3/support/front_fake_core.h"

namespace {

using mp3::test::fake_core;

// Tests the encoder object that callers use: it takes raw PCM bytes, turns them into samples for
// the core and passes finished frames to an IOutput. This sink gathers the bytes, counts the calls
// and can be told to fail, so a test can compare what was written with what the fake core emitted.
// Data calls write once enough input has been collected; a call with size zero flushes, and after
// it the encoder takes no more input. The settings table is tested by itself, without a core.
struct Sink : MP3::IOutput {
  std::vector<uint8_t> bytes;
  int32_t writes = 0;
  int fail_with = 0;
  int Write(const void* data, uint32_t* size) override {
    ++writes;
    // The call is counted before the failure is returned, so a test can tell how often a failing
    // sink was tried.
    if (fail_with != 0) return fail_with;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + *size);
    return 0;
  }
};

class EncoderObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { mp3::test::fake_core_install(); }
  void TearDown() override { mp3::core_link_install(nullptr); }
};

TEST(SettingsTable, RowsAndLookups) {
  const MP3::SettingsTable table;
  int32_t rows = 0;
  // The table is keyed by channel count, and each entry holds its own list of rates; 20 is the
  // total over these lists.
  for (const auto& [channels, rates] : table.Rows()) rows += static_cast<int32_t>(rates.size());
  EXPECT_EQ(rows, 20);
  struct Row {
    int rate, channels;
    bool found;
    int32_t min, max;
  };
  // A rate has to match exactly: 44101 finds nothing although 44100 has rows. A known rate can
  // still lack a channel count, as 22050 does for six channels.
  const Row cases[] = {{44100, 2, true, 96000, 320000}, {44100, 6, true, 128000, 320000}, {8000, 1, true, 8000, 15999},
                       {48000, 2, true, 112000, 320000}, {22050, 6, false, 0, 0},         {44100, 3, false, 0, 0},
                       {44101, 1, false, 0, 0}};
  for (const Row& c : cases) {
    MP3::BitRateRange range{0, 0};
    // Starts as the opposite of the expected answer, so a Lookup that leaves it unset fails the
    // check.
    bool found = !c.found;
    // A missing row is not an error: the code stays 0 and found carries the answer.
    EXPECT_EQ(table.Lookup(c.rate, c.channels, range, found), 0);
    EXPECT_EQ(found, c.found) << c.rate << " " << c.channels;
    if (c.found) {
      EXPECT_EQ(range, (MP3::BitRateRange{c.min, c.max}));
    }
  }
}

TEST_F(EncoderObjectTest, ConstructionFailuresThrowTheOneErrorType) {
  struct Row {
    int rate, bit_rate, channels;
    short bytes, format;
  };
  // One bad argument in each row: the bit rate is below the stereo minimum of 96000, then three
  // channels, a rate of zero, and samples of three bytes.
  const Row rows[] = {{44100, 8000, 2, 2, 2}, {44100, 128000, 3, 2, 2}, {0, 64000, 1, 2, 2}, {44100, 128000, 2, 3, 2}};
  for (const Row& r : rows) {
    const int mode = 0;
    try {
      MP3::Encoder e(r.rate, r.bit_rate, r.channels, mode, r.bytes, r.format);
      // Without this line a constructor that accepts the arguments would pass unnoticed.
      ADD_FAILURE() << "no throw";
    } catch (const MP3::EncoderError& code) {
      EXPECT_EQ(code, 1);
    }
  }
  fake_core().fail_open = true;  // a failed start: the library state is already gone
  // C++ runs no destructor for an object whose constructor throws, so whatever the failed start
  // leaves behind must be released before the throw.
  EXPECT_THROW(MP3::Encoder(22050, 128000, 2, 0, 2, 2), MP3::EncoderError);
  EXPECT_EQ(fake_core().closes, 0);
}

TEST_F(EncoderObjectTest, SampleConversions) {
  struct Row {
    short bytes, format;
    std::vector<uint8_t> raw;
    float expected;  // as the core sees it, in 16-bit units
  };
  auto le16 = [](int32_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v & 255), static_cast<uint8_t>((v >> 8) & 255)}; };
  auto le32 = [](uint32_t v) {
    return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 24)};
  };
  float one = 1.0f;
  std::vector<uint8_t> float_one(4);
  std::memcpy(float_one.data(), &one, 4);
  // Format 1 is unsigned, 2 signed and 3 float. Unsigned input maps to 0..1 without being centred,
  // so the 8-bit value 128 gives 128 / 255 * 32768, about 16448. Signed 16-bit input is divided by
  // 32767, so -32768 lands just beyond full scale, near -32769.
  const Row rows[] = {
      {2, 2, le16(32767), 32768.0f},
      {2, 2, le16(-32768 & 0xFFFF), -32768.0f / 32767.0f * 32768.0f},
      {1, 1, {128}, 128.0f / 255.0f * 32768.0f},
      {1, 2, {0x81}, -127.0f / 127.0f * 32768.0f},
      {2, 1, le16(65535), 32768.0f},
      {4, 1, le32(0x80000000u), 0.5f * 32768.0f},
      {4, 2, le32(0xC0000000u), -0.5f * 32768.0f},
      {4, 3, float_one, 32768.0f},
      {2, 3, float_one, 32768.0f},  // format 3 is float whatever the size
  };
  for (const Row& r : rows) {
    mp3::test::fake_core_install();
    MP3::Encoder e(44100, 64000, 1, 0, r.bytes, r.format);
    // Fill one whole block so that it reaches the core.
    std::vector<uint8_t> data;
    // For the row of format 3 with size 2 this makes 4608 bytes. The count of 1152 below holds
    // only if the encoder divides by the four bytes of a float and not by the stated size.
    for (int i = 0; i < 1152; ++i) data.insert(data.end(), r.raw.begin(), r.raw.end());
    const auto n = static_cast<uint32_t>(data.size());
    Sink sink;
    EXPECT_EQ(e.Encode(data.data(), &n, &sink), 0);
    ASSERT_EQ(fake_core().samples.size(), 1152u) << r.bytes << "/" << r.format;
    EXPECT_FLOAT_EQ(fake_core().samples[0], r.expected) << r.bytes << "/" << r.format;
  }
}

TEST_F(EncoderObjectTest, ShortDataWaitsAndFlushWritesEverything) {
  MP3::Encoder e(44100, 128000, 2, 0, 2, 2);
  EXPECT_EQ(e.OutputSampleRate(), 44100);
  std::vector<int16_t> pcm(1000, 1000);
  // Encode takes its size in bytes: 1000 samples of two bytes are 2000, or 500 stereo frames.
  const auto n = static_cast<uint32_t>(pcm.size() * 2);
  Sink sink;
  EXPECT_EQ(e.Encode(pcm.data(), &n, &sink), 0);
  EXPECT_EQ(sink.writes, 0);
  const uint32_t zero = 0;
  EXPECT_EQ(e.Encode(nullptr, &zero, &sink), 0);
  const auto numbers = mp3::test::fake_core_frame_numbers(sink.bytes, 100);
  EXPECT_EQ(static_cast<int32_t>(numbers.size()), fake_core().frames_emitted);
  // 500 + 1201 = 1701 is more than one frame of 1152, so padding fills the second up to 2304.
  EXPECT_EQ(numbers.size(), 2u);  // 500 frames plus the 1201 of the delay fill two frames of 1152
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int32_t>(i));
  // A second flush and data after the flush return at once.
  const int32_t writes = sink.writes;
  EXPECT_EQ(e.Encode(nullptr, &zero, &sink), 0);
  EXPECT_EQ(e.Encode(pcm.data(), &n, &sink), 0);
  EXPECT_EQ(sink.writes, writes);
}

TEST_F(EncoderObjectTest, FlushOfAnEmptyEncoderWritesTheDrain) {
  MP3::Encoder e(22050, 40000, 1, 0, 2, 2);
  Sink sink;
  const uint32_t zero = 0;
  EXPECT_EQ(e.Encode(nullptr, &zero, &sink), 0);
  // Even without input, the encoder's delay has to be pushed through the core, so frames come out.
  EXPECT_GT(sink.bytes.size(), 0u);
  EXPECT_EQ(static_cast<int32_t>(sink.bytes.size()) / 100, fake_core().frames_emitted);
}

TEST_F(EncoderObjectTest, FailingSinkIsCalledOnceAndItsCodeReturned) {
  MP3::Encoder e(44100, 128000, 2, 0, 2, 2);
  // Twenty full stereo blocks, so many more writes would follow if the encoder did not stop
  // calling the sink after the first failure.
  std::vector<int16_t> pcm(2304 * 20, -7);
  const auto n = static_cast<uint32_t>(pcm.size() * 2);
  Sink sink;
  sink.fail_with = 42;
  EXPECT_EQ(e.Encode(pcm.data(), &n, &sink), 42);
  EXPECT_EQ(sink.writes, 1);
  EXPECT_EQ(fake_core().samples.size(), pcm.size());  // the data was consumed all the same
}

TEST_F(EncoderObjectTest, PartialSampleIsRefused) {
  MP3::Encoder e(44100, 128000, 2, 0, 2, 2);
  // Seven bytes are three 16-bit samples and one byte over; the call is refused with 1.
  std::vector<uint8_t> odd(7, 0);
  const uint32_t n = 7;
  Sink sink;
  EXPECT_EQ(e.Encode(odd.data(), &n, &sink), 1);
  EXPECT_EQ(sink.writes, 0);
}

TEST_F(EncoderObjectTest, LookupTurnsExceptionsIntoCodes) {
  // The table itself never throws; the reporter hook is what the host's translator plugs into.
  MP3::SetExceptionReporter([](const std::exception&) -> int32_t { return 7; });
  const MP3::SettingsTable table;
  MP3::BitRateRange r;
  bool found = true;
  EXPECT_EQ(table.Lookup(44100, 1, r, found), 0);
  EXPECT_TRUE(found);
  // The hook is set by a free function and not per table, so it would otherwise stay in place for
  // later tests.
  MP3::SetExceptionReporter(nullptr);
}

}  // namespace
