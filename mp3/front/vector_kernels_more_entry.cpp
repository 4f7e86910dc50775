// Entry points of the slots beyond the analysis set: one indirect call per vector operation.
#include "mp3/front/kernel_table.h"
#include "mp3/front/vector_kernels_more.h"

namespace mp3 {

// The template argument spells out the kernel's exact type. Calling through a pointer of another
// function type is undefined behaviour, so this type, the alias in the header and the kernel put
// in slot 2 have to change together.
void vec_sub(const float* a, const float* b, float* c, int32_t n) { kernel_at<void (*)(const float*, const float*, float*, int32_t)>(kSlotSub)(a, b, c, n); }
// The written-out type equals KernelBinaryStrided. Strides are passed on as received, without a
// check here.
void vec_sub_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) { kernel_at<void (*)(const float*, int32_t, const float*, int32_t, float*, int32_t, int32_t)>(kSlotSubStrided)(a, as, b, bs, c, cs, n); }
// Slot 5, the partner of vec_mul in slot 4, whose declaration is in vector_kernels.h.
void vec_mul_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) { kernel_at<void (*)(const float*, int32_t, const float*, int32_t, float*, int32_t, int32_t)>(kSlotMulStrided)(a, as, b, bs, c, cs, n); }
// The type is the same as for the strided multiply, so a wrong slot name here would still compile;
// the slot alone selects the operation.
void vec_div_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) { kernel_at<void (*)(const float*, int32_t, const float*, int32_t, float*, int32_t, int32_t)>(kSlotDivStrided)(a, as, b, bs, c, cs, n); }
// Integers need their own slot and pointer type; the float addition is slot 0.
void vec_add_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { kernel_at<void (*)(const int32_t*, const int32_t*, int32_t*, int32_t)>(kSlotAddInt)(a, b, c, n); }
void vec_add_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotAddIntStrided)(a, as, b, bs, c, cs, n); }
// a and b keep their order on the way to the kernel, which matters because subtraction does not
// commute.
void vec_sub_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { kernel_at<void (*)(const int32_t*, const int32_t*, int32_t*, int32_t)>(kSlotSubInt)(a, b, c, n); }
void vec_sub_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotSubIntStrided)(a, as, b, bs, c, cs, n); }
void vec_mul_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { kernel_at<void (*)(const int32_t*, const int32_t*, int32_t*, int32_t)>(kSlotMulInt)(a, b, c, n); }
void vec_mul_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotMulIntStrided)(a, as, b, bs, c, cs, n); }
// Hands the kernel's code back unchanged; without the return the caller could not learn of a
// failed division.
int32_t vec_div_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { return kernel_at<int32_t (*)(const int32_t*, const int32_t*, int32_t*, int32_t)>(kSlotDivInt)(a, b, c, n); }
// One code covers all n elements, so it tells that a division was reported but not at which
// element.
int32_t vec_div_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) { return kernel_at<int32_t (*)(const int32_t*, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotDivIntStrided)(a, as, b, bs, c, cs, n); }
// Same parameter order as the float scale in slot 10, but k is an int32_t, so the pointer type
// differs.
void vec_scale_int(int32_t k, const int32_t* src, int32_t* dst, int32_t n) { kernel_at<void (*)(int32_t, const int32_t*, int32_t*, int32_t)>(kSlotScaleInt)(k, src, dst, n); }
void vec_scale_int_strided(int32_t k, const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n) { kernel_at<void (*)(int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotScaleIntStrided)(k, src, ss, dst, ds, n); }
// Slot 24, sharing its type with vec_sub above.
void vec_min(const float* a, const float* b, float* c, int32_t n) { kernel_at<void (*)(const float*, const float*, float*, int32_t)>(kSlotMin)(a, b, c, n); }
void vec_min_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) { kernel_at<void (*)(const float*, int32_t, const float*, int32_t, float*, int32_t, int32_t)>(kSlotMinStrided)(a, as, b, bs, c, cs, n); }
// Slot 27, one above kSlotMax. The unstrided maximum is reached through vec_max, declared in
// vector_kernels.h.
void vec_max_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) { kernel_at<void (*)(const float*, int32_t, const float*, int32_t, float*, int32_t, int32_t)>(kSlotMaxStrided)(a, as, b, bs, c, cs, n); }
// The type is KernelUnary. Sign, floor, ceil, round, trunc, sin, cos, the logarithms, sqrt and
// power use it as well, so the compiler cannot notice if two of their slot names are swapped.
void vec_abs(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotAbs)(src, dst, n); }
// The strided one-input type, KernelUnaryStrided, is likewise shared by many functions below.
void vec_abs_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotAbsStrided)(src, ss, dst, ds, n); }
// The two bounds come before the arrays, lower one first; both are float, so their order is up to
// the caller.
void vec_clip_strided(float lo, float hi, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(float, float, const float*, int32_t, float*, int32_t, int32_t)>(kSlotClipStrided)(lo, hi, src, ss, dst, ds, n); }
void vec_sign(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotSign)(src, dst, n); }
void vec_sign_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotSignStrided)(src, ss, dst, ds, n); }
// Slot 34. The integer minimum and maximum use the KernelIntBinary type, like the integer
// arithmetic above.
void vec_min_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { kernel_at<void (*)(const int32_t*, const int32_t*, int32_t*, int32_t)>(kSlotMinInt)(a, b, c, n); }
void vec_min_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotMinIntStrided)(a, as, b, bs, c, cs, n); }
void vec_max_int(const int32_t* a, const int32_t* b, int32_t* c, int32_t n) { kernel_at<void (*)(const int32_t*, const int32_t*, int32_t*, int32_t)>(kSlotMaxInt)(a, b, c, n); }
void vec_max_int_strided(const int32_t* a, int32_t as, const int32_t* b, int32_t bs, int32_t* c, int32_t cs, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotMaxIntStrided)(a, as, b, bs, c, cs, n); }
// Slot 38, with int32_t arrays; a float array has to go to vec_abs in slot 28.
void vec_abs_int(const int32_t* src, int32_t* dst, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t*, int32_t)>(kSlotAbsInt)(src, dst, n); }
void vec_abs_int_strided(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotAbsIntStrided)(src, ss, dst, ds, n); }
// The bounds are int32_t here, so float limits passed by a caller are converted, losing their
// fraction, before the kernel sees them.
void vec_clip_int(int32_t lo, int32_t hi, const int32_t* src, int32_t* dst, int32_t n) { kernel_at<void (*)(int32_t, int32_t, const int32_t*, int32_t*, int32_t)>(kSlotClipInt)(lo, hi, src, dst, n); }
void vec_clip_int_strided(int32_t lo, int32_t hi, const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n) { kernel_at<void (*)(int32_t, int32_t, const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotClipIntStrided)(lo, hi, src, ss, dst, ds, n); }
void vec_sign_int(const int32_t* src, int32_t* dst, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t*, int32_t)>(kSlotSignInt)(src, dst, n); }
void vec_sign_int_strided(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const int32_t*, int32_t, int32_t*, int32_t, int32_t)>(kSlotSignIntStrided)(src, ss, dst, ds, n); }
// Slot 44. The results of the four rounding operations stay float; vec_float_to_int is the one
// that stores integers.
void vec_floor(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotFloor)(src, dst, n); }
void vec_floor_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotFloorStrided)(src, ss, dst, ds, n); }
void vec_ceil(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotCeil)(src, dst, n); }
void vec_ceil_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotCeilStrided)(src, ss, dst, ds, n); }
void vec_round(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotRound)(src, dst, n); }
void vec_round_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotRoundStrided)(src, ss, dst, ds, n); }
void vec_trunc(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotTrunc)(src, dst, n); }
// Slot 51, the last of the rounding group that starts at 44.
void vec_trunc_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotTruncStrided)(src, ss, dst, ds, n); }
void vec_sin(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotSin)(src, dst, n); }
void vec_sin_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotSinStrided)(src, ss, dst, ds, n); }
void vec_cos(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotCos)(src, dst, n); }
void vec_cos_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotCosStrided)(src, ss, dst, ds, n); }
// Slot 57. The unstrided vec_exp in slot 56 belongs to vector_kernels.h.
void vec_exp_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotExpStrided)(src, ss, dst, ds, n); }
// Slot 58. The type equals KernelScale, so a mix-up with a scale slot would pass the compiler.
void vec_pow(float k, const float* src, float* dst, int32_t n) { kernel_at<void (*)(float, const float*, float*, int32_t)>(kSlotPow)(k, src, dst, n); }
void vec_pow_strided(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(float, const float*, int32_t, float*, int32_t, int32_t)>(kSlotPowStrided)(k, src, ss, dst, ds, n); }
void vec_log(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotLog)(src, dst, n); }
void vec_log_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotLogStrided)(src, ss, dst, ds, n); }
void vec_log2(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotLog2)(src, dst, n); }
void vec_log2_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotLog2Strided)(src, ss, dst, ds, n); }
// Slot 64. Each logarithm has its own pair of slots, 60 to 65 in all, and no base is passed as an
// argument.
void vec_log10(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotLog10)(src, dst, n); }
void vec_log10_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotLog10Strided)(src, ss, dst, ds, n); }
// Slot 67, right after the unstrided form at 66. a and b are adjacent floats, so exchanging them
// compiles but changes what the kernel gets.
void vec_log_scaled_strided(float a, float b, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(float, float, const float*, int32_t, float*, int32_t, int32_t)>(kSlotLogScaledStrided)(a, b, src, ss, dst, ds, n); }
void vec_sqrt(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotSqrt)(src, dst, n); }
void vec_sqrt_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) { kernel_at<void (*)(const float*, int32_t, float*, int32_t, int32_t)>(kSlotSqrtStrided)(src, ss, dst, ds, n); }
// Slot 84, although it stands here among the slots around 70. The double result is returned
// without narrowing.
double vec_dot_strided(const float* a, int32_t as, const float* b, int32_t bs, int32_t n) { return kernel_at<double (*)(const float*, int32_t, const float*, int32_t, int32_t)>(kSlotDotStrided)(a, as, b, bs, n); }
// Slot 71, the number directly after kSlotDot. Both have the same pointer type, KernelDot.
double vec_dist2(const float* a, const float* b, int32_t n) { return kernel_at<double (*)(const float*, const float*, int32_t)>(kSlotDist2)(a, b, n); }
double vec_dist2_strided(const float* a, int32_t as, const float* b, int32_t bs, int32_t n) { return kernel_at<double (*)(const float*, int32_t, const float*, int32_t, int32_t)>(kSlotDist2Strided)(a, as, b, bs, n); }
// The only function here that takes one float array and returns a number; its type is
// KernelEnergy, slot 73.
double vec_energy(const float* a, int32_t n) { return kernel_at<double (*)(const float*, int32_t)>(kSlotEnergy)(a, n); }
// Slot 74, one array to another. vec_pow, with its extra scalar, is a different operation in slot
// 58.
void vec_power(const float* src, float* dst, int32_t n) { kernel_at<void (*)(const float*, float*, int32_t)>(kSlotPower)(src, dst, n); }
// The stride comes before the count. Both are int32_t, so a call with the two exchanged compiles
// and addresses other elements.
void vec_fill_strided(float value, float* dst, int32_t stride, int32_t n) { kernel_at<void (*)(float, float*, int32_t, int32_t)>(kSlotFillStrided)(value, dst, stride, n); }
void vec_fill_int_strided(int32_t value, int32_t* dst, int32_t stride, int32_t n) { kernel_at<void (*)(int32_t, int32_t*, int32_t, int32_t)>(kSlotFillIntStrided)(value, dst, stride, n); }
// Slot 79. dst is the only array passed; a caller that still needs the old values has to copy them
// first.
void vec_scale_inplace(float k, float* dst, int32_t n) { kernel_at<void (*)(float, float*, int32_t)>(kSlotScaleInplace)(k, dst, n); }
void vec_scale_int_inplace(int32_t k, int32_t* dst, int32_t n) { kernel_at<void (*)(int32_t, int32_t*, int32_t)>(kSlotScaleIntInplace)(k, dst, n); }
// Passes the kernel's code through. offset precedes scale, and both are float, so the order has to
// be kept by hand.
int32_t vec_float_to_int(float offset, float scale, const float* src, int32_t* dst, int32_t n) { return kernel_at<int32_t (*)(float, float, const float*, int32_t*, int32_t)>(kSlotFloatToInt)(offset, scale, src, dst, n); }
// Slot 82 has the same pointer type as the element copy in slot 8, so only the slot name keeps the
// two apart.
void vec_copy_bytes(const void* src, void* dst, int32_t n) { kernel_at<void (*)(const void*, void*, int32_t)>(kSlotCopyBytes)(src, dst, n); }
// The one numeric function here without an array: the value goes in and the result comes back
// directly.
int32_t vec_ceil_log2(int32_t n) { return kernel_at<int32_t (*)(int32_t)>(kSlotCeilLog2)(n); }
// The type fits random_fill in random_generator.h, which draws from a process-wide state, so its
// results depend on earlier draws.
void vec_random_fill(float* dst, int32_t n) { kernel_at<void (*)(float*, int32_t)>(kSlotRandomFill)(dst, n); }
// A slot of its own, 86, since the double array makes the pointer type differ from slot 85.
void vec_random_fill_double(double* dst, int32_t n) { kernel_at<void (*)(double*, int32_t)>(kSlotRandomFillDouble)(dst, n); }
// No generator object is passed; any state belongs to the kernel behind the slot.
void vec_random_seed(int32_t seed) { kernel_at<void (*)(int32_t)>(kSlotRandomSeed)(seed); }
// The caller owns the buffer, and no size is passed. For random_save it has to hold 608 doubles.
void vec_random_save(double* state) { kernel_at<void (*)(double*)>(kSlotRandomSave)(state); }
// Reads a buffer written by the matching save. With random_restore, saving, drawing and restoring
// makes the same numbers come again.
void vec_random_restore(const double* state) { kernel_at<void (*)(const double*)>(kSlotRandomRestore)(state); }

}  // namespace mp3
