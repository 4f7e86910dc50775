/*
 * Checks the tables and limits that the psychoacoustic model is set up with: partitions derived
 * from scalefactor bands, the spreading table, and a PsyConfig for several rates, bit rates and
 * bandwidths. The LiteConfig fixture fills its config in a fixed order, since the partition step
 * takes the counts and starts that psy_configure wrote, and the threshold step comes last. Fixture
 * tests share one config and one spreading table, which the fixture owns and must free before
 * configuring again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mp3/core/psy_config.h"
#include "mp3/core/scalefactor_bands.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {
namespace {

TEST(PsyConfig, PartitionsFromBands) {
  // The partition list carries an end entry at pstarts[pcount], so the array needs room beyond the
  // largest count.
  int32_t starts[40], count = 0, pstarts[kPsyMaxPartitions + 4], pcount = 0;
  ASSERT_EQ(sfb_table_lookup(44100, 0, starts, &count), 0);
  partitions_from_sfb(count, starts, &pcount, pstarts, 1);
  EXPECT_EQ(pcount, 76);
  EXPECT_EQ(pstarts[pcount], 576);
  partitions_from_sfb(count, starts, &pcount, pstarts, 0);
  EXPECT_EQ(pcount, 22);
}

TEST(PsyConfig, SpreadingTable) {
  float* t = psy_spreading_table();
  ASSERT_NE(t, nullptr);
  const double u = 0.474;
  // The spreading function in dB, turned into a power ratio. At u = 0.474 it is 15.811 + 3.555 -
  // 19.366, about 0 dB, so entry 150 is the peak, close to 1, and both ends of the table lie below
  // it.
  EXPECT_NEAR(t[150], std::pow(10.0, (15.811 + 7.5 * u - 17.5 * std::sqrt(1 + u * u)) / 10), 1e-4);
  EXPECT_NEAR(t[150], 1.0, 0.01);
  EXPECT_LT(t[649], t[150]);
  EXPECT_LT(t[0], t[150]);
  mem_free(t, "", 0);
}

class LiteConfig : public ::testing::Test {
 protected:
  // Each call allocates a new spreading table and overwrites the pointer to the last one, so a
  // test that calls this repeatedly must free in between.
  void configure(int32_t rate, int32_t br, float bw, int32_t bt, int32_t ms = 1) {
    spreading = psy_spreading_table();
    c = PsyConfig{};
    c.mid_side_enabled = ms;
    ASSERT_EQ(psy_configure(br, rate, bw, bt, &c), 0);
    float scratch[kPsyMaxPartitions];
    psy_partitions_init(bt == 2 ? 192 : 576, rate, c.partition_count, c.partition_starts, 0, c.bark_value,
                        &c.bark_resolution, c.norm, scratch, spreading, c.slope_down, c.slope_up);
    psy_ath_init(c.partition_count, &c);
  }
  void TearDown() override { mem_free(spreading, "", 0); }
  float* spreading = nullptr;
  PsyConfig c{};
};

TEST_F(LiteConfig, ValuesAt44100) {
  configure(44100, 128000, 22050.0f, 0);
  EXPECT_EQ(c.partition_count, 22);
  EXPECT_EQ(c.lowpass_line, 576);
  EXPECT_EQ(c.bands_below_lowpass, 22);
  EXPECT_EQ(c.tonality_limit, 512);
  EXPECT_EQ(c.nmt, 8.0f);
  EXPECT_EQ(c.tmn, 29.0f);
  EXPECT_EQ(c.loudness_reference, 1000.0f);
  EXPECT_EQ(c.intensity_enabled, 0);
  EXPECT_EQ(c.version_index, 0);
  // Bark values are held in hundredths and stop at 2400.
  EXPECT_EQ(c.bark_value[21], 2400);  // the top band's mean bark is above 24
  // Band 0 of 44100 Hz (lines 0-3) lies below bark 1: absolute threshold of 15 dB or the upper
  // neighbour's, over 4 lines.
  const int32_t lower = int32_t(0.5f * c.bark_value[0] / 100.0f);
  // Half the sum of two neighbours is the midpoint between them. As no value passes 2400, the
  // index never passes 24, the last entry of the table below.
  const int32_t upper = int32_t(0.5f * float(c.bark_value[0] + c.bark_value[1]) / 100.0f);
  const double ath_db[25] = {15, 10, 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 10, 20, 30};
  const double a = std::min(ath_db[lower], ath_db[upper]);
  // For a = 15 this is 4 * 16887.8 * 10^-5.5, about 0.214; for a = 10 about 0.068.
  EXPECT_NEAR(c.ath[0], 4 * 16887.8 * std::pow(10.0, (a - 70) / 10), 1e-3);
  EXPECT_EQ(c.min_snr[0], 20.0f);
  EXPECT_EQ(c.min_snr[21], 0.0f);
  for (int i = 1; i < 22; ++i) {
    EXPECT_GT(c.slope_up[i], 0.0f);
    EXPECT_LE(c.slope_up[i], 1.0f);
  }
  // The lowest band has no neighbour below it and the highest none above, so these end slopes are
  // zero.
  EXPECT_EQ(c.slope_up[0], 0.0f);
  EXPECT_EQ(c.slope_down[21], 0.0f);
  // The norms undo the spreading of a flat energy.
  float ones[22], spread[22];
  for (float& x : ones) x = 1.0f;
  psy_spread(ones, nullptr, 22, spreading, c.bark_value, spread, nullptr);
  for (int i = 0; i < 22; ++i) EXPECT_NEAR(spread[i] * c.norm[i], 1.0f, 1e-5);
}

TEST_F(LiteConfig, BitRateSwitches) {
  struct Case {
    int32_t br, intensity, ms;
  };
  // The cases sit on both sides of each switch: intensity stereo is on below 96000, and mid/side,
  // requested in every case, is turned off only above 192000.
  for (const Case& k : {Case{95999, 1, 1}, Case{96000, 0, 1}, Case{192000, 0, 1}, Case{192001, 0, 0}}) {
    configure(22050, k.br, 11025.0f, 0);
    EXPECT_EQ(c.intensity_enabled, k.intensity) << k.br;
    EXPECT_EQ(c.mid_side_enabled, k.ms) << k.br;
    TearDown();
  }
  // The last table is already freed; without this the framework's own TearDown would free it a
  // second time.
  spreading = nullptr;
}

TEST_F(LiteConfig, ShortBlocksAndLowpass) {
  configure(22050, 48000, 8000.0f, 2);
  EXPECT_EQ(c.windows, 3);
  EXPECT_EQ(c.band_count, 13);
  EXPECT_EQ(c.lowpass_line, int32_t(192 * (2 * 8000.0 / 22050)));
  EXPECT_EQ(c.tonality_limit, c.lowpass_line);
  EXPECT_FLOAT_EQ(c.loudness_reference, 1000.0f / 9);
  EXPECT_EQ(c.version_index, 1);
  // A band that straddles the cutoff still counts as below it: its start decides. The first band
  // not counted starts at or after the cutoff line.
  for (int b = 0; b < c.bands_below_lowpass; ++b) EXPECT_LT(c.band_starts[b], c.lowpass_line);
  EXPECT_GE(c.band_starts[c.bands_below_lowpass], c.lowpass_line);
}

}  // namespace
}  // namespace mp3
