// The Utility, Memory and Text MIV suites.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/broker/miv_broker.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/suites/memory_handles.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {

// One registry serves the whole Memory suite: NewMemHandle adds a block, the other functions look
// a handle up here before touching it, and FreeMemHandle takes it out again.
host::LiveSet<MemBlock>& MemBlocks() {
  static host::LiveSet<MemBlock> blocks;
  return blocks;
}

namespace {

QXErr ReportError(QXGP_PluginID, const char* message) {
  host::ShowMessage(message ? message : "");
  return QX_ERR_NONE;
}

QXErr NewMemHandle(QXGP_PluginID, const char* what, size_t size, int32_t flags, QXGP_MemHandle* handle) {
  if (!handle) return QX_ERR_PARAMETER;
  *handle = nullptr;
  auto* block = new (std::nothrow) MemBlock;
  if (!block) return QX_ERR_OUT_OF_MEMORY;
  try {
    block->bytes.resize(size);  // value-initialised: zeroed whether or not the clear flag asks for it
  } catch (const std::bad_alloc&) {
    // The block is not registered yet, so nothing else would free it.
    delete block;
    return QX_ERR_OUT_OF_MEMORY;
  }
  (void)flags;
  block->name = what ? what : "";
  *handle = reinterpret_cast<QXGP_MemHandle>(MemBlocks().Add(block));
  return QX_ERR_NONE;
}

QXErr FreeMemHandle(QXGP_MemHandle handle) {
  // A null handle counts as already freed and succeeds; a handle missing from the registry is an
  // error.
  if (!handle) return QX_ERR_NONE;
  MemBlock* b = MemBlocks().Find(handle);
  if (!b) return QX_ERR_PARAMETER;
  // The block leaves the registry before it is deleted, so a later lookup cannot return a dead
  // pointer.
  MemBlocks().Remove(b);
  delete b;
  return QX_ERR_NONE;
}

QXErr LockMemHandle(QXGP_MemHandle handle, void** ptr) {
  MemBlock* b = MemBlocks().Find(handle);
  if (!b || !ptr) return QX_ERR_PARAMETER;
  // Locks are counted: after two locks, two unlocks are needed before ResizeMemHandle accepts the
  // block again. An empty block may give a null pointer although the call succeeds.
  ++b->locks;
  *ptr = b->bytes.data();
  return QX_ERR_NONE;
}

QXErr UnlockMemHandle(QXGP_MemHandle handle) {
  MemBlock* b = MemBlocks().Find(handle);
  // Refusing an unlock without a lock keeps the count from going below zero.
  if (!b || b->locks == 0) return QX_ERR_PARAMETER;
  --b->locks;
  return QX_ERR_NONE;
}

QXErr GetMemHandleSize(QXGP_MemHandle handle, size_t* size) {
  const MemBlock* b = MemBlocks().Find(handle);
  if (!b || !size) return QX_ERR_PARAMETER;
  *size = b->bytes.size();
  return QX_ERR_NONE;
}

QXErr ResizeMemHandle(const char*, size_t new_size, QXGP_MemHandle handle) {
  MemBlock* b = MemBlocks().Find(handle);
  if (!b) return QX_ERR_PARAMETER;
  // A locked block may not move: its address is in the plug-in's hands.
  if (b->locks > 0) return QX_ERR_PARAMETER;
  try {
    // Bytes up to the smaller size are kept and added ones are zero. The storage may move, so a
    // pointer from an earlier lock must be fetched again.
    b->bytes.resize(new_size);
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  }
  return QX_ERR_NONE;
}

// The host runs the broker stand-in (libmivbroker.so) and hands its get-proc over.
QXErr GetMIVAccess(QXFX_MIVGetProcFunc* access) {
  // Disabled broker access is not an error: the call succeeds with a null function, so callers
  // must test the pointer too.
  if (!access) return QX_ERR_PARAMETER;
  *access = BrokerAccessEnabled() ? &MIVBrokerGetProc : nullptr;
  return QX_ERR_NONE;
}

}  // namespace

const QXGP_UtilitySuite3* UtilitySuite() {
  static const QXGP_UtilitySuite3 suite = {&ReportError};
  return &suite;
}

const QXGP_MemorySuite1* MemorySuite() {
  // The slots are filled by position, so this order must match the suite's declaration.
  static const QXGP_MemorySuite1 suite = {&NewMemHandle,     &FreeMemHandle,    &LockMemHandle,
                                          &UnlockMemHandle,  &GetMemHandleSize, &ResizeMemHandle};
  return &suite;
}

const QXFX_TextMIVSuite1* TextMIVSuite() {
  static const QXFX_TextMIVSuite1 suite = {&GetMIVAccess};
  return &suite;
}

}  // namespace tessary::suites
