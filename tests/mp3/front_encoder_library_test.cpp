// The encoder library against a stand-in core: rate and bandwidth choices, open and start failures,
// block collection, padding and the drain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/front/encoder_library.h"
#include "tests/mp3/support/front_fake_core.h"

namespace mp3 {
namespace {

// Drives the encoder library from open through start, encode and close with a fake core linked in,
// and checks both what the library returns and what reached that core. The fake is shared state:
// the fixture links it before a test and unlinks it afterwards, and the tests read its counters
// and samples or set its failure flags through fake_core(). Opening settles rate, bandwidth and
// resampler, while the core itself is opened by the start, so bad parameters fail in the former
// and a failing core open in the latter. Encoding collects input until a block is full; calls
// without data then drain the rest.
class EncoderLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { test::fake_core_install(); }
  void TearDown() override { core_link_install(nullptr); }
};

TEST_F(EncoderLibraryTest, RateTableChoices) {
  struct Row {
    int32_t in, bit_rate, channels, mode;
    int32_t out, bandwidth, kind;  // kind of the resampler stage
  };
  // Where the input rate limits the band, the bandwidth is half of that rate: 8000 gives 4000 and
  // 1000 gives 500, although the output runs at 16000 and 32000.
  const Row rows[] = {
      {44100, 64000, 1, 0, 44100, 13458, 0},   // gcds 100, 44100, 300
      {44100, 24000, 1, 0, 22050, 6178, 2},    // 2:1 down
      {22050, 64000, 2, 0, 22050, 10348, 0},
      {22050, 64000, 2, 1, 24000, 10348, 2},   // A = B = 24000
      {44100, 320000, 2, 0, 44100, 22050, 0},
      {44100, 192000, 2, 0, 44100, 22050, 0},
      {22050, 40000, 1, 0, 22050, 9090, 0},
      {11025, 32000, 2, 0, 11025, 5174, 0},
      {22050, 128000, 2, 0, 44100, 11025, 16},  // upsampled: the input's Nyquist frequency bounds the band
      {8000, 32000, 2, 0, 16000, 4000, 2},      // gcds 25, 4000, 8000
      {48000, 24000, 1, 0, 24000, 6178, 2},     // gcds 16000, 150, 24000
      {1000, 64000, 1, 0, 32000, 500, 16},      // 32000 and 48000 tie at 1000: the lower rate wins
  };
  for (const Row& r : rows) {
    EncoderState* s = nullptr;
    ASSERT_EQ(encoder_open(&s, r.in, r.bit_rate, r.channels, r.mode), 0) << r.in << " " << r.bit_rate;
    EXPECT_EQ(s->settings.sample_rate, r.out) << r.in << " " << r.bit_rate;
    EXPECT_EQ(s->settings.bandwidth, static_cast<float>(r.bandwidth)) << r.in << " " << r.bit_rate;
    EXPECT_EQ(s->stage->kind, r.kind) << r.in << " " << r.bit_rate;
    EXPECT_EQ(s->settings.input_channels, r.channels);
    EXPECT_EQ(s->settings.mid_side, 1);
    EXPECT_EQ(s->settings.padding_mode, 1);
    EXPECT_EQ(s->settings.crc, 0);
    encoder_close(s);
  }
}

TEST_F(EncoderLibraryTest, GcdAndLookup) {
  EXPECT_EQ(encoder_gcd(44100, 32000), 100);
  EXPECT_EQ(encoder_gcd(32000, 44100), 100);
  // A zero argument gives 0, not the other number as in the usual definition, so a caller has to
  // rule out zero before dividing by the result.
  EXPECT_EQ(encoder_gcd(44100, 0), 0);
  int32_t lo, hi, a, b, bw;
  EXPECT_EQ(encoder_table_lookup(64000, 1, &lo, &hi, &a, &b, &bw), 0);
  EXPECT_EQ(lo, 32000);
  EXPECT_EQ(hi, 48000);
  EXPECT_EQ(bw, 13458);
  // Result 1 means that no row covers the bit rate for this channel count.
  EXPECT_EQ(encoder_table_lookup(15999, 2, &lo, &hi, &a, &b, &bw), 1);
  EXPECT_EQ(encoder_table_lookup(320001, 1, &lo, &hi, &a, &b, &bw), 1);
}

TEST_F(EncoderLibraryTest, OpenFailures) {
  struct Row {
    int32_t in, bit_rate, channels, mode, code;
  };
  const Row rows[] = {
      {44100, 8000, 2, 0, 2},   {44100, 64000, 3, 0, 2}, {0, 64000, 1, 0, 2},   {-44100, 64000, 1, 0, 2},
      {44100, 64000, 1, 2, 2},  {44100, 0, 1, 0, 2},     {44100, 96000, 6, 0, 2},  // six channels start at 128000
      // One frame at 22050 Hz spans less than one sample at 1 or 3 Hz: no input block to fill.
      {1, 32000, 1, 0, 3},      {3, 32000, 1, 0, 3},     {3, 32000, 2, 0, 3},
  };
  for (const Row& r : rows) {
    // Starts as a non-null junk pointer, so the null check below proves that a failed open
    // overwrites the caller's pointer.
    EncoderState* s = reinterpret_cast<EncoderState*>(&s);
    EXPECT_EQ(encoder_open(&s, r.in, r.bit_rate, r.channels, r.mode), r.code) << r.in << " " << r.channels;
    EXPECT_EQ(s, nullptr);
  }
  // The parameters are valid this time; the version failure in the core alone makes the open fail,
  // with the same code 3 as an input block of no samples.
  test::fake_core().fail_version = true;
  EncoderState* s = nullptr;
  EXPECT_EQ(encoder_open(&s, 44100, 128000, 2, 0), 3);
  EXPECT_EQ(s, nullptr);
}

TEST_F(EncoderLibraryTest, FailedStartClosesEverything) {
  // The flag does not disturb encoder_open, which returns 0; it takes effect in encoder_start.
  // That call also releases the state, so s must not be closed or used afterwards.
  test::fake_core().fail_open = true;
  EncoderState* s = nullptr;
  ASSERT_EQ(encoder_open(&s, 44100, 24000, 1, 0), 0);  // with a resampler to release
  uint32_t requested = 0;
  EXPECT_EQ(encoder_start(s, &requested), 2);  // the state is gone; the sanitizer run checks for leaks
  // The core never opened, so there must be no matching close.
  EXPECT_EQ(test::fake_core().closes, 0);
}

// Feeds `frames` frames of a ramp in calls of `chunk` samples, then drains; returns the bytes.
std::vector<uint8_t> encode_all(EncoderState* s, uint32_t requested, int32_t frames, int32_t channels,
                                uint32_t chunk, int32_t* calls_with_output) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> out(8192);
  std::vector<float> input(static_cast<std::size_t>(frames) * channels);
  // The sine runs over the interleaved samples, so neighbouring channels get slightly different
  // values.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
  std::size_t at = 0;
  while (at < input.size()) {
    // The encoder lowers pending to the number of samples it has not taken yet. With 1000 given
    // and 400 left, the next round passes the pointer 600 samples further on.
    uint32_t pending = std::min<uint32_t>(chunk, static_cast<uint32_t>(input.size() - at));
    const uint32_t given = pending;
    while (pending > 0) {
      int32_t produced = 0;
      EXPECT_EQ(encoder_encode(s, input.data() + at + (given - pending), &pending, &requested, 8192, out.data(),
                               &produced),
                0);
      bytes.insert(bytes.end(), out.begin(), out.begin() + produced);
    }
    at += given;
  }
  *calls_with_output = 0;
  // A null input with nothing pending asks for the drain, which may take several calls. The limit
  // of 200 turns a drain that never finishes into a failed check instead of a hang.
  for (int32_t call = 0; call < 200 && !encoder_finished(s); ++call) {
    uint32_t pending = 0;
    int32_t produced = 0;
    EXPECT_EQ(encoder_encode(s, nullptr, &pending, &requested, 8192, out.data(), &produced), 0);
    if (produced > 0) ++*calls_with_output;
    bytes.insert(bytes.end(), out.begin(), out.begin() + produced);
  }
  EXPECT_TRUE(encoder_finished(s));
  return bytes;
}

TEST_F(EncoderLibraryTest, DrainDeliversEveryFrameAndCoversTheDelay) {
  struct Row {
    int32_t in, bit_rate, channels;
  };
  const Row rows[] = {{44100, 128000, 2}, {44100, 24000, 1}, {22050, 128000, 2}, {11025, 32000, 2}};
  for (const Row& r : rows) {
    // Each row needs a fresh fake, since the sample, frame and close counts below are compared
    // with this row's encoder alone.
    test::fake_core_install();
    EncoderState* s = nullptr;
    ASSERT_EQ(encoder_open(&s, r.in, r.bit_rate, r.channels, 0), 0);
    uint32_t requested = 0;
    ASSERT_EQ(encoder_start(s, &requested), 0);
    StreamInfo info{};
    encoder_info(&info, s);
    EXPECT_EQ(info.total_delay, encoder_resampler_delay(s->stage) + 1201);
    // Three seconds plus 17 frames, so the input does not end on a multiple of the 1000-sample
    // calls.
    const int32_t frames = 3 * r.in + 17;
    int32_t drain_calls = 0;
    const auto bytes = encode_all(s, requested, frames, r.channels, 1000, &drain_calls);
    // Every frame the core queued arrived, in order, none twice.
    const auto numbers = test::fake_core_frame_numbers(bytes, 100);
    ASSERT_EQ(static_cast<int32_t>(numbers.size()), test::fake_core().frames_emitted);
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int32_t>(i));
    EXPECT_EQ(bytes.size() % 100, 0u);
    // The core saw every input sample delayed by the whole latency, and at most one frame more.
    const double out_frames = static_cast<double>(frames) * info.output_rate / r.in;
    // The fake records interleaved samples; dividing by the channels gives frames, the unit of the
    // delay and of out_frames.
    const auto fed = static_cast<double>(test::fake_core().samples.size()) / r.channels;
    const int32_t frame = 576 * (info.output_rate >= 32000 ? 2 : 1);
    EXPECT_GE(fed, out_frames + info.total_delay) << r.in << " " << r.bit_rate;
    // The slack is two core frames: 2304 at output rates of 32000 Hz and up, 1152 below.
    EXPECT_LT(fed, out_frames + info.total_delay + 2 * frame) << r.in << " " << r.bit_rate;
    // Later calls give nothing and succeed.
    uint32_t pending = 0;
    // Preset to 1, so the 0 expected below must have been written by the call.
    int32_t produced = 1;
    std::vector<uint8_t> out(8192);
    EXPECT_EQ(encoder_encode(s, nullptr, &pending, &requested, 8192, out.data(), &produced), 0);
    EXPECT_EQ(produced, 0);
    encoder_close(s);
    EXPECT_EQ(test::fake_core().closes, 1);
  }
}

TEST_F(EncoderLibraryTest, ShortCallsOnlyStore) {
  EncoderState* s = nullptr;
  ASSERT_EQ(encoder_open(&s, 44100, 128000, 2, 0), 0);
  uint32_t requested = 0;
  ASSERT_EQ(encoder_start(s, &requested), 0);
  // One block is 1152 frames of two channels, and requested counts single samples: 1152 * 2 =
  // 2304.
  EXPECT_EQ(requested, 2304u);
  std::vector<float> x(1000, 0.25f);
  uint32_t pending = 1000;
  int32_t produced = -1;
  std::vector<uint8_t> out(8192);
  EXPECT_EQ(encoder_encode(s, x.data(), &pending, &requested, 8192, out.data(), &produced), 0);
  EXPECT_EQ(produced, 0);
  EXPECT_EQ(pending, 0u);
  // 2304 - 1000 = 1304 samples are still needed, and the core must see nothing until they arrive.
  EXPECT_EQ(requested, 1304u);
  EXPECT_TRUE(test::fake_core().samples.empty());
  pending = 1304;
  std::vector<float> y(1304, -0.5f);
  EXPECT_EQ(encoder_encode(s, y.data(), &pending, &requested, 8192, out.data(), &produced), 0);
  ASSERT_EQ(test::fake_core().samples.size(), 2304u);
  EXPECT_EQ(test::fake_core().samples[0], 8192.0f);       // scaled by 32768
  // The last sample comes from the second call: -0.5 * 32768 = -16384. With the first one from x,
  // this shows that the two calls were joined in order.
  EXPECT_EQ(test::fake_core().samples[2303], -16384.0f);
  encoder_close(s);
}

}  // namespace
}  // namespace mp3
