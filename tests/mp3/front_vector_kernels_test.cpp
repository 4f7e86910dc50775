// The whole kernel table for both kernel sets: slot contents per feature set, element-wise results
// against values computed directly, reductions, edge rules and the integer fault cases.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "mp3/front/kernel_table.h"
#include "mp3/front/vector_kernels_more.h"

namespace mp3 {
namespace {

// Runs the vec_ functions on two kernel sets, plain and SSE, and compares them with results worked
// out directly in the test. The functions go through one global kernel_table, so the fixture
// resets it and installs the set under test, then restores the default installation. The parameter
// of the fixture chooses the set; where the SSE result differs by design, the test asks for that
// parameter. The last test handles the table itself and checks which slots each set of processor
// features replaces. In these constants the third flag stands for SSE and the fourth for SSE2.
const ProcessorFeatures kNoSse{true, true, false, false};
const ProcessorFeatures kSse{true, true, true, true};
const ProcessorFeatures kNothing{false, false, false, false};

class KernelSetTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The reset must come first: installing a set without SSE changes just the float-to-integer
    // slot, so SSE kernels from an earlier install could stay in the table.
    kernel_table_reset();
    kernel_table_install(GetParam() ? kSse : kNoSse);
  }
  void TearDown() override {
    kernel_table_reset();
    kernel_table_install();
  }
};

// Aligned to 16 bytes, the width of an SSE register, so offset 0 gives an aligned pointer and
// offsets 1 and 3 give unaligned ones.
struct alignas(16) Buf {
  float v[40];
};

// Inputs that cover signs, zeros, halves and a spread of magnitudes.
float input_a(int32_t i) { return static_cast<float>((i % 7) - 3) * 0.75f + static_cast<float>(i) * 0.03125f; }
// A multiple of one half plus 0.25 is never zero, so these values can serve as divisors.
float input_b(int32_t i) { return static_cast<float>(((i * 5) % 11) - 5) * 0.5f + 0.25f; }

// The expected value is computed in double, so its own rounding stays far below the tolerance.
// positive_only marks functions that need inputs above zero.
struct Unary {
  std::string name;
  std::function<void(const float*, float*, int32_t)> kernel;
  std::function<double(double)> expected;
  bool positive_only;
};

TEST_P(KernelSetTest, ElementwiseFloatKernelsAlignedAndNot) {
  // The sign of zero counts as 1, and round means floor(x + 0.5), which differs from std::round at
  // negative halves.
  const Unary unary[] = {
      {"abs", vec_abs, [](double x) { return std::fabs(x); }, false},
      {"sign", vec_sign, [](double x) { return x < 0 ? -1.0 : 1.0; }, false},
      {"floor", vec_floor, [](double x) { return std::floor(x); }, false},
      {"ceil", vec_ceil, [](double x) { return std::ceil(x); }, false},
      {"round", vec_round, [](double x) { return std::floor(x + 0.5); }, false},
      {"trunc", vec_trunc, [](double x) { return std::trunc(x); }, false},
      {"sin", vec_sin, [](double x) { return std::sin(x); }, false},
      {"cos", vec_cos, [](double x) { return std::cos(x); }, false},
      {"exp", vec_exp, [](double x) { return std::exp(x); }, false},
      {"log", vec_log, [](double x) { return std::log(x); }, true},
      {"log2", vec_log2, [](double x) { return std::log2(x); }, true},
      {"log10", vec_log10, [](double x) { return std::log10(x); }, true},
      {"sqrt", vec_sqrt, [](double x) { return std::sqrt(x); }, true},
  };
  for (const int32_t offset : {0, 1}) {
    for (const Unary& u : unary) {
      Buf src, dst;
      // 37 is no multiple of four or eight, so elements are left over after the full vector
      // groups.
      const int32_t n = 37;
      // Fills one element more than n, because at offset 1 the kernel reads up to index 37.
      for (int32_t i = 0; i < n + 1; ++i) src.v[i] = u.positive_only ? std::fabs(input_a(i)) + 0.1f : input_a(i);
      u.kernel(src.v + offset, dst.v + offset, n);
      for (int32_t i = 0; i < n; ++i) {
        const double e = u.expected(src.v[offset + i]);
        // The tolerance is absolute up to 1 and relative above it: an expected value of 20 allows
        // 4e-5.
        EXPECT_NEAR(dst.v[offset + i], e, 2e-6 * std::max(1.0, std::fabs(e))) << u.name << " " << i;
      }
    }
  }
}

TEST_P(KernelSetTest, BinaryAndScaledFloatKernels) {
  using Bin = std::function<void(const float*, const float*, float*, int32_t)>;
  // The rows share one signature with two inputs; kernels with a single input ignore the second
  // through a lambda.
  struct Row {
    std::string name;
    Bin kernel;
    std::function<float(float, float)> expected;
  };
  const Row rows[] = {
      {"add", vec_add, [](float a, float b) { return a + b; }},
      {"sub", vec_sub, [](float a, float b) { return a - b; }},
      {"mul", vec_mul, [](float a, float b) { return a * b; }},
      {"div", vec_div, [](float a, float b) { return a / b; }},
      {"min", vec_min, [](float a, float b) { return a <= b ? a : b; }},
      {"max", vec_max, [](float a, float b) { return a >= b ? a : b; }},
      {"scale 1.5", [](const float* a, const float*, float* c, int32_t n) { vec_scale(1.5f, a, c, n); },
       [](float a, float) { return 1.5f * a; }},
      {"pow 2", [](const float* a, const float*, float* c, int32_t n) { vec_pow(2.0f, a, c, n); },
       [](float a, float) { return a * a; }},
      {"clip", [](const float* a, const float*, float* c, int32_t n) { vec_clip(-1.0f, 1.0f, a, c, n); },
       [](float a, float) { return a < -1.0f ? -1.0f : (a >= 1.0f ? 1.0f : a); }},
      {"log_scaled", [](const float* a, const float*, float* c, int32_t n) { vec_log_scaled(2.0f, 3.0f, a, c, n); },
       [](float a, float) { return static_cast<float>(2.0 * std::log(3.0 * a)); }},
  };
  for (const int32_t offset : {0, 3}) {
    for (const Row& r : rows) {
      Buf a, b, c;
      const int32_t n = 30;
      for (int32_t i = 0; i < 40; ++i) {
        a.v[i] = r.name == "log_scaled" ? std::fabs(input_a(i)) + 0.5f : input_a(i);
        b.v[i] = input_b(i);
      }
      // A guard value right behind the output. With n = 30, two elements remain after seven groups
      // of four, so a full four-wide store for them would overwrite it.
      c.v[offset + n] = 99.0f;
      r.kernel(a.v + offset, b.v + offset, c.v + offset, n);
      for (int32_t i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(c.v[offset + i], r.expected(a.v[offset + i], b.v[offset + i])) << r.name << " " << i;
      }
      EXPECT_EQ(c.v[offset + n], 99.0f) << r.name << " wrote past n";
    }
  }
}

TEST_P(KernelSetTest, StridedFormsVisitEveryStrideElement) {
  Buf a, b, c;
  for (int32_t i = 0; i < 40; ++i) {
    a.v[i] = input_a(i);
    b.v[i] = input_b(i);
    c.v[i] = -7.0f;
  }
  // Each array has its own stride, in elements: step i reads a[2i] and b[3i] and writes c[4i].
  // Different strides expose a kernel that mixes them up.
  vec_sub_strided(a.v, 2, b.v, 3, c.v, 4, 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(c.v[4 * i], a.v[2 * i] - b.v[3 * i]);
  // Index 1 lies between two written elements and must keep its old value.
  EXPECT_EQ(c.v[1], -7.0f);
  vec_fill_strided(2.5f, c.v, 5, 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(c.v[5 * i], 2.5f);
  // The reference sums in double in the same order, and the comparison allows just a few units in
  // the last place, so a sum kept in float would not do.
  EXPECT_DOUBLE_EQ(vec_dot_strided(a.v, 2, b.v, 2, 10), [&] {
    double s = 0;
    for (int32_t i = 0; i < 10; ++i) s += double(a.v[2 * i]) * b.v[2 * i];
    return s;
  }());
}

TEST_P(KernelSetTest, ReductionsAndTheirLaneSplit) {
  Buf a, b;
  for (int32_t i = 0; i < 40; ++i) {
    a.v[i] = input_a(i);
    b.v[i] = input_b(i);
  }
  // The lengths cover no elements, a tail alone, one block of eight, a block with a tail of three
  // or four, and several blocks with a tail.
  for (const int32_t n : {0, 3, 8, 11, 12, 37}) {
    double dot = 0, dist = 0, energy = 0;
    for (int32_t i = 0; i < n; ++i) {
      dot += double(a.v[i]) * b.v[i];
      dist += (double(a.v[i]) - b.v[i]) * (double(a.v[i]) - b.v[i]);
      energy += double(a.v[i]) * a.v[i];
    }
    EXPECT_NEAR(vec_dot(a.v, b.v, n), dot, 1e-5) << n;
    EXPECT_NEAR(vec_dist2(a.v, b.v, n), dist, 1e-5) << n;
    // Much tighter than the two bounds above: the energy has to be summed in double in both sets,
    // while the SSE dot product adds its lanes in float.
    EXPECT_NEAR(vec_energy(a.v, n), energy, 1e-9) << n;
  }
  // Eleven elements: eight in the lanes, three in the tail; the SSE lane sum is single precision.
  if (GetParam()) {
    float lanes[8] = {};
    for (int32_t i = 0; i < 8; ++i) lanes[i] = a.v[i] * b.v[i];
    // Float addition depends on its order, so this repeats the kernel's own: lanes four apart
    // first, then 1 with 3 and 0 with 2, then the two halves. Another grouping could change the
    // last bits and break the exact comparison below.
    const float s = ((lanes[1] + lanes[5]) + (lanes[3] + lanes[7])) + ((lanes[0] + lanes[4]) + (lanes[2] + lanes[6]));
    double expected = s;
    // The tail is added in double on top of the float lane sum.
    for (int32_t i = 8; i < 11; ++i) expected += double(a.v[i]) * b.v[i];
    EXPECT_EQ(vec_dot(a.v, b.v, 11), expected);
  }
  Buf power;
  // The count is that of the outputs: 10 results read 20 floats, each the sum of the squares of
  // two neighbours.
  vec_power(a.v, power.v, 10);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(power.v[i], a.v[2 * i] * a.v[2 * i] + a.v[2 * i + 1] * a.v[2 * i + 1]);
  }
}

TEST_P(KernelSetTest, EdgeRules) {
  float out[4] = {};
  // Halves go up, toward plus infinity. Rounding to even would turn 2.5 into 2, and rounding away
  // from zero would turn -2.5 into -3.
  const float halves[] = {0.5f, -0.5f, 2.5f, -2.5f};
  vec_round(halves, out, 4);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 3.0f);
  EXPECT_EQ(out[3], -2.0f);
  // -1.7 separates truncation, which gives -1, from floor, which gives -2.
  const float t[] = {-1.7f, 1.7f, -0.0f, -3.0f};
  vec_trunc(t, out, 2);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[1], 1.0f);
  vec_sign(t + 2, out, 2);
  EXPECT_EQ(out[0], 1.0f);  // -0.0 counts as not negative
  EXPECT_EQ(out[1], -1.0f);
  const int32_t ints[] = {-7, 5, 9, 0};
  int32_t iout[4] = {};
  vec_clip_int(-5, 5, ints, iout, 4);
  EXPECT_EQ(iout[0], -5);
  EXPECT_EQ(iout[1], 5);
  EXPECT_EQ(iout[2], 5);
  vec_sign_int(ints, iout, 4);
  EXPECT_EQ(iout[3], 1);
  EXPECT_EQ(iout[0], -1);
  struct Log2Row {
    int32_t n, bits;
  };
  // The result is the smallest number of bits with 2^bits >= n, and 0 for n of 1 or less: 1024
  // needs 10, 1025 already 11.
  for (const Log2Row r : {Log2Row{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1024, 10}, {1025, 11},
                          {INT32_MAX, 31}}) {
    EXPECT_EQ(vec_ceil_log2(r.n), r.bits) << r.n;
  }
  // n = 0 touches nothing.
  float keep[2] = {4.0f, 4.0f};
  vec_sqrt(halves, keep, 0);
  vec_fill(1.0f, keep, 0);
  vec_fill_strided(1.0f, keep, 1, 0);
  vec_copy_bytes(halves, keep, 0);
  EXPECT_EQ(keep[0], 4.0f);
  EXPECT_EQ(vec_dot(halves, halves, 0), 0.0);
}

TEST_P(KernelSetTest, IntegerKernelsWrapAndReportImpossibleQuotients) {
  // Later calls start inside these arrays, so that a pair of operands is tested alone: a + 3 with
  // b + 3 is -7 / 2, for example.
  const int32_t a[] = {INT32_MAX, INT32_MIN, 7, -7, INT32_MIN, 12};
  const int32_t b[] = {1, 1, 0, 2, -1, -5};
  int32_t c[6] = {};
  vec_add_int(a, b, c, 2);
  EXPECT_EQ(c[0], INT32_MIN);
  EXPECT_EQ(c[1], INT32_MIN + 1);
  // INT32_MIN - 1 wraps round to INT32_MAX.
  vec_sub_int(a + 1, b + 1, c, 1);
  EXPECT_EQ(c[0], INT32_MAX);
  vec_mul_int(a, a, c, 1);
  EXPECT_EQ(c[0], 1);  // low 32 bits of (2^31 - 1)^2
  vec_scale_int(2, a, c, 1);
  EXPECT_EQ(c[0], -2);
  // The magnitude 2^31 has no positive 32-bit form, so INT32_MIN stays as it is.
  vec_abs_int(a + 1, c, 1);
  EXPECT_EQ(c[0], INT32_MIN);
  EXPECT_EQ(vec_div_int(a + 3, b + 3, c, 1), 0);
  EXPECT_EQ(c[0], -3);  // toward zero
  EXPECT_EQ(vec_div_int(a + 5, b + 5, c, 1), 0);
  EXPECT_EQ(c[0], -2);
  // A marker that shows the failing division stores 0 instead of leaving the output alone.
  c[0] = 55;
  EXPECT_EQ(vec_div_int(a + 2, b + 2, c, 1), 1);  // by zero
  EXPECT_EQ(c[0], 0);
  // The quotient 2^31 does not fit in 32 bits, and the x86 divide instruction faults on it just as
  // on a zero divisor, so the kernel must catch both beforehand.
  EXPECT_EQ(vec_div_int_strided(a + 4, 1, b + 4, 1, c, 1, 1), 1);  // -2^31 / -1
  EXPECT_EQ(c[0], 0);
  int32_t inplace[] = {INT32_MAX, 3};
  vec_scale_int_inplace(3, inplace, 2);
  // 3 * (2^31 - 1) = 6442450941; less 2^32 this leaves 2147483645.
  EXPECT_EQ(inplace[0], 2147483645);
  EXPECT_EQ(inplace[1], 9);
}

TEST_P(KernelSetTest, FloatToIntTruncatesAndGuardsItsRange) {
  const float src[] = {1.9f, -1.9f, 2.5f, 3e9f, -3e9f, NAN};
  int32_t dst[6] = {};
  // The arguments are an offset and a scale, then source, destination and count; x * scale +
  // offset is cut toward zero.
  EXPECT_EQ(vec_float_to_int(0.0f, 1.0f, src, dst, 3), 0);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], -1);
  EXPECT_EQ(dst[2], 2);
  EXPECT_EQ(vec_float_to_int(0.5f, 2.0f, src, dst, 1), 0);
  EXPECT_EQ(dst[0], 4);  // 1.9 * 2 + 0.5 = 4.3
  // Values out of range are clamped to the nearest limit and NaN becomes 0. The return value 1
  // reports that this happened, but the other elements are still written.
  EXPECT_EQ(vec_float_to_int(0.0f, 1.0f, src + 3, dst + 3, 3), 1);
  EXPECT_EQ(dst[3], INT32_MAX);
  EXPECT_EQ(dst[4], INT32_MIN);
  EXPECT_EQ(dst[5], 0);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);  // the caller's rounding mode is back
}

INSTANTIATE_TEST_SUITE_P(BothSets, KernelSetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Sse") : std::string("Plain"); });

TEST(KernelTableSlots, ContentsForEachFeatureSet) {
  kernel_table_reset();
  // A copy by value, since the installs below change the global table in place.
  const KernelTable initial = kernel_table;
  for (int32_t s = 0; s < kKernelSlotCount; ++s) EXPECT_NE(initial.slot[s], nullptr) << "slot " << s;

  kernel_table_install(kNothing);  // no FPU, no SSE: nothing changes
  for (int32_t s = 0; s < kKernelSlotCount; ++s) EXPECT_EQ(kernel_table.slot[s], initial.slot[s]) << s;

  kernel_table_install(kNoSse);  // an FPU: only the float-to-integer slot changes
  for (int32_t s = 0; s < kKernelSlotCount; ++s) {
    if (s == kSlotFloatToInt) {
      EXPECT_NE(kernel_table.slot[s], initial.slot[s]);
    } else {
      EXPECT_EQ(kernel_table.slot[s], initial.slot[s]) << s;
    }
  }

  kernel_table_reset();
  kernel_table_install(ProcessorFeatures{true, true, true, false});  // SSE without SSE2 gets the SSE kernels
  const KernelTable sse = kernel_table;
  for (const int32_t s : std::initializer_list<int32_t>{kSlotAdd, kSlotSub, kSlotMul, kSlotCopy, kSlotScale, kSlotMin, kSlotMax, kSlotAbs,
                          kSlotClip, kSlotDot, kSlotDist2, kSlotFill}) {
    EXPECT_NE(sse.slot[s], initial.slot[s]) << s;
  }
  EXPECT_EQ(sse.slot[kSlotDiv], initial.slot[kSlotDiv]);
  // Copying moves 32-bit patterns without arithmetic, so one kernel serves floats and integers.
  EXPECT_EQ(sse.slot[kSlotCopyInt], sse.slot[kSlotCopy]);
  // Relies on the order of the slot constants: those from kSlotCopyBytes on must keep their
  // initial kernels, so a new SSE kernel in that range needs a change here.
  for (int32_t s = kSlotCopyBytes; s < kKernelSlotCount; ++s) EXPECT_EQ(sse.slot[s], initial.slot[s]) << s;
  kernel_table_install(ProcessorFeatures{true, true, true, false});
  for (int32_t s = 0; s < kKernelSlotCount; ++s) EXPECT_EQ(kernel_table.slot[s], sse.slot[s]);  // idempotent
  // This test has no fixture, so it has to restore the default table itself for the tests that
  // follow.
  kernel_table_reset();
  kernel_table_install();
}

}  // namespace
}  // namespace mp3
