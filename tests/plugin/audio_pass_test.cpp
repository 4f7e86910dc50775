// The audio pass's arithmetic: stream layout per rate, Auto bit rates, the blocks and latencies
// handed to the frames, and the memory handle that collects the encoded bytes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/tessary/host_control.h"
#include "plugin/audio_pass.h"
#include "plugin/mem_handle_output.h"
#include "plugin/mp3_frame_length.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"

namespace pelagon {
namespace {

TEST(AudioPass, StreamLayoutAndAutoBitRateForEveryRateAndChannelChoice) {
  const struct {
    int32_t rate, channels, auto_bit_rate;
  } autos[] = {{11025, 1, 24000}, {22050, 1, 40000}, {44100, 1, 192000},
               {11025, 2, 32000}, {22050, 2, 72000}, {44100, 2, 208000}};
  for (const auto& a : autos) {
    int32_t bit_rate = -1;
    EXPECT_EQ(AutoBitRate(a.rate, a.channels, &bit_rate), 0);
    EXPECT_EQ(bit_rate, a.auto_bit_rate) << a.rate << " Hz, " << a.channels << " channels";
  }
  const struct {
    int32_t rate, bit_rate;
    double fps;
    int32_t code;
    uint16_t samples;
    uint32_t bytes;
    double per_swf_frame;
  } layouts[] = {{22050, 40000, 15, 2, 576, 130, 1470},   {44100, 128000, 15, 3, 1152, 417, 2940},
                 {11025, 16000, 12, 1, 576, 104, 918.75}, {22050, 24000, 30, 2, 576, 78, 735},
                 {44100, 320000, 24, 3, 1152, 1044, 1837.5}};
  for (const auto& l : layouts) {
    const StreamLayout got = LayoutForRate(l.rate, l.bit_rate, l.fps);
    EXPECT_EQ(got.rate_code, l.code) << l.rate;
    EXPECT_EQ(got.samples_per_mp3_frame, l.samples) << l.rate;
    EXPECT_EQ(got.bytes_per_mp3_frame, l.bytes) << l.rate;
    EXPECT_DOUBLE_EQ(got.samples_per_swf_frame, l.per_swf_frame) << l.rate;
  }
}

struct Emitted {
  std::vector<int32_t> mp3_frames, seeks;
  size_t blocks = 0;
};

// Runs the block rule over `frames` SWF frames with the given encoded MP3 frames available.
Emitted Emit(int frames, double per_swf_frame, uint16_t per_mp3_frame, int16_t latency, uint32_t encoded_frames,
             uint32_t extra_bytes = 0) {
  constexpr uint32_t kBytes = 417;
  std::vector<uint8_t> data(encoded_frames * kBytes + extra_bytes);
  const uint8_t* cursor = data.data();
  uint32_t remaining = static_cast<uint32_t>(data.size());
  SwfAnimation movie;
  Emitted out;
  for (int i = 0; i < frames && remaining > 0; ++i) {
    SwfFrame* frame = movie.NewFrame(true);
    const uint32_t before = remaining;
    out.seeks.push_back(latency);
    EXPECT_EQ(EmitSoundStreamBlock(per_mp3_frame, kBytes, per_swf_frame, &latency, &cursor, &remaining, frame), 0);
    out.mp3_frames.push_back(static_cast<int32_t>((before - remaining) / kBytes));
    EXPECT_EQ(cursor, data.data() + (data.size() - remaining));
    out.blocks += frame->ControlTagCount();
  }
  out.seeks.push_back(latency);
  return out;
}

TEST(AudioPass, BlocksAt44100HzAnd15FramesASecondFollowTheHandTable) {
  // needed = latency + 2940; n = the most 1152-sample frames not passing needed by a sample;
  // next latency = needed - 1152 n.
  const Emitted e = Emit(12, 2940, 1152, 1633, 100);
  EXPECT_EQ(e.mp3_frames, (std::vector<int32_t>{3, 3, 3, 2, 3, 2, 3, 2, 3, 2, 3, 3}));
  EXPECT_EQ(e.seeks, (std::vector<int32_t>{1633, 1117, 601, 85, 721, 205, 841, 325, 961, 445, 1081, 565, 49}));
  EXPECT_EQ(e.blocks, 12u);
}

TEST(AudioPass, TheLastBlocksTakeWhatIsLeftAndAFractionOfAFrameIsNeverSent) {
  // Five MP3 frames for blocks of 3: 3, then 2; the stream then has no bytes left.
  Emitted e = Emit(10, 2940, 1152, 1633, 5);
  EXPECT_EQ(e.mp3_frames, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(e.seeks, (std::vector<int32_t>{1633, 1117, 1117 + 2940 - 2304}));
  // 100 bytes, less than one frame: no block, and the latency grows by the frame's length.
  e = Emit(3, 735, 576, 0, 0, 100);
  EXPECT_EQ(e.mp3_frames, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(e.seeks, (std::vector<int32_t>{0, 735, 1470, 2205}));
  EXPECT_EQ(e.blocks, 0u);
  // A negative start latency (a stored value above 32767) sends nothing until the frames catch up.
  e = Emit(2, 2940, 1152, -3000, 10);
  EXPECT_EQ(e.mp3_frames, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(e.seeks, (std::vector<int32_t>{-3000, -60, -60 + 2940 - 2304}));
}

TEST(AudioPass, BlocksEndOnTheFramesTheEncoderWroteWhenTheirSizesDiffer) {
  // MPEG-2 Layer III at 22050 Hz: 24 kbit/s frames of 78 bytes and 32 kbit/s frames of 104 bytes
  // (72 x 32000 / 22050 = 104.49), as the encoder mixes them for a rate between the two.
  const int kinds[] = {3, 3, 4, 3, 3, 3, 4, 3, 3, 3};
  std::vector<uint8_t> data;
  std::vector<size_t> starts;
  for (int kind : kinds) {
    starts.push_back(data.size());
    const uint8_t header[4] = {0xFF, 0xF3, static_cast<uint8_t>(kind << 4), 0xC0};
    data.insert(data.end(), header, header + 4);
    data.resize(starts.back() + (kind == 3 ? 78 : 104), 0x55);
  }
  EXPECT_EQ(Mp3FrameLength(data.data(), 4, nullptr), 78u);
  SwfAnimation movie;
  const uint8_t* cursor = data.data();
  uint32_t remaining = static_cast<uint32_t>(data.size());
  int16_t latency = 0;
  // 1470 samples a frame: 2, 3, 2, 3 frames of 576 (nominal 80 bytes would cut them apart).
  const size_t expected_ends[] = {2, 5, 7, 10};
  for (size_t end : expected_ends) {
    ASSERT_EQ(EmitSoundStreamBlock(576, 80, 1470, &latency, &cursor, &remaining, movie.NewFrame(true)), 0);
    EXPECT_EQ(cursor, data.data() + (end < 10 ? starts[end] : data.size())) << end;
  }
  EXPECT_EQ(remaining, 0u);
}

TEST(AudioPass, CountsThatDoNotFitSixteenBitsAreRefusedNotWrapped) {
  SwfAnimation movie;
  SwfFrame* frame = movie.NewFrame(true);
  std::vector<uint8_t> data(200 * 417);
  const struct {
    double per_swf_frame;
    int16_t latency;
    uint32_t bytes;
  } cases[] = {
      {70000, 0, 200 * 417},   // 61 frames of 1152 samples: 70272 samples in one block
      {2940, 30000, 0 + 100},  // no whole frame: the latency would pass 32767
  };
  for (const auto& c : cases) {
    int16_t latency = c.latency;
    const uint8_t* cursor = data.data();
    uint32_t remaining = c.bytes;
    EXPECT_EQ(EmitSoundStreamBlock(1152, 417, c.per_swf_frame, &latency, &cursor, &remaining, frame), QX_ERR_RANGE);
    EXPECT_EQ(latency, c.latency);
    EXPECT_EQ(remaining, c.bytes);
    EXPECT_EQ(frame->ControlTagCount(), 0u);
  }
}

TEST(AudioPass, TheHandleGrowsGeometricallyAndKeepsEveryByte) {
  EXPECT_EQ(MP3::MemHandleOutput<MP3::NoxType>::GrownSize(8192, 8193), 16385u);
  EXPECT_EQ(MP3::MemHandleOutput<MP3::NoxType>::GrownSize(1 << 20, (1 << 20) + 1), 2u << 20);

  const void* suite = nullptr;
  ASSERT_EQ(tessary::BasicSuite()->AcquireSuite("QXGP Memory Suite", 1, &suite), 0);
  const auto* memory = static_cast<const QXGP_MemorySuite1*>(suite);
  QXGP_MemHandle handle = nullptr;
  ASSERT_EQ(memory->NewMemHandle(0, "audio buffer", 0x2000, 1, &handle), 0);
  uint32_t total = 0;
  MP3::MemHandleOutput<MP3::NoxType> output(memory, &handle, &total);
  std::set<size_t> sizes;
  std::vector<uint8_t> block(417);
  for (uint32_t i = 0; i < 5000; ++i) {
    for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<uint8_t>(i + k);
    uint32_t count = static_cast<uint32_t>(block.size());
    ASSERT_EQ(output.Write(block.data(), &count), 0);
    size_t size = 0;
    memory->GetMemHandleSize(handle, &size);
    sizes.insert(size);
  }
  EXPECT_EQ(total, 5000u * 417);
  EXPECT_LE(sizes.size(), 10u);  // about 2 MB from 8 KB: doublings, not 254 steps of 8 KB
  void* base = nullptr;
  ASSERT_EQ(memory->LockMemHandle(handle, &base), 0);
  const uint8_t* bytes = static_cast<const uint8_t*>(base);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[417 * 4999 + 5], static_cast<uint8_t>(4999 + 5));
  memory->UnlockMemHandle(handle);

  // A total that would pass 4 GiB is refused and not raised.
  uint32_t big = 0xFFFFFFF0u;
  MP3::MemHandleOutput<MP3::NoxType> full(memory, &handle, &big);
  uint32_t count = 0x20;
  EXPECT_EQ(full.Write(block.data(), &count), QX_ERR_RANGE);
  EXPECT_EQ(big, 0xFFFFFFF0u);
  memory->FreeMemHandle(handle);
  tessary::BasicSuite()->ReleaseSuite("QXGP Memory Suite", 1);
}

}  // namespace
}  // namespace pelagon
