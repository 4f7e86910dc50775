// The six-channel payload read back with the test parser: quantised slots survive the coding in
// both level modes (refined and coarse), with and without escapes, and whole packets from the
// path carry a valid header, CRC and payload that the parser consumes exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mp3/surround/param_coding.h"
#include "mp3/surround/param_frame.h"
#include "mp3/surround/surround.h"
#include "tests/mp3/support/surround_payload_parser.h"
#include "tests/mp3/support/surround_signals.h"

namespace mp3 {
namespace {

struct ContextCloser {
  SurroundContext* c;
  ~ContextCloser() { surround_close(&c); }
};

int32_t coarse_of_fine(int32_t v) { return v == 8 ? 4 : (v > 8 ? (v + (v & 1)) >> 1 : v >> 1); }

// Fills the two packet slots with values of the given spread around the centres.
void fill_slots(SurroundParamState& p, std::mt19937& rng, int32_t spread, int32_t bands) {
  for (int32_t s = 0; s < 2; ++s) {
    SurroundSlot& slot = p.slots[s];
    for (auto& a : slot.active) a = uint8_t(rng() & 1);
    for (int32_t box = 0; box < 5; ++box)
      for (int32_t b = 0; b < bands; ++b) {
        const int32_t fine = std::clamp(8 + int32_t(rng() % uint32_t(2 * spread + 1)) - spread, 0, 16);
        slot.fine[box][b] = fine;
        slot.coarse[box][b] = std::clamp(4 + int32_t(rng() % uint32_t(spread + 1)) - spread / 2, 0, 8);
      }
    for (int32_t b = 0; b < bands; ++b) slot.coherence[b] = std::clamp(7 - int32_t(rng() % uint32_t(spread + 1)), 0, 7);
  }
}

TEST(SurroundPayload, SlotsRoundTripThroughTheParser) {
  SurroundContext* c = surround_test::new_context();
  ASSERT_NE(c, nullptr);
  ContextCloser closer{c};
  c->delay_blocks = 0;  // code the filled slots directly
  std::mt19937 rng(11);
  int32_t refined = 0, coarse = 0;
  for (int trial = 0; trial < 120; ++trial) {
    const int32_t spread = trial % 4 == 0 ? 0 : (trial % 4 == 1 ? 1 : (trial % 4 == 2 ? 4 : 16));
    c->config.level_bit_budget = trial % 3 == 0 ? 0 : 100000;
    fill_slots(c->params, rng, spread, 20);
    const SurroundSlot s0 = c->params.slots[0], s1 = c->params.slots[1];
    BitWriter& w = c->coder.writer;
    surround_param_frame_write(&w, c, &c->params, kParamLevels);
    surround_param_frame_write(&w, c, &c->params, kParamCoherence);
    const int64_t bits = w.pending_bits;
    ASSERT_GT(bitwriter_finish(&w), 0);
    std::vector<uint8_t> bytes(w.buffer, w.buffer + (bits + 7) / 8);
    surround_test::BitReader r{&bytes};
    surround_test::ParsedPayload parsed;
    std::string error;
    ASSERT_TRUE(surround_test::parse_sections(r, surround_test::ParseOptions{}, &parsed, &error))
        << error << " trial " << trial;
    EXPECT_EQ(parsed.bits_used, bits);
    EXPECT_EQ(parsed.level_independent, 1);
    EXPECT_EQ(parsed.coherence_independent, 1);
    const SurroundSlot* slots[2] = {&s0, &s1};
    for (int32_t s = 0; s < 2; ++s) {
      const auto& p = parsed.slots[size_t(s)];
      for (int32_t ch = 0; ch < 6; ++ch) EXPECT_EQ(p.active[ch], slots[s]->active[ch]);
      const bool fine = c->config.level_bit_budget > 0;
      for (int32_t box = 0; box < 5; ++box)
        for (int32_t b = 0; b < (box == 2 ? 1 : 20); ++b) {
          const int32_t expected = fine ? coarse_of_fine(slots[s]->fine[box][b]) : slots[s]->coarse[box][b];
          ASSERT_EQ(p.coarse[size_t(box)][size_t(b)], expected) << "trial " << trial << " slot " << s << " box " << box;
          if (p.fine_flag == 1) {
            EXPECT_EQ(p.fine[size_t(box)][size_t(b)], slots[s]->fine[box][b]);
          }
        }
      if (p.fine_flag == 1) ++refined;
      if (p.fine_flag == 0) ++coarse;
      EXPECT_NE(p.fine_flag, fine ? 0 : 1);
      for (int32_t b = 0; b < 20; ++b) EXPECT_EQ(p.coherence[size_t(b)], slots[s]->coherence[b]);
    }
  }
  EXPECT_GT(refined, 0);
  EXPECT_GT(coarse, 0);
}

TEST(SurroundPayload, PacketsOfThePathParseWhole) {
  SurroundContext* c = surround_test::new_context();
  ContextCloser closer{c};
  std::mt19937 rng(2);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  // Channels at different, changing levels so that every parameter moves.
  const auto input = surround_test::six_channels(1152 * 16, [&](int32_t ch, int32_t f) {
    const float level = 2000.0f * float(1 + ch) * (1.0f + 0.8f * float(std::sin(f * 0.0007 * (ch + 1))));
    return level * noise(rng);
  });
  const auto run = surround_test::run_path(c, input);
  ASSERT_EQ(run.packets.size(), 16u);
  for (size_t i = 0; i < run.packets.size(); ++i) {
    surround_test::ParsedPayload parsed;
    std::string error;
    EXPECT_TRUE(surround_test::parse_packet(run.packets[i], surround_test::ParseOptions{}, &parsed, &error))
        << "packet " << i << ": " << error;
    EXPECT_LE(run.packets[i].size(), 89u) << "fits the ancillary bytes of a 44100 Hz frame";
  }
}

TEST(SurroundPayload, ParametersLineUpWithTheCoreDelay) {
  // A left-surround-only signal switched on at block 6: its +24 dB level difference shows in the
  // packets three blocks later.
  SurroundContext* c = surround_test::new_context();
  ContextCloser closer{c};
  std::mt19937 rng(9);
  std::normal_distribution<float> noise(0.0f, 3000.0f);
  const auto input = surround_test::six_channels(1152 * 8, [&](int32_t ch, int32_t f) {
    return ch == 4 && f >= 6 * 576 ? noise(rng) : 0.0f;
  });
  const auto run = surround_test::run_path(c, input);
  ASSERT_EQ(run.packets.size(), 8u);
  std::vector<int32_t> box3_band10;  // per coded block
  for (const auto& packet : run.packets) {
    surround_test::ParsedPayload parsed;
    std::string error;
    ASSERT_TRUE(surround_test::parse_packet(packet, surround_test::ParseOptions{}, &parsed, &error)) << error;
    for (const auto& slot : parsed.slots)
      box3_band10.push_back(slot.fine_flag == 1 ? slot.fine[3][10] : 2 * slot.coarse[3][10]);
  }
  // Block 6 reaches the stream as block 9; the window reaches the onset one block early.
  EXPECT_EQ(box3_band10[9], 16);
  EXPECT_EQ(box3_band10[10], 16);
  EXPECT_NE(box3_band10[7], 16);
}

}  // namespace
}  // namespace mp3
