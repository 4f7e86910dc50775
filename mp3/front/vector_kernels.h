/*
 * Gives the vector layer its function pointer types, its slot numbers and the functions that
 * callers use. A vec_ call names no processor: it goes through a slot of one shared table, which
 * has to be filled first, to a kernel of the matching pointer type. The plain and sse namespaces
 * declare functions with the same names and signatures, so either version of an operation fits the
 * same slot.
 */
#pragma once
// The vector primitives the Layer III stages call. Each entry point calls the kernel held in its
// slot of kernel_table, so the processor-specific choice is made once, at install time.
#include <cstdint>

namespace mp3 {

using KernelBinary = void (*)(const float* a, const float* b, float* c, int32_t n);
using KernelBinaryStrided = void (*)(const float* a, int32_t as, const float* b, int32_t bs, float* c,
                                     int32_t cs, int32_t n);
using KernelCopy = void (*)(const void* src, void* dst, int32_t n);
using KernelCopyStrided = void (*)(const void* src, int32_t ss, void* dst, int32_t ds, int32_t n);
using KernelScale = void (*)(float k, const float* src, float* dst, int32_t n);
using KernelScaleStrided = void (*)(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
using KernelClip = void (*)(float lo, float hi, const float* src, float* dst, int32_t n);
using KernelUnary = void (*)(const float* src, float* dst, int32_t n);
using KernelLogScaled = void (*)(float a, float b, const float* src, float* dst, int32_t n);
using KernelDot = double (*)(const float* a, const float* b, int32_t n);
using KernelFill = void (*)(float value, float* dst, int32_t n);
using KernelFillInt = void (*)(int32_t value, int32_t* dst, int32_t n);

// Slot numbers of the library's table. Slots not listed have no kernel in this build: no stage
// of the encoder calls them.
enum KernelSlot : int32_t {
  // Numbers are fixed positions in the table. The ones skipped here belong to KernelSlotMore in
  // vector_kernels_more.h, so a new slot has to be checked against both enums.
  kSlotAdd = 0,
  kSlotAddStrided = 1,
  kSlotMul = 4,
  kSlotDiv = 6,
  kSlotCopy = 8,
  kSlotCopyStrided = 9,
  kSlotScale = 10,
  kSlotScaleStrided = 11,
  // Integer copies have slots of their own, although the kernel type is KernelCopy for both
  // element types.
  kSlotCopyInt = 22,
  kSlotCopyIntStrided = 23,
  kSlotMax = 26,
  kSlotClip = 30,
  kSlotExp = 56,
  kSlotLogScaled = 66,
  // The strided dot product is not at 71, as the neighbouring pairs would suggest, but at 84; 71
  // is kSlotDist2.
  kSlotDot = 70,
  kSlotFill = 75,
  kSlotFillInt = 77,
  // One more than the highest index, so valid indexes are 0 to 90. The two enums together name 0
  // to 89.
  kKernelSlotCount = 91,
};

// Inputs come first, the output array after them and the count last; the strided forms put each
// stride right after its array.
void vec_add(const float* a, const float* b, float* c, int32_t n);
void vec_add_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
void vec_mul(const float* a, const float* b, float* c, int32_t n);
void vec_div(const float* a, const float* b, float* c, int32_t n);
// The typed pointers let the compiler check the element type, which the const void* of KernelCopy
// no longer shows.
void vec_copy(const float* src, float* dst, int32_t n);
void vec_copy_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_scale(float k, const float* src, float* dst, int32_t n);
void vec_scale_strided(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void vec_copy_int(const int32_t* src, int32_t* dst, int32_t n);
void vec_copy_int_strided(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n);
void vec_max(const float* a, const float* b, float* c, int32_t n);
// lo and hi have the same type, so swapped bounds still compile.
void vec_clip(float lo, float hi, const float* src, float* dst, int32_t n);
void vec_exp(const float* src, float* dst, int32_t n);
void vec_log_scaled(float a, float b, const float* src, float* dst, int32_t n);
// Returns double although the inputs are float, so the sum is not narrowed on its way to the
// caller.
double vec_dot(const float* a, const float* b, int32_t n);
void vec_fill(float value, float* dst, int32_t n);
void vec_fill_int(int32_t value, int32_t* dst, int32_t n);

// The two kernel sets, for tests that compare them and for the table installer.
namespace plain {
void add(const float* a, const float* b, float* c, int32_t n);
void add_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n);
void mul(const float* a, const float* b, float* c, int32_t n);
void div(const float* a, const float* b, float* c, int32_t n);
// With void pointers this one function has the right type for both kSlotCopy and kSlotCopyInt, as
// copy_strided has for slots 9 and 23.
void copy(const void* src, void* dst, int32_t n);
void copy_strided(const void* src, int32_t ss, void* dst, int32_t ds, int32_t n);
void scale(float k, const float* src, float* dst, int32_t n);
void scale_strided(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n);
void max(const float* a, const float* b, float* c, int32_t n);
void clip(float lo, float hi, const float* src, float* dst, int32_t n);
// Inside this namespace an unqualified exp finds this function first, so the scalar one has to be
// written std::exp; max and div hide outer names in the same way.
void exp(const float* src, float* dst, int32_t n);
void log_scaled(float a, float b, const float* src, float* dst, int32_t n);
double dot(const float* a, const float* b, int32_t n);
void fill(float value, float* dst, int32_t n);
void fill_int(int32_t value, int32_t* dst, int32_t n);
}  // namespace plain

namespace sse {
// This set has no strided, divide, exp, log_scaled or integer fill kernel, so those slots need one
// from elsewhere.
void add(const float* a, const float* b, float* c, int32_t n);
void mul(const float* a, const float* b, float* c, int32_t n);
void copy(const void* src, void* dst, int32_t n);
void scale(float k, const float* src, float* dst, int32_t n);
void max(const float* a, const float* b, float* c, int32_t n);
void clip(float lo, float hi, const float* src, float* dst, int32_t n);
// Float addition is not associative: a kernel that adds in another order than plain::dot can
// differ from it in the last digits, which a comparing test has to allow for.
double dot(const float* a, const float* b, int32_t n);
void fill(float value, float* dst, int32_t n);
}  // namespace sse

}  // namespace mp3
