// The granule driver's protocol: open validation, the one-granule lag, the drain, argument errors
// that change nothing, and the interface table's build selection.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mp3/core/core_state.h"
#include "mp3/front/core_api.h"
#include "tests/mp3/support/core_encode.h"
#include "tests/mp3/support/core_signals.h"

namespace mp3::test {
namespace {

// Drives the encoder core through its handle-based calls and reads counters inside the handle to
// see what each call did. Settings open a handle, core_info gives the output capacity it needs,
// and interleaved floats go in one granule per call. Each call quantises the granule before the
// one it receives, so input is ended by empty calls until -2 comes back, or by one empty call and
// then a flush. The last test switches the process-wide table between the x87 and SSE2 entry
// points.
struct OpenCase {
  const char* name;
  void (*edit)(CoreSettings&);
};

TEST(CoreDriver, OpenRefusesInvalidSettings) {
  // Each edit starts from settings that open successfully, so the refusal comes from the edit.
  // Some edits change two fields to isolate one rule: three channels are set on both sides so that
  // coded does not exceed input, and 15000 bit/s is paired with 22050 Hz because 44100 Hz already
  // refuses rates that low. 15000 over two channels is 7500 each.
  const OpenCase cases[] = {
      {"no input channels", [](CoreSettings& s) { s.input_channels = 0; }},
      {"three channels", [](CoreSettings& s) { s.input_channels = s.coded_channels = 3; }},
      {"coded above input", [](CoreSettings& s) { s.input_channels = 1; }},
      {"rate not one of nine", [](CoreSettings& s) { s.sample_rate = 44000; }},
      {"bit rate too low for MPEG-1", [](CoreSettings& s) { s.bit_rate = 24000; }},
      {"bit rate too high", [](CoreSettings& s) { s.bit_rate = 384000; }},
      {"under 8000 per channel", [](CoreSettings& s) { s.sample_rate = 22050, s.bit_rate = 15000; }},
      {"dual channel with mid/side", [](CoreSettings& s) { s.dual_channel = 1; }},
      {"maximum rate without analysis", [](CoreSettings& s) { s.max_bit_rate = 320000; }},
      {"quality above 100", [](CoreSettings& s) { s.quality_mode = 1, s.quality = 101; }},
      {"queue of two", [](CoreSettings& s) { s.lookahead_length = 2; }},
  };
  for (const OpenCase& c : cases) {
    CoreSettings s = core_front_settings(44100, 128000, 2);
    c.edit(s);
    CoreHandle h = reinterpret_cast<CoreHandle>(&s);  // must be cleared on failure
    EXPECT_EQ(core_open_sse2(&h, &s), 1) << c.name;
    EXPECT_EQ(h, nullptr) << c.name;
  }
  EXPECT_EQ(core_open_sse2(nullptr, nullptr), 1);
}

TEST(CoreDriver, InfoReportsDelayCapacityAndBandwidth) {
  const CoreSettings s = core_front_settings(44100, 128000, 2);
  CoreHandle h = nullptr;
  ASSERT_EQ(core_open_sse2(&h, &s), 0);
  CoreInfo info{};
  EXPECT_EQ(core_info(h, &info), 0);
  EXPECT_EQ(info.delay, 1201);
  EXPECT_EQ(info.granules_per_frame, 2);
  EXPECT_GT(info.min_output_bytes, 2 * 418);
  // (22050 / 576) x (3343 - 288) / (2 x 2 x 1.85)
  EXPECT_NEAR(info.bandwidth, 15804.0f, 2.0f);
  // A null info pointer is accepted and still returns 0, and closing a null handle is allowed.
  EXPECT_EQ(core_info(h, nullptr), 0);
  core_close(h);
  core_close(nullptr);
}

class Drive {
 public:
  // The buffer is sized to exactly the capacity core_info asks for, so the tests run at the
  // smallest size the core accepts. The object owns the handle and closes it once, so it must not
  // be copied.
  explicit Drive(const CoreSettings& s) {
    EXPECT_EQ(core_open_sse2(&h_, &s), 0);
    CoreInfo info{};
    core_info(h_, &info);
    out_.resize(size_t(info.min_output_bytes));
  }
  ~Drive() { core_close(h_); }
  // A capacity of -1 stands for the whole buffer. The zeroed side buffer is passed only when a
  // pending count is given, so both arguments are null or both are set.
  int32_t call(const float* p, int32_t count, int32_t* produced, int32_t capacity = -1, int32_t* pending = nullptr) {
    int32_t marker = 0;
    static const uint8_t anc[8] = {};
    return core_encode_granule_sse2(h_, p, count, out_.data(), capacity < 0 ? int32_t(out_.size()) : capacity,
                                    produced, pending != nullptr ? anc : nullptr, pending, &marker);
  }
  CoreHandle h_ = nullptr;
  std::vector<uint8_t> out_;
};

TEST(CoreDriver, DrainProtocol) {
  const auto in = core_sine(576 * 8, 2, 440, 44100, 0.5);
  Drive d(core_front_settings(44100, 128000, 2));
  int32_t produced = -1;
  // The count is in floats, not sample pairs: 576 samples x 2 channels = 1152.
  ASSERT_EQ(d.call(in.data(), 1152, &produced), 0);
  EXPECT_EQ(produced, 0);  // the first granule is only analysed
  EXPECT_EQ(d.h_->quantised_granules, 0);
  int32_t total = 0;
  for (int32_t g = 1; g < 8; ++g) {
    ASSERT_EQ(d.call(in.data() + 1152 * g, 1152, &produced), 0);
    total += produced;
  }
  EXPECT_EQ(d.h_->quantised_granules, 7);
  ASSERT_EQ(d.call(nullptr, 0, &produced), 0);  // quantises the last granule
  EXPECT_EQ(d.h_->quantised_granules, 8);
  total += produced;
  ASSERT_EQ(d.call(nullptr, 0, &produced), 0);  // the queued frames follow
  EXPECT_GT(produced, 0);
  total += produced;
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.call(nullptr, 0, &produced), -2);
    EXPECT_EQ(produced, 0);
  }
  EXPECT_EQ(d.call(in.data(), 1152, &produced), -2);  // samples after the end are never taken
  // Eight granules at two per frame make four frames, and 4 x 417 = 1668 bytes must come out over
  // all calls, however they are split between them.
  EXPECT_EQ(total, 4 * 417);  // four frames of 128 kbit/s at 44.1 kHz without padding
}

TEST(CoreDriver, FlushRefusesABufferBelowTheMinimumCapacity) {
  const auto in = core_sine(576 * 8, 2, 440, 44100, 0.5);
  Drive d(core_front_settings(44100, 128000, 2));
  int32_t produced = 0, total = 0;
  for (int32_t g = 0; g < 8; ++g) {
    ASSERT_EQ(d.call(in.data() + 1152 * g, 1152, &produced), 0);
    total += produced;
  }
  ASSERT_EQ(d.call(nullptr, 0, &produced), 0);  // quantises the last granule
  total += produced;
  const int32_t capacity = int32_t(d.out_.size());
  std::vector<uint8_t> small(size_t(capacity - 1), 0xAB);
  int32_t bytes = 12345;
  // One byte too few and a null buffer both return 2, before the byte count or the buffer is
  // written. The queued frames survive the refusals, which the successful flush below relies on.
  EXPECT_EQ(core_flush_sse2(d.h_, small.data(), capacity - 1, &bytes), 2);
  EXPECT_EQ(core_flush_x87(d.h_, nullptr, capacity, &bytes), 2);
  EXPECT_EQ(bytes, 12345);
  for (uint8_t b : small) ASSERT_EQ(b, 0xAB);
  // Sentinels past the capacity show that nothing is written beyond it.
  std::vector<uint8_t> room(size_t(capacity) + 64, 0xCD);
  ASSERT_EQ(core_flush_sse2(d.h_, room.data(), capacity, &bytes), 0);
  EXPECT_GT(bytes, 0);
  EXPECT_LE(bytes, capacity);
  for (size_t i = size_t(capacity); i < room.size(); ++i) ASSERT_EQ(room[i], 0xCD);
  EXPECT_EQ(total + bytes, 4 * 417);  // the frames the drain protocol gives
}

TEST(CoreDriver, ArgumentErrorsChangeNothing) {
  const auto in = core_sine(576 * 4, 2, 440, 44100, 0.5);
  Drive d(core_front_settings(44100, 128000, 2));
  int32_t produced = 0;
  ASSERT_EQ(d.call(in.data(), 1152, &produced), 0);
  const int32_t inputs = d.h_->input_granules, quantised = d.h_->quantised_granules;
  GranuleRecord* head = d.h_->head;
  int32_t negative = -1;
  // Each row has one kind of fault. For stereo, 1151 is odd and so splits a pair, 1154 is even but
  // above the 1152 maximum, and 1153 is both. A capacity of 100 is refused even with no samples,
  // and a negative pending count returns 5.
  struct Case {
    int32_t count, capacity, expected;
    int32_t* pending;
  } cases[] = {{1153, -1, 1, nullptr}, {1151, -1, 1, nullptr}, {1154, -1, 1, nullptr},
               {1152, 100, 2, nullptr}, {0, 100, 2, nullptr},  {1152, -1, 5, &negative}};
  for (const Case& c : cases) {
    produced = 12345;
    EXPECT_EQ(d.call(in.data(), c.count, &produced, c.capacity, c.pending), c.expected) << c.count;
    EXPECT_EQ(produced, 12345);
    EXPECT_EQ(d.h_->input_granules, inputs);
    EXPECT_EQ(d.h_->quantised_granules, quantised);
    EXPECT_EQ(d.h_->head, head);
    EXPECT_EQ(d.h_->running, 1);
  }
  EXPECT_EQ(d.call(in.data(), 1152, &produced), 0);
  // The next valid call advances by exactly one granule, so the refused calls neither consumed
  // input nor left the lag out of step.
  EXPECT_EQ(d.h_->quantised_granules, quantised + 1);
}

TEST(CoreDriver, StereoInputWithOneCodedChannelIsTheMean) {
  // L = -R codes as silence in one channel; L = R as the signal itself.
  auto in = core_sine(44100 / 4, 2, 1000, 44100, 0.5);
  for (size_t i = 0; i < in.size(); i += 2) in[i + 1] = -in[i];
  CoreSettings s = core_front_settings(44100, 64000, 2);
  s.coded_channels = 1;
  const CoreRun cancel = core_run(in, s);
  ASSERT_TRUE(cancel.opened);
  // The mean of x and -x is 0 for each pair. Since this is a maximum, zero here means no granule
  // spent any bits on its coded spectrum.
  EXPECT_EQ(cancel.max_part2_3_length, 0);
  for (size_t i = 0; i < in.size(); i += 2) in[i + 1] = in[i];
  const CoreRun same = core_run(in, s);
  EXPECT_GT(same.max_part2_3_length, 100);
}

TEST(CoreDriver, MonoInputShorterGranulePadded) {
  Drive d(core_front_settings(22050, 32000, 1));
  const auto in = core_sine(300, 1, 440, 22050, 0.5);
  int32_t produced = 0;
  // 300 of 576 samples still count as one granule. This call only stores it, and the empty call
  // after it does the quantising.
  EXPECT_EQ(d.call(in.data(), 300, &produced), 0);
  EXPECT_EQ(d.call(nullptr, 0, &produced), 0);
  EXPECT_EQ(d.h_->quantised_granules, 1);
}

TEST(CoreApi, VersionCheckAndBuildSelection) {
  int32_t version = 0;
  EXPECT_EQ(core_api_init(0x630012, &version), 3);
  // A refused version still reports the supported one, so a caller can learn it from the failed
  // call.
  EXPECT_EQ(version, 0x630011);
  EXPECT_EQ(core_api_init(0x630011, nullptr), 0);
  const ProcessorFeatures x87{true, false, false, false}, sse2{true, true, true, true};
  core_api_install(x87);
  // The table is copied by value, because installing the SSE2 entries overwrites the global one.
  // The copy then shows which entries differ between builds and which are shared.
  const CoreApiTable plain = core_api_table;
  EXPECT_EQ(plain.open, &core_open_x87);
  EXPECT_EQ(plain.flush, &core_flush_x87);
  EXPECT_EQ(plain.encode_granule, &core_encode_granule_x87);
  core_api_install(sse2);
  EXPECT_EQ(core_api_table.open, &core_open_sse2);
  EXPECT_EQ(core_api_table.flush, &core_flush_sse2);
  EXPECT_EQ(core_api_table.encode_granule, &core_encode_granule_sse2);
  EXPECT_EQ(core_api_table.close, plain.close);
  EXPECT_EQ(core_api_table.info, plain.info);
  EXPECT_EQ(core_api_table.getter5, plain.getter5);
  EXPECT_EQ(core_api_table.getter8, plain.getter8);
  // On this machine the SSE2 build is the one selected.
  EXPECT_EQ(core_api_init(0x630011, nullptr), 0);
  EXPECT_EQ(core_api_table.open, &core_open_sse2);
  // A handle opened under an injected x87 processor carries the x87 kernels.
  const CoreSettings s = core_front_settings(44100, 128000, 2);
  CoreHandle h = nullptr;
  ASSERT_EQ(core_api_open(&h, &s, x87), 0);
  EXPECT_EQ(h->quant->kernels, &quant_kernels_x87);
  core_api_close(h);
  // The table outlives this test, so the kernels and the SSE2 entries are put back for tests that
  // run later in the same process.
  kernel_table_install();
  core_api_install(sse2);
}

}  // namespace
}  // namespace mp3::test
