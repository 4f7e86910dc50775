/*
 * Over-allocates with malloc and stores the raw pointer just before the aligned block, where
 * mem_free finds it. A block must therefore go back through mem_free, by the exact address handed
 * out.
 */
#include "mp3/front/aligned_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace mp3 {

namespace {

// The system allocator's address is kept in a pointer-sized slot just before the block.
constexpr std::size_t kSlot = sizeof(void*);
constexpr std::size_t kOverhead = kSlot + kMemAlignment - 1;

void*& slot_before(void* block) { return *(static_cast<void**>(block) - 1); }

}  // namespace

void* mem_alloc(std::size_t size, const char* /*file*/, int32_t /*line*/) {
  // Keeps size + kOverhead from wrapping round to a small request.
  if (size == 0 || size > std::numeric_limits<std::size_t>::max() - kOverhead) {
    return nullptr;
  }
  void* raw = std::malloc(size + kOverhead);
  if (raw == nullptr) {
    return nullptr;
  }
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + kSlot;
  // With 8-byte pointers, raw 0x1000 gives first 0x1008 and block 0x1010, so the slot lies at
  // 0x1008, inside the allocation.
  const std::uintptr_t aligned = (first + kMemAlignment - 1) & ~std::uintptr_t{kMemAlignment - 1};
  void* block = reinterpret_cast<void*>(aligned);
  slot_before(block) = raw;
  return block;
}

void* mem_alloc_zeroed(std::size_t count, std::size_t size, const char* file, int32_t line) {
  // Dividing tests the product for overflow before it is formed; size is checked for zero first.
  if (count == 0 || size == 0 || count > std::numeric_limits<std::size_t>::max() / size) {
    return nullptr;
  }
  void* block = mem_alloc(count * size, file, line);
  if (block != nullptr) {
    std::memset(block, 0, count * size);
  }
  return block;
}

void mem_free(void* block, const char* /*file*/, int32_t /*line*/) {
  if (block != nullptr) {
    std::free(slot_before(block));
  }
}

}  // namespace mp3
