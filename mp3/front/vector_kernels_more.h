/*
 * Completes the slot numbering of vector_kernels.h and declares the functions that reach those
 * slots. A call goes from a vec_ function through the slot named in KernelSlotMore to whichever
 * kernel the table holds there, and the Kernel aliases give the pointer type for each shape of
 * call. The fill and install functions both write to the table passed to them, and the slots have
 * to be filled before the first vec_ call. Shapes that already exist, such as KernelBinary for
 * subtraction, are taken from the included header.
 */
#pragma once
// The rest of the vector library: the slots no analysis stage calls, with their entry points. The
// integer kernels wrap around instead of overflowing; a divide by zero (or of -2^31 by -1) and a
// float-to-integer conversion out of the 32-bit range report 1 and store a defined value.
#include <cstdint>

#include "mp3/front/vector_kernels.h"

namespace mp3 {

using KernelIntBinary = void (*)(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
using KernelIntBinaryStrided = void (*)(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c,
                                        int32_t cs, int32_t n);
using KernelIntDivide = int32_t (*)(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
using KernelIntDivideStrided = int32_t (*)(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c,
                                           int32_t cs, int32_t n);
using KernelIntScale = void (*)(int32_t k, const int32_t* src, int32_t* dst, int32_t n);
using KernelIntScaleStrided = void (*)(int32_t k, const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
using KernelUnaryStrided = void (*)(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
using KernelClipStrided = void (*)(float lo, float hi, const float* src, int32_t ss, float* dst, int32_t ds,
                                   int32_t n);
using KernelIntUnary = void (*)(const int32_t* src, int32_t* dst, int32_t n);
using KernelIntUnaryStrided = void (*)(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
using KernelIntClip = void (*)(int32_t lo, int32_t hi, const int32_t* src, int32_t* dst, int32_t n);
using KernelIntClipStrided = void (*)(int32_t lo, int32_t hi, const int32_t* src, int32_t ss, int32_t* dst,
                                      int32_t ds, int32_t n);
using KernelLogScaledStrided = void (*)(float a, float b, const float* src, int32_t ss, float* dst, int32_t ds,
                                        int32_t n);
using KernelDotStrided = double (*)(const float* a, int32_t as, const float* b, int32_t bs, int32_t n);
using KernelEnergy = double (*)(const float* a, int32_t n);
using KernelFillStrided = void (*)(float value, float* dst, int32_t stride, int32_t n);
using KernelFillIntStrided = void (*)(int32_t value, int32_t* dst, int32_t stride, int32_t n);
using KernelScaleInplace = void (*)(float k, float* dst, int32_t n);
using KernelIntScaleInplace = void (*)(int32_t k, int32_t* dst, int32_t n);
using KernelFloatToInt = int32_t (*)(float offset, float scale, const float* src, int32_t* dst, int32_t n);
using KernelCopyBytes = void (*)(const void* src, void* dst, int32_t n);
using KernelCeilLog2 = int32_t (*)(int32_t n);
using KernelRandomFill = void (*)(float* dst, int32_t n);
using KernelRandomFillDouble = void (*)(double* dst, int32_t n);
using KernelRandomSeed = void (*)(int32_t seed);
using KernelRandomSave = void (*)(double* state);
using KernelRandomRestore = void (*)(const double* state);

// A name without a value takes the previous number plus one, so inserting or removing one shifts
// the rest of its run up to the next explicit value. Together with KernelSlot the numbers 0 to 89
// are each used once; the compiler rejects a repeated name but not a repeated number.
enum KernelSlotMore : int32_t {
  // kSlotSubStrided is 3. The jumps to 5 and 7 step over kSlotMul at 4 and kSlotDiv at 6.
  kSlotSub = 2, kSlotSubStrided, kSlotMulStrided = 5, kSlotDivStrided = 7,
  // Runs from 12 to 17, each strided form one above its plain form: kSlotMulInt is 16,
  // kSlotMulIntStrided 17.
  kSlotAddInt = 12, kSlotAddIntStrided, kSlotSubInt, kSlotSubIntStrided, kSlotMulInt, kSlotMulIntStrided,
  // Goes on from 18 to 21 and must end there, since 22 is kSlotCopyInt.
  kSlotDivInt, kSlotDivIntStrided, kSlotScaleInt, kSlotScaleIntStrided,
  // Gives 24 and 25, then 27 to 29, then 31; the numbers left out, 26 and 30, are kSlotMax and
  // kSlotClip.
  kSlotMin = 24, kSlotMinStrided, kSlotMaxStrided = 27, kSlotAbs, kSlotAbsStrided, kSlotClipStrided = 31,
  // Counts on from 31, so kSlotSign is 32 and kSlotAbsInt is 38.
  kSlotSign, kSlotSignStrided, kSlotMinInt, kSlotMinIntStrided, kSlotMaxInt, kSlotMaxIntStrided, kSlotAbsInt,
  kSlotAbsIntStrided, kSlotClipInt, kSlotClipIntStrided, kSlotSignInt, kSlotSignIntStrided,
  // kSlotFloor is 44, and the rounding pairs continue up to kSlotTrunc at 50.
  kSlotFloor, kSlotFloorStrided, kSlotCeil, kSlotCeilStrided, kSlotRound, kSlotRoundStrided, kSlotTrunc,
  // The count reaches 55 at kSlotCosStrided; 56 is kSlotExp, so its strided form is set to 57 and
  // kSlotPow follows at 58.
  kSlotTruncStrided, kSlotSin, kSlotSinStrided, kSlotCos, kSlotCosStrided, kSlotExpStrided = 57, kSlotPow,
  // Runs from 59 to 65, ending just before kSlotLogScaled at 66.
  kSlotPowStrided, kSlotLog, kSlotLogStrided, kSlotLog2, kSlotLog2Strided, kSlotLog10, kSlotLog10Strided,
  // Gives 67 to 69, then steps over kSlotDot at 70, so kSlotDist2 is 71 and kSlotEnergy 73.
  kSlotLogScaledStrided = 67, kSlotSqrt, kSlotSqrtStrided, kSlotDist2 = 71, kSlotDist2Strided, kSlotEnergy,
  // kSlotPower is 74. The values 76 and 78 place the strided fills right after kSlotFill at 75 and
  // kSlotFillInt at 77; the in-place scales are 79 and 80.
  kSlotPower, kSlotFillStrided = 76, kSlotFillIntStrided = 78, kSlotScaleInplace, kSlotScaleIntInplace,
  // Runs from 81 to 86, with kSlotDotStrided at 84, away from kSlotDot at 70.
  kSlotFloatToInt, kSlotCopyBytes, kSlotCeilLog2, kSlotDotStrided, kSlotRandomFill, kSlotRandomFillDouble,
  // Ends at 89, inside the limit of 91 set by kKernelSlotCount; a run longer by more than one name
  // would need a larger count.
  kSlotRandomSeed, kSlotRandomSave, kSlotRandomRestore,
};

// Declared by name only, which is enough for the reference parameters below; code that touches the
// members needs the full definitions.
struct KernelTable;
struct ProcessorFeatures;
// The plain kernels of these slots (the table's initial contents).
void kernel_table_fill_more(KernelTable& table);
// What kernel_table_install puts into these slots for the given features.
void kernel_table_install_more(KernelTable& table, const ProcessorFeatures& features);

// Entry points.
void vec_sub(const float* a, const float* b, float* c, int32_t n);
// Each array has a stride of its own, so the two inputs and the output may be spaced differently.
void vec_sub_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
void vec_mul_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
void vec_div_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
// Under the wrap-around rule 2147483647 + 1 gives -2147483648.
void vec_add_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
void vec_add_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n);
void vec_sub_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
void vec_sub_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n);
// Under the same rule only the low 32 bits of a product remain: 65536 * 65536 is 2^32 and gives 0.
void vec_mul_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
void vec_mul_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n);
// Unlike the other two-input integer operations this one returns a code. -2^31 divided by -1 would
// be 2147483648, one more than an int32_t can hold, which is why it is reported together with a
// zero divisor.
int32_t vec_div_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
int32_t vec_div_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs,
                            int32_t n);
void vec_scale_int(int32_t k, const int32_t* src, int32_t* dst, int32_t n);
void vec_scale_int_strided(int32_t k, const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
void vec_min(const float* a, const float* b, float* c, int32_t n);
void vec_min_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
void vec_max_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
void vec_abs(const float* src, float* dst, int32_t n);
void vec_abs_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_clip_strided(float lo, float hi, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_sign(const float* src, float* dst, int32_t n);
void vec_sign_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_min_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
void vec_min_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n);
void vec_max_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n);
void vec_max_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n);
// 2^31 does not fit in an int32_t, so with wrap-around the magnitude of -2^31 is -2^31 again: the
// result is not always non-negative.
void vec_abs_int(const int32_t* src, int32_t* dst, int32_t n);
void vec_abs_int_strided(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
void vec_clip_int(int32_t lo, int32_t hi, const int32_t* src, int32_t* dst, int32_t n);
void vec_clip_int_strided(int32_t lo, int32_t hi, const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
void vec_sign_int(const int32_t* src, int32_t* dst, int32_t n);
void vec_sign_int_strided(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
void vec_floor(const float* src, float* dst, int32_t n);
void vec_floor_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_ceil(const float* src, float* dst, int32_t n);
void vec_ceil_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_round(const float* src, float* dst, int32_t n);
void vec_round_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_trunc(const float* src, float* dst, int32_t n);
void vec_trunc_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_sin(const float* src, float* dst, int32_t n);
void vec_sin_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_cos(const float* src, float* dst, int32_t n);
void vec_cos_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_exp_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
// Has the shape of KernelScale, a scalar followed by source, destination and count, so there is no
// separate alias for it.
void vec_pow(float k, const float* src, float* dst, int32_t n);
void vec_pow_strided(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_log(const float* src, float* dst, int32_t n);
void vec_log_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_log2(const float* src, float* dst, int32_t n);
void vec_log2_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_log10(const float* src, float* dst, int32_t n);
void vec_log10_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_log_scaled_strided(float a, float b, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_sqrt(const float* src, float* dst, int32_t n);
void vec_sqrt_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
// Needs only two strides, as the result is a single returned number and not an array.
double vec_dot_strided(const float* a, int32_t as, const float* b, int32_t bs, int32_t n);
double vec_dist2(const float* a, const float* b, int32_t n);
double vec_dist2_strided(const float* a, int32_t as, const float* b, int32_t bs, int32_t n);
// One array in, one number out; not to be confused with vec_power, which writes n results.
double vec_energy(const float* a, int32_t n);
void vec_power(const float* src, float* dst, int32_t n);
void vec_fill_strided(float value, float* dst, int32_t stride, int32_t n);
void vec_fill_int_strided(int32_t value, int32_t* dst, int32_t stride, int32_t n);
// There is no source parameter: the one array supplies the values and receives the results, so the
// old contents are lost.
void vec_scale_inplace(float k, float* dst, int32_t n);
void vec_scale_int_inplace(int32_t k, int32_t* dst, int32_t n);
// The returned code is the only sign that a value did not fit, because dst gets a defined value in
// that case too.
int32_t vec_float_to_int(float offset, float scale, const float* src, int32_t* dst, int32_t n);
void vec_copy_bytes(const void* src, void* dst, int32_t n);
// n is the number to work on here, not an element count as in the array functions.
int32_t vec_ceil_log2(int32_t n);
void vec_random_fill(float* dst, int32_t n);
void vec_random_fill_double(double* dst, int32_t n);
void vec_random_seed(int32_t seed);
// Has the signature of random_save in random_generator.h, which writes kRandomStateSize = 608
// doubles: the position, then the 607 block values.
void vec_random_save(double* state);
void vec_random_restore(const double* state);

namespace plain {
// Same signature as float_to_int_truncating, so either one fits kSlotFloatToInt and the choice is
// invisible to callers.
int32_t float_to_int(float offset, float scale, const float* src, int32_t* dst, int32_t n);
int32_t float_to_int_truncating(float offset, float scale, const float* src, int32_t* dst, int32_t n);
void sub(const float* a, const float* b, float* c, int32_t n);
void min(const float* a, const float* b, float* c, int32_t n);
// Hides outer functions named abs for unqualified calls inside this namespace; min does the same.
void abs(const float* src, float* dst, int32_t n);
double dist2(const float* a, const float* b, int32_t n);
}  // namespace plain

namespace sse {
void sub(const float* a, const float* b, float* c, int32_t n);
void min(const float* a, const float* b, float* c, int32_t n);
void abs(const float* src, float* dst, int32_t n);
double dist2(const float* a, const float* b, int32_t n);
// Has the KernelBinary shape of plain::div, so it fits kSlotDiv, which is declared in
// vector_kernels.h and not in the enum above.
void div_estimate(const float* a, const float* b, float* c, int32_t n);
}  // namespace sse

}  // namespace mp3
