#pragma once
// kernel_table: the process-wide slots behind the vector entry points. It starts with the plain
// kernels; kernel_table_install puts in the SSE set when the processor has SSE. The features are a
// parameter so that tests can install either set on any machine.
#include <cstdint>

#include "mp3/front/vector_kernels.h"

namespace mp3 {

// One slot: a kernel of the signature its slot number fixes (see vector_kernels.h), or none where no
// stage of the encoder calls the slot.
using KernelFn = void (*)();

struct KernelTable {
  KernelFn slot[kKernelSlotCount];
};

extern KernelTable kernel_table;

struct ProcessorFeatures {
  bool fpu = false;
  bool mmx = false;
  bool sse = false;
  bool sse2 = false;
};

// The processor's own features; every x86-64 processor has the FPU, MMX, SSE and SSE2.
ProcessorFeatures processor_features();

// Rewrites the table for the given features; idempotent. Never puts a plain kernel back.
void kernel_table_install(const ProcessorFeatures& features);
// Installs for processor_features(); run at every encoder open.
void kernel_table_install();
// Restores the initial plain contents (tests only: the real processor never changes).
void kernel_table_reset();

template <typename Fn>
Fn kernel_at(int32_t slot) {
  return reinterpret_cast<Fn>(kernel_table.slot[slot]);
}

}  // namespace mp3
