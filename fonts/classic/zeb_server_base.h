// Operations 0 to 2 and the broker-memory allocation that both font servers share. Derived is
// the final server class: a count that falls to 0 frees it as itself (no destructor slot).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engines/core/miv_memory.h"
#include "fonts/classic/tl_servers.h"

namespace tl_classic {

template <typename Interface, typename Derived>
class ZebServerBase : public Interface, public zeb_BaseClass {
 public:
  static void* operator new(size_t size) { return MIVAllocOrThrow(size); }
  static void operator delete(void* block) noexcept { MIVFreeBlock(block); }

  uint32_t QueryInterface(const void*, void** out) final {
    if (out) *out = nullptr;
    return kZebNoInterface;
  }
  uint32_t AddRef() final { return ++refCount_; }
  uint32_t Release() final {
    if (refCount_ == 0) return 0;
    if (--refCount_ == 0) {
      delete static_cast<Derived*>(this);
      return 0;
    }
    return refCount_;
  }

 protected:
  ZebServerBase() = default;
  ~ZebServerBase() = default;
};

}  // namespace tl_classic
