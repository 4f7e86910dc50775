// The scalefactor-band edges as a real decoder applies them: a single line is attenuated by the
// scalefactor of its own band and by no other, at the first and last line of every band, for long
// and short blocks at all nine rates.
#include <gtest/gtest.h>

#include <cmath>

#include "support/bitstream_decode.h"
#include "support/bitstream_driver.h"

namespace {

using bitstream_test::GranuleInput;
using bitstream_test::StreamConfig;
using bitstream_test::StreamWriter;

constexpr int kGroup = 4;          // granules per probe: one with the line, three to let it fade
constexpr int32_t kScalefactor = 4;  // 2^-2 in amplitude: -12.04 dB

struct Probe {
  int32_t line;       // in bitstream order
  int32_t band;       // scalefactor index that is set, or -1
  bool attenuated;    // whether the line lies in that band
  int32_t reference;  // index of the probe with the same line and no scalefactor
};

double db(double x) { return 10 * std::log10(x); }

void check_rate(int32_t rate, bool short_blocks) {
  SCOPED_TRACE(testing::Message() << rate << " Hz" << (short_blocks ? " short" : " long"));
  const int32_t block = short_blocks ? 2 : 0;
  const std::vector<int32_t> starts = bitstream_test::band_starts(rate, block);
  // Scalefactor slots: long bands 0..20; short bands 0..11 in window b % 3 (slot 3b + w).
  const int32_t bands = short_blocks ? 12 : 21;
  const auto slot = [&](int32_t b) { return short_blocks ? 3 * b + b % 3 : b; };
  const auto first_line = [&](int32_t b) { return starts[slot(b)]; };
  const auto last_line = [&](int32_t b) { return starts[slot(b) + 1] - 1; };
  std::vector<Probe> probes;
  std::vector<int32_t> ref_of_line(576, -1);
  const auto reference = [&](int32_t line) {
    if (ref_of_line[line] < 0) {
      ref_of_line[line] = int32_t(probes.size());
      probes.push_back({line, -1, false, -1});
    }
    return ref_of_line[line];
  };
  for (int32_t b = 0; b < bands; ++b) {
    for (int32_t line : {first_line(b), last_line(b)}) probes.push_back({line, slot(b), true, 0});
    if (b + 1 < bands || !short_blocks) probes.push_back({first_line(b + 1) , slot(b), false, 0});
    if (b > 0) probes.push_back({last_line(b - 1), slot(b), false, 0});
  }
  const size_t tests = probes.size();
  for (size_t i = 0; i < tests; ++i) probes[i].reference = reference(probes[i].line);

  StreamConfig cfg;
  cfg.sample_rate = rate;
  cfg.bit_rate = rate >= 32000 ? 128000 : (rate >= 16000 ? 64000 : 32000);
  cfg.header_mode = 3;
  StreamWriter w(cfg);
  for (const Probe& p : probes) {
    for (int k = 0; k < kGroup; ++k) {
      GranuleInput g;
      // Short probes: short, stop, long, start, so each window sequence is a legal one.
      g.ch[0].block_type = short_blocks ? std::array{2, 3, 0, 1}[k] : 0;
      g.ch[0].global_gain = 20;
      if (k == 0) {
        g.ch[0].values[p.line] = 6;
        if (p.band >= 0) g.ch[0].scalefactor[p.band] = kScalefactor;
      }
      ASSERT_TRUE(w.add(g)) << w.error();
    }
  }
  ASSERT_TRUE(w.finish());
  ASSERT_EQ(w.trimmed_lines, 0);

  std::vector<bitstream_test::Decoded> decoded{bitstream_test::decode_mpg123(w.bytes())};
  if (rate != 24000) decoded.push_back(bitstream_test::decode_ffmpeg(w.bytes()));  // wrong table there
  for (const auto& d : decoded) {
    ASSERT_EQ(d.messages, "");
    ASSERT_GE(d.samples.size(), probes.size() * kGroup * 576);
    std::vector<double> energy(probes.size(), 0.0);
    for (size_t i = 0; i < probes.size(); ++i)
      for (size_t s = i * kGroup * 576; s < (i + 1) * kGroup * 576; ++s) energy[i] += double(d.samples[s]) * d.samples[s];
    for (size_t i = 0; i < tests; ++i) {
      const Probe& p = probes[i];
      ASSERT_GT(energy[p.reference], 0.0);
      const double change = db(energy[i] / energy[p.reference]);
      const double expected = p.attenuated ? -10 * std::log10(std::pow(2.0, kScalefactor)) : 0.0;
      EXPECT_NEAR(change, expected, 0.5) << "line " << p.line << ", scalefactor slot " << p.band;
    }
  }
}

TEST(BitstreamBands, EveryBandEdgeAtEveryRate) {
  for (int32_t rate : {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000}) {
    check_rate(rate, false);
    check_rate(rate, true);
  }
}

}  // namespace
