/*
 * Installs the kernel table for chosen processor features and checks which functions land in its
 * slots, then compares the SSE kernels with the plain ones on the same input. Elementwise kernels
 * must agree exactly, while the SSE dot product is held to a tolerance around a sum kept in
 * double. The table is shared by the whole process, so the fixture reinstalls it after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mp3/front/kernel_table.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

// The alignment makes offset 0 a 16-byte boundary and offset 1 an address 4 bytes past one, so one
// buffer serves both cases.
struct alignas(16) Buffer {
  float v[64];
};

class KernelTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    kernel_table_reset();
    kernel_table_install();
  }
};

TEST_F(KernelTableTest, InstallFollowsProcessorFeatures) {
  kernel_table_reset();
  kernel_table_install(ProcessorFeatures{true, true, false, false});
  EXPECT_EQ(kernel_table.slot[kSlotAdd], reinterpret_cast<KernelFn>(&plain::add));
  EXPECT_EQ(kernel_table.slot[kSlotDot], reinterpret_cast<KernelFn>(&plain::dot));
  kernel_table_install(ProcessorFeatures{true, true, true, true});
  EXPECT_EQ(kernel_table.slot[kSlotAdd], reinterpret_cast<KernelFn>(&sse::add));
  EXPECT_EQ(kernel_table.slot[kSlotCopyInt], reinterpret_cast<KernelFn>(&sse::copy));
  EXPECT_EQ(kernel_table.slot[kSlotDiv], reinterpret_cast<KernelFn>(&plain::div));  // exact divide stays
  // Installing the same features twice must leave every slot as it was.
  const KernelTable once = kernel_table;
  kernel_table_install(ProcessorFeatures{true, true, true, true});
  for (int i = 0; i < kKernelSlotCount; ++i) EXPECT_EQ(once.slot[i], kernel_table.slot[i]);
}

TEST_F(KernelTableTest, SseElementwiseEqualsPlainAlignedOrNot) {
  Buffer a, b, p, s;
  const auto noise = test::analysis_noise(128, 1000.0, 7);
  for (int i = 0; i < 64; ++i) {
    a.v[i] = noise[i];
    b.v[i] = noise[64 + i];
  }
  for (int offset : {0, 1}) {
    // Lengths fall below, on and beside multiples of four floats. The longest run ends at index 62
    // for both offsets, which leaves v[63] as a guard.
    for (int n : {0, 3, 4, 11, 12, 63 - offset}) {
      auto check = [&](auto plain_fn, auto sse_fn) {
        // Whole buffers are compared, so a write by one kernel outside its n elements shows up
        // against the -1 fill.
        for (int i = 0; i < 64; ++i) p.v[i] = s.v[i] = -1.0f;
        plain_fn(a.v + offset, b.v + offset, p.v + offset, n);
        sse_fn(a.v + offset, b.v + offset, s.v + offset, n);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(p.v[i], s.v[i]) << i << " n=" << n;
      };
      check(plain::add, sse::add);
      check(plain::mul, sse::mul);
      check(plain::max, sse::max);
      check([](const float* x, const float*, float* y, int32_t k) { plain::clip(-300.f, 200.f, x, y, k); },
            [](const float* x, const float*, float* y, int32_t k) { sse::clip(-300.f, 200.f, x, y, k); });
      check([](const float* x, const float*, float* y, int32_t k) { plain::scale(0.3f, x, y, k); },
            [](const float* x, const float*, float* y, int32_t k) { sse::scale(0.3f, x, y, k); });
      check([](const float* x, const float*, float* y, int32_t k) { plain::copy(x, y, k); },
            [](const float* x, const float*, float* y, int32_t k) { sse::copy(x, y, k); });
      check([](const float*, const float*, float* y, int32_t k) { plain::fill(2.5f, y, k); },
            [](const float*, const float*, float* y, int32_t k) { sse::fill(2.5f, y, k); });
    }
  }
}

TEST_F(KernelTableTest, SseDotUsesLanesAndTailAndMatchesPlain) {
  Buffer a, b;
  for (int i = 0; i < 64; ++i) {
    a.v[i] = float(i + 1);
    b.v[i] = 1.0f / float(i + 1) + 1.0f;
  }
  for (int n : {0, 1, 4, 8, 11, 12, 64}) {
    double exact = 0.0;
    for (int i = 0; i < n; ++i) exact += double(a.v[i]) * b.v[i];
    // The added 1 keeps the tolerance above zero when n is 0.
    EXPECT_NEAR(sse::dot(a.v, b.v, n), exact, 1e-5 * (1 + exact)) << n;
    EXPECT_DOUBLE_EQ(plain::dot(a.v, b.v, n), exact) << n;
  }
  EXPECT_EQ(vec_dot(a.v, b.v, 0), 0.0);
}

TEST_F(KernelTableTest, MathKernels) {
  float x[3] = {0.0f, 1.0f, -2.0f}, y[3];
  vec_exp(x, y, 3);
  EXPECT_FLOAT_EQ(y[1], float(std::exp(1.0)));
  float z[2] = {1.0f, 10.0f};
  // Each result is 2 * ln(10 * z), so 10 gives 2 * ln(100).
  vec_log_scaled(2.0f, 10.0f, z, y, 2);
  EXPECT_FLOAT_EQ(y[0], float(2 * std::log(10.0)));
  EXPECT_FLOAT_EQ(y[1], float(2 * std::log(100.0)));
  float c[3] = {-7, 5, 9}, d[3];
  vec_clip(-5, 5, c, d, 3);
  EXPECT_EQ(d[0], -5);
  EXPECT_EQ(d[1], 5);
  EXPECT_EQ(d[2], 5);
}

}  // namespace
}  // namespace mp3
