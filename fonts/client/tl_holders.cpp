#include "fonts/client/tl_holders.h"

#include "engines/core/miv_error.h"
#include "engines/core/shared_buffer.h"
#include "engines/generated/core_tables.h"
#include "engines/generated/tl_tables.h"
#include "platform/broker/tl_procs.h"

namespace tl_client {
namespace {

// The TLBase table, loaded when needed; none when it cannot be (loading may throw, and the
// holders must not).
const MIVProcPtr* BaseTable() noexcept {
  try {
    return MIVCachedLoad(gTLBaseInterfaceTable);
  } catch (...) {
    return nullptr;
  }
}

void ReleaseBuffer(MIVSharedBufferHandle buffer) noexcept {
  auto release = MIVProcAs<MIVSharedBuffReleaseProc>(
      MIVLoadedProc(gMIVSharedBuffInterfaceTable, MIVSharedBuffInterfaceSel::Release));
  if (buffer && release) release(buffer);
}

}  // namespace

MIVContainerHandle TLAddRef(MIVContainerHandle object) noexcept {
  if (object == nullptr) return nullptr;
  const MIVProcPtr* procs = BaseTable();
  auto addRef = procs ? MIVProcAs<TLBaseAddRefProc>(procs[TLBaseInterfaceSel::AddRef]) : nullptr;
  return addRef && addRef(object) != 0 ? object : nullptr;
}

void TLRelease(MIVContainerHandle object) noexcept {
  if (object == nullptr) return;
  // The table may not be loaded yet when the first thing done with an object is its release
  // (objects the caches were given by others).
  const MIVProcPtr* procs = BaseTable();
  auto release = procs ? MIVProcAs<TLBaseReleaseProc>(procs[TLBaseInterfaceSel::Release])
                       : MIVProcAs<TLBaseReleaseProc>(
                             MIVLoadedProc(gTLBaseInterfaceTable, TLBaseInterfaceSel::Release));
  if (release) release(object);
}

TLHeldObject::TLHeldObject(MIVContainerHandle object) noexcept : handle_(TLAddRef(object)) {}

TLHeldObject::TLHeldObject(MIVContainerHandle temporary, FromNew) noexcept
    : handle_(TLAddRef(temporary)) {
  TLRelease(temporary);
}

TLHeldObject::~TLHeldObject() { TLRelease(handle_); }

MIVContainerHandle TLHeldObject::Detach() noexcept {
  MIVContainerHandle h = handle_;
  handle_ = nullptr;
  return h;
}

TLSharedBuffer::TLSharedBuffer(uint32_t size) {
  handle_ = MIVNewSharedBuffer(size, nullptr, nullptr, 0);
  auto getBuffer = MIVProcAs<MIVSharedBuffGetBufferProc>(
      MIVLoadedProc(gMIVSharedBuffInterfaceTable, MIVSharedBuffInterfaceSel::GetBuffer));
  memory_ = getBuffer ? getBuffer(handle_) : nullptr;
  if (memory_ == nullptr && size != 0) {
    // No destructor runs for a constructor that throws.
    ReleaseBuffer(handle_);
    ThrowBadAlloc();
  }
}

TLSharedBuffer::~TLSharedBuffer() { ReleaseBuffer(handle_); }

}  // namespace tl_client
