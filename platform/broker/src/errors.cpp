// Error objects: message and component atoms and an ID; two immortal core errors.
#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Makes and counts the errors the broker hands out as opaque handles. MakeError gives a heap
// object one reference and enters it in the set in S(); FromHandle accepts a handle only if it is
// in that set or is one of the two core errors, which Core builds once and keeps outside the set.
// The readers and the counting procs go through FromHandle first, so a null or already freed error
// is not read.
Error* MakeCore(const char* message, const char* component, int32_t id) {
  Error* e = new Error();
  e->immortal = true;
  e->refs = 1;
  e->message = NewAtom(message);
  e->component = NewAtom(component);
  e->id = id;
  return e;
}

Error* Core(int32_t code) {
  // Made on first use and never freed: clients may hold them until the process ends.
  static Error* general = MakeCore("general broker error", "MIV", 0);
  static Error* outOfMemory = MakeCore("out of memory", "KST", 1);
  // Codes other than 0 and 1 have no core error and give null.
  return code == 0 ? general : code == 1 ? outOfMemory : nullptr;
}

}  // namespace

Error* FromHandle(MIVErrorHandle handle) {
  if (handle == nullptr) return nullptr;
  Error* e = reinterpret_cast<Error*>(handle);
  if (e == Core(0) || e == Core(1) || S().errors.count(e) != 0) return e;
  return nullptr;
}

MIVErrorHandle CoreError(int32_t code) { return reinterpret_cast<MIVErrorHandle>(Core(code)); }

// The caller owns the one reference and gives it back with Release. Null text is stored as an
// empty string.
MIVErrorHandle MakeError(const char* message, const char* component, int32_t id) {
  Error* e = new Error();
  e->refs = 1;
  e->message = NewAtom(message ? message : "");
  e->component = NewAtom(component ? component : "");
  e->id = id;
  S().errors.insert(e);
  return reinterpret_cast<MIVErrorHandle>(e);
}

namespace {

MIVErrorHandle NewError(const char* message, const char* component, int32_t id, int32_t b,
                        int32_t c) {
  MIVErrorHandle handle = MakeError(message, component, id);
  Error* e = reinterpret_cast<Error*>(handle);
  e->b = b;
  e->c = c;
  return handle;
}

MIVErrorHandle GetCoreError(int32_t code) {
  if (ArmedFailure("MIVGetCoreErrorProc")) return nullptr;
  return CoreError(code);
}

// Hands back the handle it was given, even when that is null or unknown and nothing was counted.
MIVErrorHandle AddRef(MIVErrorHandle handle) {
  Error* e = FromHandle(handle);
  if (e && !e->immortal) ++e->refs;
  return handle;
}

void Release(MIVErrorHandle handle) {
  Error* e = FromHandle(handle);
  // The order of the tests matters: an immortal error returns before its count is touched. With
  // two references, the first call leaves 1 and returns; the second reaches 0 and goes on to free.
  if (e == nullptr || e->immortal || --e->refs > 0) return;
  S().errors.erase(e);
  ReleaseAtom(e->message);
  ReleaseAtom(e->component);
  delete e;
}

MIVStringAtom GetMessage(MIVErrorHandle handle) {
  Error* e = FromHandle(handle);
  return e ? ToHandle(e->message) : nullptr;
}

MIVStringAtom GetComponent(MIVErrorHandle handle) {
  Error* e = FromHandle(handle);
  return e ? ToHandle(e->component) : nullptr;
}

// 0 is also the ID of the general core error, so it does not tell an unknown handle apart.
int32_t GetID(MIVErrorHandle handle) {
  Error* e = FromHandle(handle);
  return e ? e->id : 0;
}

void GetErrorInfo(MIVErrorHandle handle, MIVStringAtom* message, MIVStringAtom* component,
                  int32_t* id) {
  if (message) *message = GetMessage(handle);
  if (component) *component = GetComponent(handle);
  if (id) *id = GetID(handle);
}

}  // namespace

void ReleaseError(MIVErrorHandle handle) { Release(handle); }

void RegisterErrorInterface() {
  Core(0);  // made now, so that their atoms exist before any client counts objects
  Core(1);
  const char* i = "MIVErrorInterface";
  Register(i, "NewError", "MIVNewErrorProc", P(&NewError));
  Register(i, "GetCoreError", "MIVGetCoreErrorProc", P(&GetCoreError));
  Register(i, "AddRef", "MIVErrorAddRefProcV2", P(&AddRef));
  Register(i, "Release", "MIVErrorReleaseProc", P(&Release));
  Register(i, "GetErrorMessage", "MIVErrorGetMessageProc", P(&GetMessage));
  Register(i, "GetComponent", "MIVErrorGetComponentProc", P(&GetComponent));
  Register(i, "GetID", "MIVErrorGetIDProc", P(&GetID));
  Register(i, "GetErrorInfo", "MIVGetErrorInfoProc", P(&GetErrorInfo));
}

}  // namespace miv_broker
