// The processor probe on injected identification records, and the pseudo-random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mp3/front/cpu_probe.h"
#include "mp3/front/random_generator.h"

namespace mp3 {
namespace {

// Two separate groups of checks. The processor ones pass made-up identification records to the
// query function, or inject one as the current processor, so that the answers do not depend on the
// host. The records pack family, model and a low digit 3 into the signature (6 and 7 give 0x673),
// and their cache words have mostly distinct digits, so a wrong field shows in the answer. The
// generator ones work on state that lasts between calls, so the order of seeding, filling, saving
// and restoring matters.
CpuIdentification processor(const char* vendor, int32_t family, int32_t model, uint32_t standard) {
  CpuIdentification id;
  id.status = 1;
  // The vendor names used here have exactly 12 characters, so no terminator is copied.
  std::memcpy(id.vendor, vendor, 12);
  id.signature = static_cast<uint32_t>((family << 8) | (model << 4) | 3);
  id.standard = standard;
  id.tlb_small = 0x11223344u;
  id.tlb_large = 0x55667788u;
  id.l1_data = 0x40020140u;
  id.l2_cache = 0x02004140u;
  id.l2_tlb_large = 0x12345678u;
  return id;
}

constexpr uint32_t kFpu = 1u, kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;

TEST(CpuProbe, QueriesOnInjectedProcessors) {
  const auto intel = processor("GenuineIntel", 6, 7, kFpu | kMmx | kSse);
  EXPECT_EQ(cpu_query_record(intel, 0), 2);
  EXPECT_EQ(cpu_query_record(intel, 1), 19);
  for (const int32_t q : {2, 3, 30, 31, 47, 60}) EXPECT_EQ(cpu_query_record(intel, q), -1) << q;
  EXPECT_EQ(cpu_query_record(intel, 4), 1);
  EXPECT_EQ(cpu_query_record(intel, 5), 1);
  EXPECT_EQ(cpu_query_record(intel, 28), 1);
  EXPECT_EQ(cpu_query_record(intel, 29), 0);
  const auto amd = processor("AuthenticAMD", 5, 8, kFpu);
  EXPECT_EQ(cpu_query_record(amd, 0), 1);
  EXPECT_EQ(cpu_query_record(amd, 1), 4);
  for (const int32_t q : {2, 3, 30, 60}) EXPECT_EQ(cpu_query_record(amd, q), 0) << q;
  EXPECT_EQ(cpu_query_record(amd, 31), 0x11);  // byte 3 of the 4 KB-page TLB word
  EXPECT_EQ(cpu_query_record(amd, 34), 0x44);
  EXPECT_EQ(cpu_query_record(amd, 35), 0);     // large-page words answer on class 6 only
  EXPECT_EQ(cpu_query_record(amd, 39), 0x40);  // L1 data cache: 64 KB
  EXPECT_EQ(cpu_query_record(amd, 42), 0x40);
  EXPECT_EQ(cpu_query_record(amd, 47), 0x0200);  // L2: 512 KB
  EXPECT_EQ(cpu_query_record(amd, 48), 4);
  const auto athlon = processor("AuthenticAMD", 6, 2, kFpu);
  EXPECT_EQ(cpu_query_record(athlon, 1), 6);
  // Family 6 turns the two answers of family 5 round: the small-page query gives 0 and the
  // large-page one gives the top byte of 0x55667788.
  EXPECT_EQ(cpu_query_record(athlon, 31), 0);
  EXPECT_EQ(cpu_query_record(athlon, 35), 0x55);
  // The word 0x12345678 is cut into fields of 4 and 12 bits: 0x1 and 0x234 come from its upper
  // half, 0x678 from the end of its lower half.
  EXPECT_EQ(cpu_query_record(athlon, 51), 0x1);
  EXPECT_EQ(cpu_query_record(athlon, 52), 0x234);
  EXPECT_EQ(cpu_query_record(athlon, 54), 0x678);
  EXPECT_EQ(cpu_query_record(processor("CyrixInstead", 5, 2, 0), 0), 3);
  EXPECT_EQ(cpu_query_record(processor("SomethingNew", 6, 7, 0), 1), 0);
  CpuIdentification none;
  none.status = -1;
  for (const int32_t q : {0, 1, 5, 29, 31}) EXPECT_EQ(cpu_query_record(none, q), 0);
}

TEST(CpuProbe, FeaturesFollowTheRecord) {
  cpu_probe_inject(processor("GenuineIntel", 6, 7, kFpu | kMmx | kSse));
  EXPECT_EQ(cpu_feature(0), 1);
  EXPECT_EQ(cpu_feature(1), 1);
  EXPECT_EQ(cpu_feature(2), 1);
  EXPECT_EQ(cpu_feature(3), 0);
  EXPECT_EQ(cpu_feature(7), 0);
  EXPECT_EQ(cpu_feature(-1), 0);
  // Drops the injected record, which has no SSE2 bit; without this the checks below would not see
  // the real processor.
  cpu_probe_reset();
#if defined(__x86_64__)
  EXPECT_EQ(cpu_feature(3), 1);  // every x86-64 processor has SSE2
  EXPECT_EQ(cpu_query(4), 1);
#endif
}

class RandomTest : public ::testing::Test {
 protected:
  // The generator's state outlives a test, so it is cleared before and after each one and no seed
  // leaks into the next.
  void SetUp() override { random_reset(); }
  void TearDown() override { random_reset(); }
};

TEST_F(RandomTest, UnseededGivesZeros) {
  std::vector<double> x(5, 1.0);
  random_fill_double(x.data(), 5);
  for (const double v : x) EXPECT_EQ(v, 0.0);
}

TEST_F(RandomTest, SeededBlockThenLaggedFibonacci) {
  random_seed(1802);
  std::vector<double> x(3 * 607);  // whole blocks: seeding keeps the count of values used
  random_fill_double(x.data(), 3 * 607);
  for (int32_t i = 0; i < 607; ++i) {
    EXPECT_GE(x[i], 0.0);
    EXPECT_LE(x[i], 1.0 - std::ldexp(1.0, -24));
    EXPECT_EQ(std::ldexp(x[i], 24), std::floor(std::ldexp(x[i], 24))) << i;  // 24 bits
  }
  // x_k = frac(x_(k-607) + x_(k-273)), with x_608 = frac(x_1 + x_335) in 1-based terms.
  for (int32_t k = 607; k < 3 * 607; ++k) {
    // For k = 607 this adds x[0] and x[334]. The sum stays below 2, so trunc takes off at most 1:
    // 0.75 + 0.5 gives 0.25. Every term is a multiple of 2^-24, which a double adds without
    // rounding, so exact equality can be asked.
    const double t = x[k - 607] + x[k - 273];
    EXPECT_EQ(x[k], t - std::trunc(t)) << k;
  }
  // Seed 0 and seed 31328 reuse the remembered seed.
  random_seed(0);
  std::vector<double> y(607);
  random_fill_double(y.data(), 607);
  EXPECT_EQ(y, std::vector<double>(x.begin(), x.begin() + 607));
  random_seed(31328);
  random_fill_double(y.data(), 607);
  EXPECT_EQ(y, std::vector<double>(x.begin(), x.begin() + 607));
  // A different seed, a different block.
  random_seed(7);
  random_fill_double(y.data(), 1);
  EXPECT_NE(y[0], x[0]);
}

TEST_F(RandomTest, FirstValuesOfTheDefaultSeed) {
  // Worked by hand from the seeding recurrences: i = 12, j = 36, k = 56, l = 78 for seed 1802.
  random_init(1802);
  // 1802 is 10 * 177 + 32, so i starts at 12 and j at 34.
  int32_t i = (1802 / 177) % 177 + 2, j = 1802 % 177 + 2, k = 56, l = 78;
  double s = 0, t = 0.5;
  for (int32_t b = 0; b < 24; ++b) {
    // First round: 12 * 34 % 179 = 50 and 50 * 56 % 179 = 115, so m = 115. Then l goes from 78 to
    // 79, and 79 * 115 % 64 = 61 is at least 32, which sets the top bit, worth 0.5.
    const int32_t m = ((i * j) % 179 * k) % 179;
    i = j;
    j = k;
    k = m;
    l = (53 * l + 1) % 169;
    if ((l * m) % 64 >= 32) s += t;
    t *= 0.5;
  }
  double first = 0;
  random_fill_double(&first, 1);
  EXPECT_EQ(first, s);
}

TEST_F(RandomTest, SaveRestoreReplaysAndFloatsRound) {
  random_seed(4242);
  std::vector<double> skip(100);
  // Moves the generator off its starting position, so the saved state must include where it
  // stands.
  random_fill_double(skip.data(), 100);
  std::vector<double> state(kRandomStateSize);
  random_save(state.data());
  std::vector<double> a(1000), b(1000);
  random_fill_double(a.data(), 1000);
  random_restore(state.data());
  random_fill_double(b.data(), 1000);
  EXPECT_EQ(a, b);
  random_restore(state.data());
  std::vector<float> f(25);
  random_fill(f.data(), 25);
  for (int32_t n = 0; n < 25; ++n) EXPECT_EQ(f[n], static_cast<float>(a[n]));
  random_fill_double(a.data(), 0);  // changes nothing
  double next = 0;
  random_fill_double(&next, 1);
  // Holds only if the float fill used exactly 25 values and the empty fill none.
  EXPECT_EQ(next, b[25]);
}

}  // namespace
}  // namespace mp3
