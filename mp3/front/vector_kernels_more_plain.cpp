// Plain kernels of the slots beyond the analysis set, and the table filling for them.
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstring>

#include "mp3/front/kernel_table.h"
#include "mp3/front/random_generator.h"
#include "mp3/front/vector_kernels_more.h"

namespace mp3 {
namespace {

// Builds the array kernels from small per-element functions and stores them in the kernel table.
// Most kernels pass such a function to binary_strided or unary_strided; a contiguous form is the
// same loop with every stride set to 1, so both forms agree element by element. Reductions,
// divisions and conversions to int have loops of their own. kernel_table_fill_more then stores
// each function through as_slot, whose explicit type argument makes the compiler check the
// signature before it is erased to KernelFn. A caller has to cast the slot back to that same type
// before calling it.
template <typename Fn>
KernelFn as_slot(Fn fn) {
  return reinterpret_cast<KernelFn>(fn);
}

// Two's-complement wrap-around without signed overflow.
int32_t wrap(uint32_t v) {
  // Copies the bits instead of converting, so a value above INT32_MAX gets its two's-complement
  // meaning: 0x80000000 becomes INT32_MIN.
  int32_t r;
  std::memcpy(&r, &v, 4);
  return r;
}
// INT32_MAX + 1 gives INT32_MIN here, where a signed addition would be undefined.
int32_t add_i(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t sub_i(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// The low 32 bits of a product are the same for signed and unsigned operands, so -3 * 5 still
// gives -15, while 65536 * 65536 gives 0.
int32_t mul_i(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// 1 for a quotient that does not exist; the element is then 0.
int32_t div_i(int32_t a, int32_t b, int32_t& q) {
  // Both cases must be caught before the division, which would be undefined for them: a zero
  // divisor, and INT32_MIN / -1, whose quotient 2^31 does not fit.
  if (b == 0 || (a == INT32_MIN && b == -1)) {
    q = 0;
    return 1;
  }
  // Rounds toward zero, so -7 / 2 gives -3.
  q = a / b;
  return 0;
}

// Strides count elements, not bytes, and a zero or negative n does nothing. The index is widened
// to 64 bits before it is multiplied by the stride, because i * stride can exceed 32 bits. Both
// inputs are read before the output is written, so c may be the same array as a or b with the same
// stride; a shifted overlap would read results already written.
template <typename T, typename Op>
void binary_strided(const T* a, int32_t as, const T* b, int32_t bs, T* c, int32_t cs, int32_t n, Op op) {
  for (int32_t i = 0; i < n; ++i) c[static_cast<int64_t>(i) * cs] = op(a[static_cast<int64_t>(i) * as], b[static_cast<int64_t>(i) * bs]);
}
// Follows the same stride, widening and in-place rules as binary_strided, with one input.
template <typename T, typename U, typename Op>
void unary_strided(const T* s, int32_t ss, U* d, int32_t ds, int32_t n, Op op) {
  for (int32_t i = 0; i < n; ++i) d[static_cast<int64_t>(i) * ds] = op(s[static_cast<int64_t>(i) * ss]);
}

float f_sub(float a, float b) { return a - b; }
float f_mul(float a, float b) { return a * b; }
float f_div(float a, float b) { return a / b; }
// A NaN on either side makes the comparison false, so b is returned: a NaN in a is dropped and a
// NaN in b is kept. f_max behaves the same way.
float f_min(float a, float b) { return a <= b ? a : b; }
float f_max(float a, float b) { return a >= b ? a : b; }
int32_t i_min(int32_t a, int32_t b) { return a <= b ? a : b; }
int32_t i_max(int32_t a, int32_t b) { return a >= b ? a : b; }
float f_abs(float x) { return std::fabs(x); }
// Never gives 0: zero, negative zero and NaN all map to 1.
float f_sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }
int32_t i_abs(int32_t x) {
  // With s all ones, x ^ s inverts the bits and subtracting s adds 1, which is negation: -5
  // becomes 4, then 5. With s zero, x passes unchanged.
  const uint32_t s = x < 0 ? 0xFFFFFFFFu : 0u;
  return wrap((static_cast<uint32_t>(x) ^ s) - s);  // -2^31 stays -2^31
}
int32_t i_sign(int32_t x) { return x < 0 ? -1 : 1; }
float f_floor(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }
float f_ceil(float x) { return static_cast<float>(std::ceil(static_cast<double>(x))); }
// Halves go upward, not away from zero: 2.5 gives 3 and -2.5 gives -2. The sum is formed in double
// because in float the largest value below 0.5 plus 0.5 would round to 1 and give 1 instead of 0.
float f_round(float x) { return static_cast<float>(std::floor(static_cast<double>(x) + 0.5)); }
float f_trunc(float x) {
  // Negative values are mirrored, floored and mirrored back, so -2.7 goes through 2.7 and 2 to -2,
  // where a bare floor would give -3.
  const double d = x;
  return static_cast<float>(d < 0.0 ? -std::floor(-d) : std::floor(d));
}
float f_sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float f_cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float f_exp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
// Zero gives minus infinity and a negative input gives NaN; the log2 and log10 variants inherit
// this through their scaling.
float f_log(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
// The factor is 1/ln 2 at single precision. For 8 the double product is about 2.99999996, which
// rounds to exactly 3 when stored as float.
float f_log2(float x) { return static_cast<float>(std::log(static_cast<double>(x)) * 1.4426950216293335); }
float f_log10(float x) { return static_cast<float>(std::log(static_cast<double>(x)) * 0.4342944920063019); }
float f_sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

#define CONTIG_BINARY(name, T, op) \
  void name(const T* a, const T* b, T* c, int32_t n) { binary_strided(a, 1, b, 1, c, 1, n, op); }
#define STRIDED_BINARY(name, T, op)                                                             \
  void name(const T* a, int32_t as, const T* b, int32_t bs, T* c, int32_t cs, int32_t n) { \
    binary_strided(a, as, b, bs, c, cs, n, op);                                                 \
  }
#define CONTIG_UNARY(name, T, op) \
  void name(const T* s, T* d, int32_t n) { unary_strided(s, 1, d, 1, n, op); }
#define STRIDED_UNARY(name, T, op) \
  void name(const T* s, int32_t ss, T* d, int32_t ds, int32_t n) { unary_strided(s, ss, d, ds, n, op); }

// Not every operation gets both forms here. Contiguous float sub, min and abs are written out in
// namespace plain below, and contiguous mul, div, max and exp are among the kernels of
// vector_kernels_plain.cpp.
STRIDED_BINARY(sub_strided, float, f_sub)
STRIDED_BINARY(mul_strided, float, f_mul)
STRIDED_BINARY(div_strided, float, f_div)
CONTIG_BINARY(add_int, int32_t, add_i)
STRIDED_BINARY(add_int_strided, int32_t, add_i)
CONTIG_BINARY(sub_int, int32_t, sub_i)
STRIDED_BINARY(sub_int_strided, int32_t, sub_i)
CONTIG_BINARY(mul_int, int32_t, mul_i)
STRIDED_BINARY(mul_int_strided, int32_t, mul_i)
STRIDED_BINARY(min_strided, float, f_min)
STRIDED_BINARY(max_strided, float, f_max)
CONTIG_BINARY(min_int, int32_t, i_min)
STRIDED_BINARY(min_int_strided, int32_t, i_min)
CONTIG_BINARY(max_int, int32_t, i_max)
STRIDED_BINARY(max_int_strided, int32_t, i_max)
STRIDED_UNARY(abs_strided, float, f_abs)
CONTIG_UNARY(sign, float, f_sign)
STRIDED_UNARY(sign_strided, float, f_sign)
CONTIG_UNARY(abs_int, int32_t, i_abs)
STRIDED_UNARY(abs_int_strided, int32_t, i_abs)
CONTIG_UNARY(sign_int, int32_t, i_sign)
STRIDED_UNARY(sign_int_strided, int32_t, i_sign)
CONTIG_UNARY(floor_k, float, f_floor)
STRIDED_UNARY(floor_strided, float, f_floor)
CONTIG_UNARY(ceil_k, float, f_ceil)
STRIDED_UNARY(ceil_strided, float, f_ceil)
CONTIG_UNARY(round_k, float, f_round)
STRIDED_UNARY(round_strided, float, f_round)
CONTIG_UNARY(trunc_k, float, f_trunc)
STRIDED_UNARY(trunc_strided, float, f_trunc)
CONTIG_UNARY(sin_k, float, f_sin)
STRIDED_UNARY(sin_strided, float, f_sin)
CONTIG_UNARY(cos_k, float, f_cos)
STRIDED_UNARY(cos_strided, float, f_cos)
STRIDED_UNARY(exp_strided, float, f_exp)
CONTIG_UNARY(log_k, float, f_log)
STRIDED_UNARY(log_strided, float, f_log)
CONTIG_UNARY(log2_k, float, f_log2)
STRIDED_UNARY(log2_strided, float, f_log2)
CONTIG_UNARY(log10_k, float, f_log10)
STRIDED_UNARY(log10_strided, float, f_log10)
CONTIG_UNARY(sqrt_k, float, f_sqrt)
STRIDED_UNARY(sqrt_strided, float, f_sqrt)

int32_t div_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) {
  // Collects the per-element flags with OR, so one bad element makes the result 1 but the rest are
  // still divided. {6, 5, INT32_MIN} over {3, 0, -1} stores {2, 0, 0} and returns 1.
  int32_t bad = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t q = 0;
    bad |= div_i(a[static_cast<int64_t>(i) * as], b[static_cast<int64_t>(i) * bs], q);
    c[static_cast<int64_t>(i) * cs] = q;
  }
  return bad;
}
int32_t div_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { return div_int_strided(a, 1, b, 1, c, 1, n); }

void scale_int_strided(int32_t k, const int32_t* s, int32_t ss, int32_t* d, int32_t ds, int32_t n) {
  // Products wrap through mul_i instead of saturating.
  unary_strided(s, ss, d, ds, n, [k](int32_t x) { return mul_i(k, x); });
}
void scale_int(int32_t k, const int32_t* s, int32_t* d, int32_t n) { scale_int_strided(k, s, 1, d, 1, n); }

void clip_strided(float lo, float hi, const float* s, int32_t ss, float* d, int32_t ds, int32_t n) {
  // NaN fails both comparisons and passes through unclipped. Since lo is tested first, limits
  // given in reverse order still produce a value: inputs below lo become lo and all others become
  // hi.
  unary_strided(s, ss, d, ds, n, [lo, hi](float x) { return x < lo ? lo : (x >= hi ? hi : x); });
}
void clip_int_strided(int32_t lo, int32_t hi, const int32_t* s, int32_t ss, int32_t* d, int32_t ds, int32_t n) {
  unary_strided(s, ss, d, ds, n, [lo, hi](int32_t x) { return x < lo ? lo : (x >= hi ? hi : x); });
}
void clip_int(int32_t lo, int32_t hi, const int32_t* s, int32_t* d, int32_t n) { clip_int_strided(lo, hi, s, 1, d, 1, n); }

void pow_strided(float k, const float* s, int32_t ss, float* d, int32_t ds, int32_t n) {
  // k is the exponent and the array holds the bases. A negative base with a fractional exponent
  // gives NaN.
  unary_strided(s, ss, d, ds, n,
                [k](float x) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(k))); });
}
void pow_k(float k, const float* s, float* d, int32_t n) { pow_strided(k, s, 1, d, 1, n); }

void log_scaled_strided(float a, float b, const float* s, int32_t ss, float* d, int32_t ds, int32_t n) {
  // Computes a * ln(b * x), so a also selects the base of the logarithm: with a = 4.3429448 and b
  // = 1, x = 100 gives about 20. The product b * x is formed in double and cannot overflow as a
  // float product could.
  unary_strided(s, ss, d, ds, n, [a, b](float x) {
    return static_cast<float>(static_cast<double>(a) * std::log(static_cast<double>(b) * static_cast<double>(x)));
  });
}

double dot_strided(const float* a, int32_t as, const float* b, int32_t bs, int32_t n) {
  // The sum is kept in long double and rounded to double once at the end, so where long double is
  // wider, rounding errors build up more slowly. An empty array gives 0.
  long double sum = 0.0L;
  for (int32_t i = 0; i < n; ++i) {
    sum += static_cast<long double>(a[static_cast<int64_t>(i) * as]) * b[static_cast<int64_t>(i) * bs];
  }
  return static_cast<double>(sum);
}
double dist2_strided(const float* a, int32_t as, const float* b, int32_t bs, int32_t n) {
  long double sum = 0.0L;
  for (int32_t i = 0; i < n; ++i) {
    // Both values are widened before the subtraction, so the difference is not rounded to float
    // before it is squared.
    const long double d =
        static_cast<long double>(a[static_cast<int64_t>(i) * as]) - static_cast<long double>(b[static_cast<int64_t>(i) * bs]);
    sum += d * d;
  }
  return static_cast<double>(sum);
}
double energy(const float* a, int32_t n) { return dot_strided(a, 1, a, 1, n); }

// The source holds interleaved pairs and n counts pairs, so 2n floats are read and n written: the
// pair (3, 4) gives 25. Working in place is possible, since d[i] is stored after its own pair is
// read and later pairs lie beyond index i.
void power(const float* s, float* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const double re = s[2 * static_cast<int64_t>(i)];
    const double im = s[2 * static_cast<int64_t>(i) + 1];
    d[i] = static_cast<float>(re * re + im * im);
  }
}

void fill_strided(float v, float* d, int32_t stride, int32_t n) {
  // Writes the four bytes of v as they are, without any float arithmetic.
  for (int32_t i = 0; i < n; ++i) std::memcpy(d + static_cast<int64_t>(i) * stride, &v, 4);
}
void fill_int_strided(int32_t v, int32_t* d, int32_t stride, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[static_cast<int64_t>(i) * stride] = v;
}
void scale_inplace(float k, float* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = d[i] * k;
}
void scale_int_inplace(int32_t k, int32_t* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = mul_i(d[i], k);
}

// Values outside the 32-bit range (and NaN) have no integer part to give: they are clamped (NaN to 0)
// and reported.
int32_t guarded_int(long double v, int32_t& out) {
  // Only NaN differs from itself. It has to be caught first, because both range tests are false
  // for it and the final cast would then be undefined.
  if (!(v == v)) {
    out = 0;
    return 1;
  }
  // The limit is 2^31, not INT32_MAX, since 2147483647.5 still truncates to a value that fits.
  if (v >= 2147483648.0L) {
    out = INT32_MAX;
    return 1;
  }
  // One further out than INT32_MIN for the same reason: -2147483648.5 truncates to INT32_MIN and
  // is not reported.
  if (v <= -2147483649.0L) {
    out = INT32_MIN;
    return 1;
  }
  // The cast drops the fraction toward zero, so -2.7 gives -2.
  out = static_cast<int32_t>(v);
  return 0;
}

void copy_bytes(const void* s, void* d, int32_t n) {
  // n counts bytes. Without the test a negative n would turn into a huge size_t.
  if (n > 0) std::memcpy(d, s, static_cast<std::size_t>(n));
}

int32_t ceil_log2(int32_t n) {
  // Covers 1, zero and negative sizes, which all give 0 and would otherwise upset the unsigned
  // subtraction.
  if (n <= 1) return 0;
  // The bit length of n - 1 is the rounded-up logarithm: 8 gives 7, which has 3 bits, and 9 gives
  // 8, which has 4. Without the - 1, exact powers of two would come out one too high.
  uint32_t v = static_cast<uint32_t>(n) - 1u;
  int32_t bits = 0;
  while (v != 0) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

}  // namespace

namespace plain {

// The functions in this namespace have external linkage because the SSE file uses them too: its
// kernels fall back to sub, min, abs and dist2 when a pointer is not aligned, and its install step
// picks float_to_int_truncating.
void sub(const float* a, const float* b, float* c, int32_t n) { binary_strided(a, 1, b, 1, c, 1, n, f_sub); }
void min(const float* a, const float* b, float* c, int32_t n) { binary_strided(a, 1, b, 1, c, 1, n, f_min); }
void abs(const float* s, float* d, int32_t n) { unary_strided(s, 1, d, 1, n, f_abs); }
double dist2(const float* a, const float* b, int32_t n) { return dist2_strided(a, 1, b, 1, n); }

int32_t float_to_int(float offset, float scale, const float* s, int32_t* d, int32_t n) {
  int32_t bad = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Scales first, then adds the offset, and truncates the result: 0.25 with scale 10 and offset
    // 0.5 gives 3. Clamped elements set the returned flag without stopping the loop.
    bad |= guarded_int(static_cast<long double>(s[i]) * scale + offset, d[i]);
  }
  return bad;
}

// One change of the rounding mode for the whole array, the caller's mode restored on return.
int32_t float_to_int_truncating(float offset, float scale, const float* s, int32_t* d, int32_t n) {
  // Returns before the rounding mode is touched, so an empty call leaves the floating-point
  // environment alone.
  if (n <= 0) return 0;
  const int caller_mode = std::fegetround();
  // Under this mode nearbyint drops the fraction. The mode belongs to the whole thread, so it must
  // not leak out to the caller.
  std::fesetround(FE_TOWARDZERO);
  int32_t bad = 0;
  for (int32_t i = 0; i < n; ++i) {
    const long double v = std::nearbyint(static_cast<long double>(s[i]) * scale + offset);
    // v is already integral here, so guarded_int only adds the range and NaN handling.
    bad |= guarded_int(v, d[i]);
  }
  // The loop has no early exit, which is why this single restore is enough; a return added above
  // it would need its own.
  std::fesetround(caller_mode);
  return bad;
}

}  // namespace plain

// Has to run before kernel_table_install_more, which replaces the sub, min, abs, dist2 and
// float-to-int slots according to the processor features. Run afterwards, it would put the plain
// versions back.
void kernel_table_fill_more(KernelTable& t) {
  t.slot[kSlotSub] = as_slot<KernelBinary>(plain::sub);
  t.slot[kSlotSubStrided] = as_slot<KernelBinaryStrided>(sub_strided);
  t.slot[kSlotMulStrided] = as_slot<KernelBinaryStrided>(mul_strided);
  t.slot[kSlotDivStrided] = as_slot<KernelBinaryStrided>(div_strided);
  t.slot[kSlotAddInt] = as_slot<KernelIntBinary>(add_int);
  t.slot[kSlotAddIntStrided] = as_slot<KernelIntBinaryStrided>(add_int_strided);
  t.slot[kSlotSubInt] = as_slot<KernelIntBinary>(sub_int);
  t.slot[kSlotSubIntStrided] = as_slot<KernelIntBinaryStrided>(sub_int_strided);
  t.slot[kSlotMulInt] = as_slot<KernelIntBinary>(mul_int);
  t.slot[kSlotMulIntStrided] = as_slot<KernelIntBinaryStrided>(mul_int_strided);
  // The divisions have their own function types because they return the flag for bad elements,
  // unlike the other integer kernels with two inputs.
  t.slot[kSlotDivInt] = as_slot<KernelIntDivide>(div_int);
  t.slot[kSlotDivIntStrided] = as_slot<KernelIntDivideStrided>(div_int_strided);
  t.slot[kSlotScaleInt] = as_slot<KernelIntScale>(scale_int);
  t.slot[kSlotScaleIntStrided] = as_slot<KernelIntScaleStrided>(scale_int_strided);
  t.slot[kSlotMin] = as_slot<KernelBinary>(plain::min);
  t.slot[kSlotMinStrided] = as_slot<KernelBinaryStrided>(min_strided);
  t.slot[kSlotMaxStrided] = as_slot<KernelBinaryStrided>(max_strided);
  t.slot[kSlotAbs] = as_slot<KernelUnary>(plain::abs);
  t.slot[kSlotAbsStrided] = as_slot<KernelUnaryStrided>(abs_strided);
  t.slot[kSlotClipStrided] = as_slot<KernelClipStrided>(clip_strided);
  t.slot[kSlotSign] = as_slot<KernelUnary>(sign);
  t.slot[kSlotSignStrided] = as_slot<KernelUnaryStrided>(sign_strided);
  t.slot[kSlotMinInt] = as_slot<KernelIntBinary>(min_int);
  t.slot[kSlotMinIntStrided] = as_slot<KernelIntBinaryStrided>(min_int_strided);
  t.slot[kSlotMaxInt] = as_slot<KernelIntBinary>(max_int);
  t.slot[kSlotMaxIntStrided] = as_slot<KernelIntBinaryStrided>(max_int_strided);
  t.slot[kSlotAbsInt] = as_slot<KernelIntUnary>(abs_int);
  t.slot[kSlotAbsIntStrided] = as_slot<KernelIntUnaryStrided>(abs_int_strided);
  t.slot[kSlotClipInt] = as_slot<KernelIntClip>(clip_int);
  t.slot[kSlotClipIntStrided] = as_slot<KernelIntClipStrided>(clip_int_strided);
  t.slot[kSlotSignInt] = as_slot<KernelIntUnary>(sign_int);
  t.slot[kSlotSignIntStrided] = as_slot<KernelIntUnaryStrided>(sign_int_strided);
  t.slot[kSlotFloor] = as_slot<KernelUnary>(floor_k);
  t.slot[kSlotFloorStrided] = as_slot<KernelUnaryStrided>(floor_strided);
  t.slot[kSlotCeil] = as_slot<KernelUnary>(ceil_k);
  t.slot[kSlotCeilStrided] = as_slot<KernelUnaryStrided>(ceil_strided);
  t.slot[kSlotRound] = as_slot<KernelUnary>(round_k);
  t.slot[kSlotRoundStrided] = as_slot<KernelUnaryStrided>(round_strided);
  t.slot[kSlotTrunc] = as_slot<KernelUnary>(trunc_k);
  t.slot[kSlotTruncStrided] = as_slot<KernelUnaryStrided>(trunc_strided);
  t.slot[kSlotSin] = as_slot<KernelUnary>(sin_k);
  t.slot[kSlotSinStrided] = as_slot<KernelUnaryStrided>(sin_strided);
  t.slot[kSlotCos] = as_slot<KernelUnary>(cos_k);
  t.slot[kSlotCosStrided] = as_slot<KernelUnaryStrided>(cos_strided);
  t.slot[kSlotExpStrided] = as_slot<KernelUnaryStrided>(exp_strided);
  // Uses the scale type because the parameters are the same: one float, source, destination,
  // count. The float is an exponent here, not a factor.
  t.slot[kSlotPow] = as_slot<KernelScale>(pow_k);
  t.slot[kSlotPowStrided] = as_slot<KernelScaleStrided>(pow_strided);
  t.slot[kSlotLog] = as_slot<KernelUnary>(log_k);
  t.slot[kSlotLogStrided] = as_slot<KernelUnaryStrided>(log_strided);
  t.slot[kSlotLog2] = as_slot<KernelUnary>(log2_k);
  t.slot[kSlotLog2Strided] = as_slot<KernelUnaryStrided>(log2_strided);
  t.slot[kSlotLog10] = as_slot<KernelUnary>(log10_k);
  t.slot[kSlotLog10Strided] = as_slot<KernelUnaryStrided>(log10_strided);
  t.slot[kSlotLogScaledStrided] = as_slot<KernelLogScaledStrided>(log_scaled_strided);
  t.slot[kSlotSqrt] = as_slot<KernelUnary>(sqrt_k);
  t.slot[kSlotSqrtStrided] = as_slot<KernelUnaryStrided>(sqrt_strided);
  t.slot[kSlotDist2] = as_slot<KernelDot>(plain::dist2);
  t.slot[kSlotDist2Strided] = as_slot<KernelDotStrided>(dist2_strided);
  t.slot[kSlotEnergy] = as_slot<KernelEnergy>(energy);
  // Shares the unary type, but its source must hold twice as many floats as n says.
  t.slot[kSlotPower] = as_slot<KernelUnary>(power);
  t.slot[kSlotFillStrided] = as_slot<KernelFillStrided>(fill_strided);
  t.slot[kSlotFillIntStrided] = as_slot<KernelFillIntStrided>(fill_int_strided);
  t.slot[kSlotScaleInplace] = as_slot<KernelScaleInplace>(scale_inplace);
  t.slot[kSlotScaleIntInplace] = as_slot<KernelIntScaleInplace>(scale_int_inplace);
  t.slot[kSlotFloatToInt] = as_slot<KernelFloatToInt>(plain::float_to_int);
  t.slot[kSlotCopyBytes] = as_slot<KernelCopyBytes>(copy_bytes);
  t.slot[kSlotCeilLog2] = as_slot<KernelCeilLog2>(ceil_log2);
  t.slot[kSlotDotStrided] = as_slot<KernelDotStrided>(dot_strided);
  t.slot[kSlotRandomFill] = as_slot<KernelRandomFill>(random_fill);
  t.slot[kSlotRandomFillDouble] = as_slot<KernelRandomFillDouble>(random_fill_double);
  t.slot[kSlotRandomSeed] = as_slot<KernelRandomSeed>(random_seed);
  t.slot[kSlotRandomSave] = as_slot<KernelRandomSave>(random_save);
  t.slot[kSlotRandomRestore] = as_slot<KernelRandomRestore>(random_restore);
  // Slot 90 holds the quantiser's fourth-root kernel, set with the analysis slots.
}

}  // namespace mp3
