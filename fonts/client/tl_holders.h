// Holders of the references the classic calls take: each owns one and releases it exactly once,
// also when an exception passes.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

namespace tl_client {

// A font engine object (font, encoding, font instance) with a reference of its own, taken with
// TLBaseInterface AddRef; null when AddRef refuses.
class TLHeldObject {
 public:
  TLHeldObject() noexcept = default;
  explicit TLHeldObject(MIVContainerHandle object) noexcept;
  // For an object just returned by a New proc: the holder takes its own reference and the
  // temporary one is released.
  struct FromNew {};
  TLHeldObject(MIVContainerHandle temporary, FromNew) noexcept;
  TLHeldObject(const TLHeldObject&) = delete;
  TLHeldObject& operator=(const TLHeldObject&) = delete;
  ~TLHeldObject();
  MIVContainerHandle Get() const noexcept { return handle_; }
  // Gives up the reference without releasing it.
  MIVContainerHandle Detach() noexcept;

 private:
  MIVContainerHandle handle_ = nullptr;
};

// A reference of the client's own on object (null when AddRef refuses it).
MIVContainerHandle TLAddRef(MIVContainerHandle object) noexcept;
void TLRelease(MIVContainerHandle object) noexcept;

// A broker shared buffer of size bytes over new broker memory.
class TLSharedBuffer {
 public:
  explicit TLSharedBuffer(uint32_t size);
  TLSharedBuffer(const TLSharedBuffer&) = delete;
  TLSharedBuffer& operator=(const TLSharedBuffer&) = delete;
  ~TLSharedBuffer();
  MIVSharedBufferHandle Handle() const noexcept { return handle_; }
  void* Memory() const noexcept { return memory_; }

 private:
  MIVSharedBufferHandle handle_ = nullptr;
  void* memory_ = nullptr;
};

}  // namespace tl_client
