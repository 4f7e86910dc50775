// Module Q: handles and the reports that show errors to the user.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/live_objects.h"
#include "platform/tessary/mod_q.h"

// The object behind a Q_Handle. The vector owns the data, and the handle stays the same when the
// data moves.
struct Q_HandleOpaque {
  uint32_t tag;
  std::string name;
  std::vector<unsigned char> bytes;
};

namespace {

// Both public allocators end here. The handle joins the live set only once its bytes exist, so a
// failed allocation leaves *handle null and nothing registered.
QXErr Allocate(uint32_t tag, const char* name, size_t size, Q_Handle* handle) {
  if (!handle) return QX_ERR_PARAMETER;
  *handle = nullptr;
  auto* h = new (std::nothrow) Q_HandleOpaque{tag, name ? name : "", {}};
  if (!h) return QX_ERR_OUT_OF_MEMORY;
  try {
    // resize fills new bytes with zero, which gives the zeroed memory promised for both calls.
    h->bytes.resize(size);
  } catch (const std::bad_alloc&) {
    delete h;
    return QX_ERR_OUT_OF_MEMORY;
  }
  *handle = tessary::host::QHandles().Add(h);
  return QX_ERR_NONE;
}

}  // namespace

// The host never hands out uninitialised memory, so both allocations come zeroed.
QX_API QXErr Q_AllocateHandle(uint32_t tag, const char* name, size_t size, Q_Handle* handle) {
  return Allocate(tag, name, size, handle);
}

QX_API QXErr Q_AllocateHandleClear(uint32_t tag, const char* name, size_t size, Q_Handle* handle) {
  return Allocate(tag, name, size, handle);
}

QX_API QXErr Q_FreeHandle(Q_Handle handle) {
  if (!handle) return QX_ERR_NONE;
  Q_HandleOpaque* h = tessary::host::QHandles().Find(handle);
  if (!h) return QX_ERR_PARAMETER;
  // The handle leaves the set before its memory goes, so a lookup cannot return a deleted object.
  tessary::host::QHandles().Remove(h);
  delete h;
  return QX_ERR_NONE;
}

QX_API void* Q_HandleData(Q_Handle handle) {
  Q_HandleOpaque* h = tessary::host::QHandles().Find(handle);
  // The pointer holds until the handle is freed or resized. A handle of size 0 may also give null.
  return h ? h->bytes.data() : nullptr;
}

QX_API size_t Q_GetHandleSize(Q_Handle handle) {
  const Q_HandleOpaque* h = tessary::host::QHandles().Find(handle);
  // A size of 0 means either an empty handle or one that is not live.
  return h ? h->bytes.size() : 0;
}

QX_API QXErr Q_SetHandleSize(Q_Handle handle, size_t size) {
  Q_HandleOpaque* h = tessary::host::QHandles().Find(handle);
  if (!h) return QX_ERR_PARAMETER;
  try {
    // Growing adds zero bytes and shrinking keeps the front. The block may move, so fetch the data
    // pointer again afterwards. When memory runs out, the old contents and size remain.
    h->bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  }
  return QX_ERR_NONE;
}

namespace tessary::host {
// Counts the live blocks of Q_MemTrackedObject: its operator new adds one and its operator delete
// takes one away.
int tracked_objects = 0;
}

void* Q_MemTrackedObject::operator new(size_t size) {
  // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
  // requested.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++tessary::host::tracked_objects;
  return p;
}

void Q_MemTrackedObject::operator delete(void* block) noexcept {
  // Null was never counted by operator new, so it must not lower the count.
  if (!block) return;
  --tessary::host::tracked_objects;
  std::free(block);
}

QX_API QXErr Q_ReportFailedVerification(int32_t, int32_t code, int32_t, const char* message) {
  tessary::host::ShowMessage(std::string(message ? message : "") + " (" + std::to_string(code) + ")");
  return QX_ERR_NONE;
}

QX_API QXErr Qp_ReportErrString(int32_t code, int32_t, const char* message) {
  char hex[16];
  // The cast shows a negative code as its 32-bit pattern: -1 becomes 0xFFFFFFFF. That is ten
  // characters and a terminator, which fits the 16 bytes.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(code));
  tessary::host::ShowMessage(std::string(message ? message : "") + " (" + hex + ")");
  return QX_ERR_NONE;
}

QX_API QXErr Q_TranslateAndReportException(const std::exception& error) {
  // The error arrives as its base class, so the cast finds the real type. Lack of memory has its
  // own text and code, and other exceptions show what() and return the generic error.
  if (dynamic_cast<const std::bad_alloc*>(&error)) {
    tessary::host::ShowMessage("Out of memory.");
    return QX_ERR_OUT_OF_MEMORY;
  }
  tessary::host::ShowMessage(std::string("An internal error occurred: ") + error.what());
  return QX_ERR_GENERIC;
}
