/*
 * Routes allocation through the broker's memory procs, so that class-level new and delete of
 * CMIVClientBase and plain record blocks share one pair of functions.
 */
#include "engines/core/miv_memory.h"

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"

void* MIVAllocOrThrow(size_t size) {
  void* block = miv_core::MemAlloc(size);
  if (block == nullptr) ThrowBadAlloc();
  return block;
}

void MIVFreeBlock(void* block) noexcept { miv_core::MemFree(block); }

namespace MIV_T_NMT {

void* CMIVClientBase::operator new(size_t size) { return MIVAllocOrThrow(size); }

void CMIVClientBase::operator delete(void* block) noexcept { MIVFreeBlock(block); }

}  // namespace MIV_T_NMT
