// Band layouts of the six-channel analysis per sample rate, and the smooth band weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/surround/band_layout.h"

namespace mp3 {
namespace {

// Each edge is the first bin after its band, so a list ends at the number of bins: 1024 / 2 + 1 =
// 513.
std::vector<int32_t> edges(const SurroundBandLayout& l) { return std::vector<int32_t>(l.edges, l.edges + l.count); }

TEST(SurroundBands, ParameterLayoutPerRate) {
  SurroundBandLayout l;
  ASSERT_EQ(surround_band_layout(&l, 44100, 1024, 2.0f, 200.0f, 1, false), 1);
  EXPECT_EQ(edges(l), (std::vector<int32_t>{5, 8, 11, 14, 19, 24, 31, 40, 51, 64, 81, 101, 127, 159, 198, 246, 307,
                                             382, 474, 513}));
  ASSERT_EQ(surround_band_layout(&l, 48000, 1024, 2.0f, 200.0f, 1, false), 1);
  EXPECT_EQ(edges(l), (std::vector<int32_t>{5, 7, 10, 13, 17, 22, 29, 37, 47, 59, 74, 93, 117, 146, 182, 226, 282,
                                             351, 436, 513}));
  ASSERT_EQ(surround_band_layout(&l, 32000, 1024, 2.0f, 200.0f, 1, false), 1);
  EXPECT_EQ(l.count, 18);
  EXPECT_EQ(l.edges[l.count - 1], 513);
}

// The first 80 bands are 5 bins wide and reach bin 400; the other 6 share the bins up to 513.
TEST(SurroundBands, CorrectionLayoutAndWeights) {
  SurroundBandLayout l;
  ASSERT_EQ(surround_band_layout(&l, 44100, 1024, 0.5f, 1.0f, 5, true), 1);
  EXPECT_EQ(l.count, 86);
  int32_t previous = 0;
  for (int32_t b = 0; b < l.count && l.edges[b] <= 400; ++b) {
    EXPECT_EQ(l.edges[b] - previous, 5) << "band " << b;
    previous = l.edges[b];
  }
  // Shows that the loop really got to bin 400 instead of stopping at an earlier edge.
  EXPECT_EQ(previous, 400);
  // Every bin's weights add up to 1; each band's curve covers its own bins.
  std::vector<double> sum(513, 0.0);
  previous = 0;
  for (int32_t b = 0; b < l.count; ++b) {
    // A band owns the bins from the previous edge up to its own. Its weight curve may reach into
    // the neighbours but must not start later or end sooner.
    EXPECT_LE(l.first_bin[b], previous);
    EXPECT_GE(l.first_bin[b] + l.bin_count[b], l.edges[b]);
    EXPECT_GE(l.first_bin[b], 0);
    EXPECT_LE(l.first_bin[b] + l.bin_count[b], 513);
    // The weights of all bands lie in one array; entry weight_offset[b] + i belongs to bin
    // first_bin[b] + i, and overlapping curves add up there.
    for (int32_t i = 0; i < l.bin_count[b]; ++i) sum[size_t(l.first_bin[b] + i)] += l.weights[l.weight_offset[b] + i];
    previous = l.edges[b];
  }
  for (size_t k = 0; k < sum.size(); ++k) EXPECT_NEAR(sum[k], 1.0, 1e-5) << "bin " << k;
  surround_band_layout_free(&l);
}

TEST(SurroundBands, TooManyBandsFail) {
  SurroundBandLayout l;
  // A fine resolution over a large transform asks for more than 99 bands.
  EXPECT_EQ(surround_band_layout(&l, 48000, 2048, 0.25f, 1.0f, 1, false), 0);
  // The transform length alone makes this fail: the same other arguments give 20 bands at length
  // 1024.
  EXPECT_EQ(surround_band_layout(&l, 48000, 3000, 2.0f, 200.0f, 1, false), 0);
}

}  // namespace
}  // namespace mp3
