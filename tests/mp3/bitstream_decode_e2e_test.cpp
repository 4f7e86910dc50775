// Streams of the back end decoded by ffmpeg and mpg123 as black boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mp3/core/scalefactor_bands.h"
#include "mp3/core/tables/layer3_tables.h"
#include "support/bitstream_decode.h"
#include "support/bitstream_driver.h"
#include "support/bitstream_parse.h"

namespace {

using bitstream_test::GranuleInput;
using bitstream_test::StreamConfig;
using bitstream_test::StreamWriter;

struct Case {
  int32_t rate, bit_rate, mode, crc;
  bool short_blocks;
};

std::string name(const Case& c) {
  return std::to_string(c.rate) + " Hz, " + std::to_string(c.bit_rate) + " bit/s, mode " + std::to_string(c.mode) +
         (c.crc ? ", CRC" : "") + (c.short_blocks ? ", short blocks" : "");
}

std::vector<uint8_t> random_stream(const Case& c, int granules, uint32_t seed) {
  StreamConfig cfg;
  cfg.sample_rate = c.rate;
  cfg.bit_rate = c.bit_rate;
  cfg.header_mode = c.mode;
  cfg.mode_extension = c.mode == 1 ? 2 : 0;  // joint stereo with mid/side
  cfg.crc = c.crc;
  StreamWriter w(cfg);
  std::mt19937 rng(seed);
  for (int g = 0; g < granules; ++g) {
    GranuleInput input;
    const int32_t block = c.short_blocks ? bitstream_test::block_sequence(g) : 0;
    for (int ch = 0; ch < 2; ++ch) bitstream_test::random_channel(rng, input.ch[ch], block, 60);
    EXPECT_TRUE(w.add(input)) << w.error();
  }
  EXPECT_TRUE(w.finish());
  return w.bytes();
}

const Case kCases[] = {
    {44100, 128000, 3, 0, false}, {44100, 192000, 1, 0, true},  {48000, 160000, 0, 1, false},
    {32000, 96000, 1, 1, true},   {22050, 64000, 3, 0, true},   {24000, 56000, 1, 0, false},
    {16000, 48000, 0, 1, true},   {11025, 32000, 3, 1, false},  {12000, 40000, 1, 0, true},
    {8000, 24000, 0, 0, true},    {8000, 16000, 3, 1, false},   {22050, 80000, 1, 1, false},
};

TEST(BitstreamDecode, BothDecodersAcceptEveryVersionAndMode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(name(c));
    const int granules = 120;
    const auto bytes = random_stream(c, granules, uint32_t(c.rate * 7 + c.mode));
    const size_t channels = c.mode == 3 ? 1 : 2;
    const auto m = bitstream_test::decode_mpg123(bytes);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(m.messages, "");
    EXPECT_EQ(m.samples.size(), size_t(granules) * 576 * channels);
    if (c.rate == 24000) continue;  // Debian's ffmpeg has a wrong band table at this rate
    const auto f = bitstream_test::decode_ffmpeg(bytes, c.crc != 0);
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(f.messages, "");
    ASSERT_EQ(f.samples.size(), m.samples.size());
    // Both read the same spectrum: their outputs agree to rounding.
    double diff = 0, energy = 0;
    for (size_t i = 0; i < f.samples.size(); ++i) {
      diff += double(f.samples[i] - m.samples[i]) * (f.samples[i] - m.samples[i]);
      energy += double(m.samples[i]) * m.samples[i];
    }
    EXPECT_GT(energy, 0);
    EXPECT_LT(diff, energy * 1e-6);
  }
}

TEST(BitstreamDecode, FlippedSideInformationBitFailsTheCrc) {
  const Case c{44100, 128000, 1, 1, false};
  auto bytes = random_stream(c, 40, 5);
  std::string error;
  const auto frames = bitstream_test::parse_frames(bytes, &error);
  ASSERT_GE(frames.size(), 10u);
  EXPECT_EQ(bitstream_test::decode_ffmpeg(bytes, true).messages, "");
  // Any side-information bit after the CRC word is protected.
  bytes[size_t(frames[5].offset) + 6 + 20] ^= 0x10;
  const auto f = bitstream_test::decode_ffmpeg(bytes, true);
  EXPECT_NE(f.messages.find("CRC"), std::string::npos) << f.messages;
}

// Every big-values table over its range decodes to the same samples as the same spectrum coded
// with a table of the other code family.
TEST(BitstreamDecode, EveryHuffmanTableDecodesLikeAReferenceCoding) {
  struct Chunk {
    int32_t table, reference, lo, hi, gain;
  };
  std::vector<Chunk> chunks;
  for (int t = 1; t < 32; ++t) {
    if (t == 4 || t == 14) continue;
    const int32_t reference = t < 16 ? 24 : (t < 24 ? 31 : 23);
    const int32_t max = mp3::tables::huffman_big_values[t].max_abs_value;
    const int32_t small = std::min(max, 15);
    for (int rep = 0; rep < 4; ++rep) chunks.push_back({t, reference, 0, small, 30});
    if (max > 15) {
      for (int32_t lo = 15; lo <= max; lo = lo * 4) chunks.push_back({t, reference, lo, std::min(max, lo * 4), -60});
      chunks.push_back({t, reference, max - 3, max, -70});
    }
  }
  StreamConfig cfg;
  cfg.sample_rate = 44100;
  cfg.bit_rate = 320000;
  cfg.header_mode = 3;
  StreamWriter coded(cfg), reference(cfg);
  std::mt19937 rng(9);
  for (const Chunk& ch : chunks) {
    GranuleInput a;
    const int pairs = ch.lo >= 15 ? 32 : 80;
    for (int i = 0; i < 2 * pairs; ++i) {
      int32_t v = ch.lo + int32_t(rng() % uint32_t(ch.hi - ch.lo + 1));
      if (ch.lo >= 15 && rng() % 3 == 0) v = int32_t(rng() % 16);
      a.ch[0].values[i] = (rng() & 1) ? -v : v;
    }
    a.ch[0].values[2 * pairs - 1] = ch.hi;
    a.ch[0].global_gain = ch.gain;
    GranuleInput b = a;
    a.ch[0].force_table = ch.table;
    b.ch[0].force_table = ch.reference;
    ASSERT_TRUE(coded.add(a)) << coded.error() << " table " << ch.table;
    ASSERT_TRUE(reference.add(b)) << reference.error();
  }
  if (chunks.size() % 2) {
    coded.add(GranuleInput{});
    reference.add(GranuleInput{});
  }
  ASSERT_TRUE(coded.finish());
  ASSERT_TRUE(reference.finish());
  ASSERT_EQ(coded.trimmed_lines, 0);
  std::string error;
  const auto frames = bitstream_test::parse_frames(coded.bytes(), &error);
  ASSERT_EQ(error, "");
  for (size_t g = 0; g < chunks.size(); ++g) {
    ASSERT_EQ(frames[g / 2].gr[g % 2][0].table_select[0], chunks[g].table);
  }
  for (auto decode : {+[](const std::vector<uint8_t>& b) { return bitstream_test::decode_mpg123(b); },
                      +[](const std::vector<uint8_t>& b) { return bitstream_test::decode_ffmpeg(b); }}) {
    const auto x = decode(coded.bytes());
    const auto y = decode(reference.bytes());
    EXPECT_EQ(x.messages, "");
    ASSERT_EQ(x.samples.size(), y.samples.size());
    ASSERT_GE(x.samples.size(), chunks.size() * 576);
    // Compare granule by granule to name the table of a mismatch.
    for (size_t g = 0; g < chunks.size(); ++g) {
      double diff = 0, energy = 0;
      for (size_t i = g * 576; i < std::min(x.samples.size(), (g + 2) * 576 + 600); ++i) {
        diff += std::fabs(double(x.samples[i]) - y.samples[i]);
        energy += std::fabs(double(y.samples[i]));
      }
      EXPECT_EQ(diff, 0.0) << "table " << chunks[g].table << " values " << chunks[g].lo << ".." << chunks[g].hi;
      if (g < chunks.size() - 1) {
        EXPECT_GT(energy, 0.0);
      }
    }
  }
}

// A decoder reads the magnitude the standard gives to a pair of each table: the decoded output of
// a lone line of value v is v^(4/3) times that of value 1 (decoders are linear in the
// requantised line), with the sign, for the largest value of every table in both pair places.
TEST(BitstreamDecode, EveryHuffmanTableCarriesTheStandardValue) {
  struct Probe {
    int32_t table, x, y, gain_steps;  // gain lowered by 4 x gain_steps: a factor 2^-gain_steps
  };
  std::vector<Probe> probes = {{1, 1, 0, 0}, {1, 0, 1, 0}};  // references
  for (int t = 1; t < 32; ++t) {
    if (t == 4 || t == 14) continue;
    const int32_t max = mp3::tables::huffman_big_values[t].max_abs_value;
    const int32_t steps = int32_t(std::floor(std::log2(std::pow(double(max), 4.0 / 3.0))));
    probes.push_back({t, max, 0, steps});
    probes.push_back({t, 0, -max, steps});
    probes.push_back({t, -max, max - 1, steps});
  }
  StreamConfig cfg;
  cfg.sample_rate = 48000;
  cfg.bit_rate = 256000;
  cfg.header_mode = 3;
  StreamWriter w(cfg);
  constexpr int kSpan = 3;  // a lone granule's output fades within three granules
  for (const Probe& p : probes) {
    for (int k = 0; k < kSpan; ++k) {
      GranuleInput g;
      if (k == 0) {
        g.ch[0].values[0] = p.x;
        g.ch[0].values[1] = p.y;
        g.ch[0].global_gain = 20 - 4 * p.gain_steps;
        g.ch[0].force_table = p.table;
      }
      ASSERT_TRUE(w.add(g)) << w.error();
    }
  }
  if (probes.size() * kSpan % 2) w.add(GranuleInput{});
  ASSERT_TRUE(w.finish());
  for (auto decode : {+[](const std::vector<uint8_t>& b) { return bitstream_test::decode_mpg123(b); },
                      +[](const std::vector<uint8_t>& b) { return bitstream_test::decode_ffmpeg(b); }}) {
    const auto d = decode(w.bytes());
    ASSERT_EQ(d.messages, "");
    ASSERT_GE(d.samples.size(), probes.size() * kSpan * 576);
    const auto window = [&](size_t i) { return d.samples.data() + i * kSpan * 576; };
    const auto dot = [&](const float* a, const float* b) {
      double s = 0;
      for (int i = 0; i < kSpan * 576; ++i) s += double(a[i]) * b[i];
      return s;
    };
    const float* ref_x = window(0);
    const float* ref_y = window(1);
    const double ex = dot(ref_x, ref_x), ey = dot(ref_y, ref_y);
    ASSERT_GT(ex, 0);
    for (size_t i = 2; i < probes.size(); ++i) {
      const Probe& p = probes[i];
      // Least-squares fit of the probe's output to the two references: the line amplitudes.
      const float* out = window(i);
      const double cxy = dot(ref_x, ref_y);
      const double bx = dot(out, ref_x), by = dot(out, ref_y);
      const double det = ex * ey - cxy * cxy;
      const double ax = (bx * ey - by * cxy) / det * std::ldexp(1.0, p.gain_steps);
      const double ay = (by * ex - bx * cxy) / det * std::ldexp(1.0, p.gain_steps);
      const auto expect = [](int32_t v) { return (v < 0 ? -1 : 1) * std::pow(std::abs(double(v)), 4.0 / 3.0); };
      // Float rounding in the decoder lets a little of a large line show in the other place.
      const double floor = 1e-6 * std::max(std::fabs(expect(p.x)), std::fabs(expect(p.y)));
      EXPECT_NEAR(ax, expect(p.x), 1e-3 * std::max(1.0, std::fabs(expect(p.x))) + floor) << "table " << p.table;
      EXPECT_NEAR(ay, expect(p.y), 1e-3 * std::max(1.0, std::fabs(expect(p.y))) + floor) << "table " << p.table;
    }
  }
}

// The checks above mean something: a damaged stream makes both decoders speak.
TEST(BitstreamDecode, DamagedSideInformationIsReported) {
  const Case c{44100, 128000, 3, 0, false};
  auto bytes = random_stream(c, 40, 6);
  std::string error;
  const auto frames = bitstream_test::parse_frames(bytes, &error);
  auto reservoir = bytes;
  auto big_values = bytes;
  for (const auto& f : frames) {
    // main_data_begin 511 in every frame: far more than the stream holds at its start.
    reservoir[size_t(f.offset) + 4] = 0xFF;
    reservoir[size_t(f.offset) + 5] |= 0x80;
    // big_values of granule 0 (side-information bits 30..38) set to 511, beyond 288.
    big_values[size_t(f.offset) + 7] |= 0x03;
    big_values[size_t(f.offset) + 8] |= 0xFE;
  }
  EXPECT_NE(bitstream_test::decode_mpg123(reservoir).messages, "");
  const auto m = bitstream_test::decode_mpg123(big_values);
  const auto f = bitstream_test::decode_ffmpeg(big_values);
  EXPECT_TRUE(m.messages != "" || m.exit_code != 0);
  EXPECT_TRUE(f.messages != "" || f.exit_code != 0);
}

}  // namespace
