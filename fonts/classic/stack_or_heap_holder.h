// Buffers for variable-length engine data: N elements on the stack for the common case, broker
// memory beyond. Element types are trivially copyable (bytes, 16-bit characters, words, floats,
// small records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"

namespace tl_classic {

template <typename T, size_t N>
class StackOrHeapHolder {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  StackOrHeapHolder() noexcept : inline_(inlineBuffer_), data_(inlineBuffer_), capacity_(N) {}
  StackOrHeapHolder(const StackOrHeapHolder&) = delete;
  StackOrHeapHolder& operator=(const StackOrHeapHolder&) = delete;
  ~StackOrHeapHolder() { FreeHeap(); }

  T* Data() const noexcept { return data_; }
  size_t Capacity() const noexcept { return capacity_; }
  bool OnStack() const noexcept { return data_ == inline_; }

  T* At(size_t index) const {
    if (index >= capacity_)
      MIV_T_NMT::ThrowMIVError("Invalid index in StackOrHeapHolder", "KST", 0, 0, 0);
    return data_ + index;
  }

  void Resize(size_t n) {
    if (n == 0) {
      FreeHeap();
      data_ = nullptr;
      capacity_ = 0;
      return;
    }
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) ThrowBadAlloc();
    if (data_ == inline_) {
      if (n < capacity_)
        MIV_T_NMT::ThrowMIVError("cannot resize holder to be smaller", "KST", 0, 0, 0);
      auto* block = static_cast<T*>(miv_core::MemAlloc(n * sizeof(T)));
      if (block == nullptr) ThrowBadAlloc();
      std::memcpy(block, data_, capacity_ * sizeof(T));
      data_ = block;
    } else {
      // After a resize to 0 there is no block: a new one is allocated.
      void* block = data_ ? miv_core::MemRealloc(data_, n * sizeof(T))
                          : miv_core::MemAlloc(n * sizeof(T));
      if (block == nullptr) ThrowBadAlloc();
      data_ = static_cast<T*>(block);
    }
    capacity_ = n;
  }

 private:
  void FreeHeap() noexcept {
    if (data_ != inline_ && data_ != nullptr) miv_core::MemFree(data_);
  }

  T inlineBuffer_[N];
  T* inline_;
  T* data_;
  size_t capacity_;
};

}  // namespace tl_classic
