// Broker memory: 16-byte aligned blocks with a live-block record.
#include <cstdlib>
#include <cstring>

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {

// Hands out heap blocks and records each under its address with the size asked for, not the
// rounded one. Free, Realloc and GetBlockSize consult that record first, so an address missing
// from it is ignored, refused with null or reported as size 0. The simulated failures are tested
// before the heap is touched.
void* Allocate(size_t size) {
  if (AllocationFails()) return nullptr;
  if (S().failingBlockAllocations > 0) {
    --S().failingBlockAllocations;
    return nullptr;
  }
  if (size > SIZE_MAX - 16) return nullptr;
  // aligned_alloc is given a multiple of the alignment: 20 becomes 32, and 0 is raised to 16 so an
  // empty request still gets its own block.
  size_t rounded = (size + 15) & ~static_cast<size_t>(15);
  void* block = std::aligned_alloc(16, rounded == 0 ? 16 : rounded);
  if (block) S().blocks.emplace(block, size);
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  auto found = S().blocks.find(block);
  if (found == S().blocks.end()) return;  // not ours: never hand foreign memory to free()
  S().blocks.erase(found);
  std::free(block);
}

namespace {

void* Alloc(size_t size) {
  if (ArmedFailure("MIVMemAllocProc")) return nullptr;
  return Allocate(size);
}

void* Realloc(void* block, size_t size) {
  if (block == nullptr) return Allocate(size);
  auto found = S().blocks.find(block);
  if (found == S().blocks.end()) return nullptr;
  size_t old = found->second;
  void* fresh = Allocate(size);
  // The old block is still recorded and intact here, so the caller keeps its data when growing
  // fails.
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, block, old < size ? old : size);
  Free(block);
  return fresh;
}

size_t GetBlockSize(void* block) {
  auto found = S().blocks.find(block);
  return found == S().blocks.end() ? 0 : found->second;
}

}  // namespace

void RegisterMemoryInterface() {
  const char* i = "MIVMemoryInterface";
  Register(i, "Alloc", "MIVMemAllocProc", P(&Alloc));
  Register(i, "Realloc", "MIVMemReallocProc", P(&Realloc));
  Register(i, "Free", "MIVMemFreeProc", P(&Free));
  Register(i, "GetBlockSize", "MIVMemGetBlockSizeProc", P(&GetBlockSize));
}

}  // namespace miv_broker
