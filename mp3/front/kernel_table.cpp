/*
 * Keeps one process-wide table of type-erased kernel pointers and sends the vec_ entry points
 * through it. plain_table builds the plain set, and install_into lays SSE kernels over it when the
 * features allow. The table is filled during static initialisation, so code run from another
 * file's static initialiser may still find null slots. A slot's number fixes its signature:
 * as_slot erases the type and kernel_at restores it.
 */
#include "mp3/front/kernel_table.h"

#include "mp3/front/cpu_probe.h"
#include "mp3/front/vector_kernels_more.h"
#include "mp3/core/quant_kernels.h"

namespace mp3 {
namespace {

// Naming Fn at the call makes the compiler check the kernel against the slot's signature before
// the cast. The caller must cast back to the same type, since calling through a different function
// type is undefined.
template <typename Fn>
KernelFn as_slot(Fn fn) {
  return reinterpret_cast<KernelFn>(fn);
}

KernelTable plain_table() {
  KernelTable t{};
  t.slot[kSlotAdd] = as_slot<KernelBinary>(plain::add);
  t.slot[kSlotAddStrided] = as_slot<KernelBinaryStrided>(plain::add_strided);
  t.slot[kSlotMul] = as_slot<KernelBinary>(plain::mul);
  t.slot[kSlotDiv] = as_slot<KernelBinary>(plain::div);
  t.slot[kSlotCopy] = as_slot<KernelCopy>(plain::copy);
  t.slot[kSlotCopyStrided] = as_slot<KernelCopyStrided>(plain::copy_strided);
  t.slot[kSlotScale] = as_slot<KernelScale>(plain::scale);
  t.slot[kSlotScaleStrided] = as_slot<KernelScaleStrided>(plain::scale_strided);
  // The integer copy shares the float copy's kernel, so that kernel has to accept both pointer
  // types and move 32-bit words unchanged.
  t.slot[kSlotCopyInt] = as_slot<KernelCopy>(plain::copy);
  t.slot[kSlotCopyIntStrided] = as_slot<KernelCopyStrided>(plain::copy_strided);
  t.slot[kSlotMax] = as_slot<KernelBinary>(plain::max);
  t.slot[kSlotClip] = as_slot<KernelClip>(plain::clip);
  t.slot[kSlotExp] = as_slot<KernelUnary>(plain::exp);
  t.slot[kSlotLogScaled] = as_slot<KernelLogScaled>(plain::log_scaled);
  t.slot[kSlotDot] = as_slot<KernelDot>(plain::dot);
  t.slot[kSlotFill] = as_slot<KernelFill>(plain::fill);
  t.slot[kSlotFillInt] = as_slot<KernelFillInt>(plain::fill_int);
  kernel_table_fill_more(t);
  // The x87 build of the quantiser calls this slot directly; it has no entry point.
  t.slot[kSlotFourthRoot] = as_slot<KernelFourthRoot>(x87::quant_band_fourth_root);
  return t;
}

void install_into(KernelTable& t, const ProcessorFeatures& features);

// Works on a local table passed by reference, because kernel_table is not yet initialised while
// its own initialiser runs.
KernelTable installed_table() {
  KernelTable t = plain_table();
  install_into(t, processor_features());
  return t;
}

}  // namespace

// x86-64 always has SSE, so the SSE set is in place from program load.
KernelTable kernel_table = installed_table();

// The braces fill the fields by position, so the query numbers must follow the order fpu, mmx,
// sse, sse2.
ProcessorFeatures processor_features() {
  return ProcessorFeatures{cpu_feature(0) != 0, cpu_feature(1) != 0, cpu_feature(2) != 0, cpu_feature(3) != 0};
}

namespace {
// Only overlays: the strided slots, for instance, are not assigned below. Calling with sse false
// returns early and so does not undo an earlier SSE install; kernel_table_reset has to come first
// for that.
void install_into(KernelTable& t, const ProcessorFeatures& features) {
  kernel_table_install_more(t, features);
  if (!features.sse) return;
  t.slot[kSlotAdd] = as_slot<KernelBinary>(sse::add);
  t.slot[kSlotMul] = as_slot<KernelBinary>(sse::mul);
  // The SSE reciprocal-estimate divide is not exact enough for the masking ratios; the plain
  // divide stays in its slot.
  t.slot[kSlotCopy] = as_slot<KernelCopy>(sse::copy);
  t.slot[kSlotCopyInt] = as_slot<KernelCopy>(sse::copy);
  t.slot[kSlotScale] = as_slot<KernelScale>(sse::scale);
  t.slot[kSlotMax] = as_slot<KernelBinary>(sse::max);
  t.slot[kSlotClip] = as_slot<KernelClip>(sse::clip);
  t.slot[kSlotDot] = as_slot<KernelDot>(sse::dot);
  t.slot[kSlotFill] = as_slot<KernelFill>(sse::fill);
}
}  // namespace

void kernel_table_install(const ProcessorFeatures& features) { install_into(kernel_table, features); }
void kernel_table_install() { kernel_table_install(processor_features()); }

// Leaves the table without the SSE set that program load put in; kernel_table_install brings it
// back on a processor with SSE.
void kernel_table_reset() { kernel_table = plain_table(); }

// Entry points: one indirect call per vector operation.
void vec_add(const float* a, const float* b, float* c, int32_t n) { kernel_at<KernelBinary>(kSlotAdd)(a, b, c, n); }
// There is no null check on the way to a kernel; the entry points rely on plain_table having given
// each of their slots one.
void vec_add_strided(const float* a, int32_t as, const float* b, int32_t bs, float* c, int32_t cs, int32_t n) {
  kernel_at<KernelBinaryStrided>(kSlotAddStrided)(a, as, b, bs, c, cs, n);
}
void vec_mul(const float* a, const float* b, float* c, int32_t n) { kernel_at<KernelBinary>(kSlotMul)(a, b, c, n); }
void vec_div(const float* a, const float* b, float* c, int32_t n) { kernel_at<KernelBinary>(kSlotDiv)(a, b, c, n); }
void vec_copy(const float* src, float* dst, int32_t n) { kernel_at<KernelCopy>(kSlotCopy)(src, dst, n); }
void vec_copy_strided(const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) {
  kernel_at<KernelCopyStrided>(kSlotCopyStrided)(src, ss, dst, ds, n);
}
void vec_scale(float k, const float* src, float* dst, int32_t n) { kernel_at<KernelScale>(kSlotScale)(k, src, dst, n); }
void vec_scale_strided(float k, const float* src, int32_t ss, float* dst, int32_t ds, int32_t n) {
  kernel_at<KernelScaleStrided>(kSlotScaleStrided)(k, src, ss, dst, ds, n);
}
void vec_copy_int(const int32_t* src, int32_t* dst, int32_t n) { kernel_at<KernelCopy>(kSlotCopyInt)(src, dst, n); }
void vec_copy_int_strided(const int32_t* src, int32_t ss, int32_t* dst, int32_t ds, int32_t n) {
  kernel_at<KernelCopyStrided>(kSlotCopyIntStrided)(src, ss, dst, ds, n);
}
void vec_max(const float* a, const float* b, float* c, int32_t n) { kernel_at<KernelBinary>(kSlotMax)(a, b, c, n); }
void vec_clip(float lo, float hi, const float* src, float* dst, int32_t n) {
  kernel_at<KernelClip>(kSlotClip)(lo, hi, src, dst, n);
}
void vec_exp(const float* src, float* dst, int32_t n) { kernel_at<KernelUnary>(kSlotExp)(src, dst, n); }
void vec_log_scaled(float a, float b, const float* src, float* dst, int32_t n) {
  kernel_at<KernelLogScaled>(kSlotLogScaled)(a, b, src, dst, n);
}
double vec_dot(const float* a, const float* b, int32_t n) { return kernel_at<KernelDot>(kSlotDot)(a, b, n); }
void vec_fill(float value, float* dst, int32_t n) { kernel_at<KernelFill>(kSlotFill)(value, dst, n); }
void vec_fill_int(int32_t value, int32_t* dst, int32_t n) { kernel_at<KernelFillInt>(kSlotFillInt)(value, dst, n); }

}  // namespace mp3
