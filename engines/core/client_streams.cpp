/*
 * Turns program stream objects into broker streams. Each maker gets the stream factory table and
 * passes it the object's address with a set of callbacks. A callback receives that address again
 * as its first argument, casts it back and runs the matching virtual method inside an error
 * barrier, so that failures leave as error handles and not as C++ exceptions. The makers convert
 * to CMIVVirtualClientBase* before the address becomes void*, and the callbacks rely on that exact
 * type.
 */
#include "engines/core/client_streams.h"

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/registration.h"
#include "engines/generated/core_tables.h"

namespace {

using MIV_T_NMT::CMIVVirtualClientBase;
using MIV_T_NMT::MIVClientPositionableStream;
using MIV_T_NMT::MIVClientRewindableStream;

// The cast goes through CMIVVirtualClientBase*, the type the address had when it became void*;
// going straight to T* would skip any pointer adjustment between base and derived class. Nothing
// checks that the object really is a T.
template <typename T>
T* Object(void* object) {
  return static_cast<T*>(static_cast<CMIVVirtualClientBase*>(object));
}

[[noreturn]] void NoStream() { MIV_T_NMT::ThrowMIVError("no stream object", "", 0, 0, 0); }

MIVErrorHandle ReadProc(void* object, int32_t* bytesRead, void* buffer, int32_t count) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    // Cleared before anything can throw, so a failed read reports 0 bytes.
    if (bytesRead) *bytesRead = 0;
    if (object == nullptr) NoStream();
    int32_t n = Object<MIVClientRewindableStream>(object)->Read(buffer, count);
    if (bytesRead) *bytesRead = n;
  });
}

MIVErrorHandle WriteProc(void* object, const void* buffer, int32_t count) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (object == nullptr) NoStream();
    Object<MIVClientRewindableStream>(object)->Write(buffer, count);
  });
}

MIVErrorHandle CloneRewindableProc(void* object, MIVContainerHandle* out) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    // A failed clone leaves null in the caller's handle. A null out is reported with the same
    // error as a null object.
    if (out) *out = nullptr;
    if (object == nullptr || out == nullptr) NoStream();
    *out = Object<MIVClientRewindableStream>(object)->CreateIndependentlyRewindableStream();
  });
}

MIVErrorHandle RewindProc(void* object) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (object == nullptr) NoStream();
    Object<MIVClientRewindableStream>(object)->Rewind();
  });
}

MIVErrorHandle ClonePositionableProc(void* object, MIVContainerHandle* out) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (out) *out = nullptr;
    if (object == nullptr || out == nullptr) NoStream();
    *out = Object<MIVClientPositionableStream>(object)->CreateIndependentlyPositionableStream();
  });
}

MIVErrorHandle MarkProc(void* object, uint64_t* position) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (position) *position = 0;
    if (object == nullptr || position == nullptr) NoStream();
    *position = Object<MIVClientPositionableStream>(object)->Mark();
  });
}

MIVErrorHandle SeekProc(void* object, const uint64_t* position) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (object == nullptr || position == nullptr) NoStream();
    Object<MIVClientPositionableStream>(object)->Seek(*position);
  });
}

// Has no error barrier, as its signature has no error handle to return.
void DeleteProc(void* object) { MIVDeleteClientObject(object); }

// The factory table, or 0 when unavailable; object is deleted unless it can be handed over.
MIVTableRef FactoryOrDelete(CMIVVirtualClientBase* object) {
  // A throw and a null table both end with the object deleted, so the makers can return at once
  // without cleaning up.
  MIVTableRef factory;
  try {
    factory = GetMIVStreamFactoryInterface();
  } catch (...) {
    delete object;
    throw;
  }
  if (factory == nullptr) delete object;
  return factory;
}

}  // namespace

MIVContainerHandle MIVNewClientRewindableStream(MIVClientRewindableStream* object) {
  MIVTableRef factory = FactoryOrDelete(object);
  if (factory == nullptr) return nullptr;
  auto make = MIVProcAs<MIVNewClientRewindableStreamProc>(
      factory[MIVStreamFactoryInterfaceSel::NewClientRewindableStream]);
  MIVContainerHandle stream = nullptr;
  MIVErrorHandle error = make(&stream, static_cast<CMIVVirtualClientBase*>(object), &ReadProc,
                              &WriteProc, &CloneRewindableProc, &RewindProc, &DeleteProc);
  // The object is not deleted here: after the factory call it is no longer this function's, and a
  // delete could be a second one.
  if (error != nullptr) ThrowMIVErrorHandle(error);
  return stream;
}

MIVContainerHandle MIVNewClientPositionableStream(MIVClientPositionableStream* object) {
  MIVTableRef factory = FactoryOrDelete(object);
  if (factory == nullptr) return nullptr;
  auto make = MIVProcAs<MIVNewClientPositionableStreamProc>(
      factory[MIVStreamFactoryInterfaceSel::NewClientPositionableStream]);
  MIVContainerHandle stream = nullptr;
  // The read, write, clone and rewind callbacks cast to MIVClientRewindableStream, which also
  // holds for this object because MIVClientPositionableStream derives from it.
  MIVErrorHandle error = make(&stream, static_cast<CMIVVirtualClientBase*>(object), &ReadProc,
                              &WriteProc, &CloneRewindableProc, &RewindProc,
                              &ClonePositionableProc, &MarkProc, &SeekProc, &DeleteProc);
  if (error != nullptr) ThrowMIVErrorHandle(error);
  return stream;
}
