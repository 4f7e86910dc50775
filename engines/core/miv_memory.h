// Objects that live in broker memory: the broker may free them, or they outlive the caller.
#pragma once

#include <cstddef>

namespace MIV_T_NMT {

// Allocation through Memory Alloc (std::bad_alloc when it returns 0), release through Free.
class CMIVClientBase {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
};

// Base of objects the broker holds and deletes through their virtual destructor.
class CMIVVirtualClientBase : public CMIVClientBase {
 public:
  virtual ~CMIVVirtualClientBase() = default;
};

}  // namespace MIV_T_NMT

// Broker memory for records of the program; throws std::bad_alloc instead of returning 0.
void* MIVAllocOrThrow(size_t size);
void MIVFreeBlock(void* block) noexcept;
