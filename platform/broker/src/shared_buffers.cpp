// Shared buffers: reference-counted memory, the broker's own or the caller's.
#include <cstring>
#include <unordered_set>

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Shares a block of memory by reference count, whether allocated here or supplied by the caller.
// NewBuffer decides which and enters the buffer in the Live set with one reference. The other
// functions check handles against that set through From, so an unknown handle yields null, 0 or no
// action. When the count reaches 0, Destroy returns the memory the way it came: through Free, or
// through the caller's release proc.
struct SharedBuffer {
  int32_t refs = 1;
  uint32_t size = 0;
  void* memory = nullptr;
  bool ownMemory = false;
  MIVSharedBufferReleaseProc release = nullptr;
  uintptr_t reserved = 0;
};

std::unordered_set<SharedBuffer*>& Live() {
  static auto* live = new std::unordered_set<SharedBuffer*>();
  return *live;
}

SharedBuffer* From(MIVSharedBufferHandle h) {
  SharedBuffer* b = reinterpret_cast<SharedBuffer*>(h);
  return h && Live().count(b) ? b : nullptr;
}

void Destroy(SharedBuffer* b) {
  // Taken out first, so the release proc cannot reach this buffer again through its handle.
  Live().erase(b);
  --S().liveSharedBuffers;
  // A release proc passed together with null memory is stored but not called, because ownership is
  // tested first.
  if (b->ownMemory)
    Free(b->memory);
  else if (b->release && b->memory)
    b->release(b->memory);
  delete b;
}

MIVSharedBufferHandle NewBuffer(uint32_t size, void* memory, MIVSharedBufferReleaseProc release,
                                uintptr_t reserved) {
  if (ArmedFailure("MIVSharedBuffNewBufferV2Proc") || AllocationFails()) return nullptr;
  auto* b = new SharedBuffer();
  b->size = size;
  b->release = release;
  b->reserved = reserved;
  if (memory == nullptr) {
    b->memory = Allocate(size);
    // Null means failure even for size 0, since Allocate gives an empty request a real block.
    if (b->memory == nullptr) {
      // The buffer is not yet in the set or the count, so it is deleted directly and not through
      // Destroy.
      delete b;
      return nullptr;
    }
    std::memset(b->memory, 0, size);
    b->ownMemory = true;
  } else {
    b->memory = memory;
  }
  Live().insert(b);
  ++S().liveSharedBuffers;
  return reinterpret_cast<MIVSharedBufferHandle>(b);
}

void DeleteUnowned(MIVSharedBufferHandle h) {
  SharedBuffer* b = From(h);
  // A buffer that still has references is left alone.
  if (b && b->refs == 0) Destroy(b);
}

MIVSharedBufferHandle AddRef(MIVSharedBufferHandle h) {
  if (SharedBuffer* b = From(h)) ++b->refs;
  return h;
}

void Release(MIVSharedBufferHandle h) {
  SharedBuffer* b = From(h);
  if (b == nullptr) return;
  if (b->refs > 0) --b->refs;
  if (b->refs == 0) Destroy(b);
}

void* GetBuffer(MIVSharedBufferHandle h) {
  SharedBuffer* b = From(h);
  return b ? b->memory : nullptr;
}

uint32_t GetSize(MIVSharedBufferHandle h) {
  SharedBuffer* b = From(h);
  return b ? b->size : 0;
}

}  // namespace

// No reference is added: the pointer is good only while the caller holds one. An unknown handle
// gives null and size 0.
void* SharedBufferMemory(MIVSharedBufferHandle h, uint32_t* size) {
  SharedBuffer* b = From(h);
  if (size) *size = b ? b->size : 0;
  return b ? b->memory : nullptr;
}

void AddRefSharedBuffer(MIVSharedBufferHandle h) { AddRef(h); }
void ReleaseSharedBuffer(MIVSharedBufferHandle h) { Release(h); }

void RegisterSharedBufferInterface() {
  const char* i = "MIVSharedBuffInterface";
  Register(i, "NewBuffer", "MIVSharedBuffNewBufferV2Proc", P(&NewBuffer));
  Register(i, "DeleteUnowned", "MIVSharedBuffDelUnownedProc", P(&DeleteUnowned));
  Register(i, "AddRef", "MIVSharedBuffAddRefProc", P(&AddRef));
  Register(i, "Release", "MIVSharedBuffReleaseProc", P(&Release));
  Register(i, "GetBuffer", "MIVSharedBuffGetBufferProc", P(&GetBuffer));
  Register(i, "GetSize", "MIVSharedBuffGetSizeProc", P(&GetSize));
}

}  // namespace miv_broker
