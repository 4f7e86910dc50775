/*
 * Carries stream calls in both directions between program and broker. The wrapper classes look up
 * their methods at construction, one cached table per level of the hierarchy, and turn a returned
 * error handle into an exception. For program streams, the static procs do the reverse: they cast
 * the broker's object pointer back, call the virtual method and let the barrier turn exceptions
 * into error handles.
 */
#include "engines/core/streams.h"

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/registration.h"
#include "engines/core/vtab_cache.h"
#include "engines/generated/core_tables.h"
#include "engines/linked_lazy_objects.h"

namespace {

// Shared by all wrappers of a class, so methods are fetched per container signature and not per
// stream.
MIV_T_NMT::MIVVTabListGeneric gSimpleList{nullptr, 0, kMIVSimpleStreamMethodsCount};
MIV_T_NMT::MIVVTabListGeneric gRewindableList{nullptr, 0, kMIVRewindableStreamMethodsCount};
MIV_T_NMT::MIVVTabListGeneric gPositionableList{nullptr, 0, kMIVPositionableStreamMethodsCount};
// Each terminator frees the tables of its list at shut-down; without it the cached blocks would
// outlive the connection they came from.
MIV_T_NMT::MIVVTabListTerminator CMIVSimpleStreamTerminate(&gSimpleList);
MIV_T_NMT::MIVVTabListTerminator CMIVRewindableStreamTerminate(&gRewindableList);
MIV_T_NMT::MIVVTabListTerminator CMIVPositionableStreamTerminate(&gPositionableList);

MIVErrorHandle ReadProc(void* object, int32_t* bytesRead, void* buffer, int32_t count) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    // Cleared first, so a Read that throws leaves a count of 0 and not whatever the caller had
    // there.
    if (bytesRead) *bytesRead = 0;
    // The void pointer was made from a CMIVVirtualClientBase pointer, so it must return to that
    // type before the downcast. A direct cast to the stream class would be wrong wherever the two
    // addresses differ.
    int32_t n = static_cast<MIV_T_NMT::MIVClientSimpleStream*>(
                    static_cast<MIV_T_NMT::CMIVVirtualClientBase*>(object))
                    ->Read(buffer, count);
    if (bytesRead) *bytesRead = n;
  });
}

// No byte count goes back to the broker, so the object can report an incomplete write only by
// throwing.
MIVErrorHandle WriteProc(void* object, const void* buffer, int32_t count) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    static_cast<MIV_T_NMT::MIVClientSimpleStream*>(
        static_cast<MIV_T_NMT::CMIVVirtualClientBase*>(object))
        ->Write(buffer, count);
  });
}

void DeleteProc(void* object) { MIVDeleteClientObject(object); }

}  // namespace

namespace MIV_T_NMT {

CMIVSimpleStream::CMIVSimpleStream(MIVContainerHandle container)
    : MIVContainerBaseGeneric(container) {
  InitMethods(*this);
}

CMIVSimpleStream::CMIVSimpleStream(MIVContainerHandle container, bool adopt)
    : MIVContainerBaseGeneric(container, adopt) {
  // Reached with null when a factory was unavailable, as from NewMemoryStream.
  if (container_ == nullptr) ThrowInvalidContainer();
  InitMethods(*this);
}

// Needs container_ to be set already, so constructors call it after the base is built.
void CMIVSimpleStream::InitMethods(CMIVSimpleStream& stream) {
  stream.simple_ =
      MIVRequireMethods(gSimpleList, stream.container_, &LoadMIVSimpleStreamMethods);
}

int32_t CMIVSimpleStream::Read(void* buffer, int32_t count) {
  int32_t n = 0;
  // The method is asked for on each call and not kept, because Method may have to refill the
  // cached table first.
  auto read = MIVProcAs<MIVSimpleStreamReadMethod>(
      simple_.Method(container_, MIVSimpleStreamMethodsSel::Read));
  if (MIVErrorHandle error = read(container_, &n, buffer, count)) ThrowMIVErrorHandle(error);
  return n;
}

void CMIVSimpleStream::Write(const void* buffer, int32_t count) {
  auto write = MIVProcAs<MIVSimpleStreamWriteMethod>(
      simple_.Method(container_, MIVSimpleStreamMethodsSel::Write));
  if (MIVErrorHandle error = write(container_, buffer, count)) ThrowMIVErrorHandle(error);
}

CMIVRewindableStream::CMIVRewindableStream(MIVContainerHandle container)
    : CMIVSimpleStream(container) {
  // The base constructor has already secured the container and the simple methods; this adds the
  // second table for the same container.
  rewindable_ =
      MIVRequireMethods(gRewindableList, container_, &LoadMIVRewindableStreamMethods);
}

CMIVRewindableStream::CMIVRewindableStream(MIVContainerHandle container, bool adopt)
    : CMIVSimpleStream(container, adopt) {
  rewindable_ =
      MIVRequireMethods(gRewindableList, container_, &LoadMIVRewindableStreamMethods);
}

void CMIVRewindableStream::Rewind() {
  auto rewind = MIVProcAs<MIVRewindableStreamRewindMethod>(
      rewindable_.Method(container_, MIVRewindableStreamMethodsSel::Rewind));
  if (MIVErrorHandle error = rewind(container_)) ThrowMIVErrorHandle(error);
}

// Two kinds of failure: a missing factory gives null, which the adopting constructor turns into
// "invalid container", while an error from the factory is thrown from here.
MIVContainerHandle CMIVPositionableStream::NewMemoryStream() {
  MIVTableRef factory = GetMIVStreamFactoryInterface();
  if (factory == nullptr) return nullptr;
  MIVContainerHandle stream = nullptr;
  auto make = MIVProcAs<MIVNewPositionableMemoryStreamProc>(
      factory[MIVStreamFactoryInterfaceSel::NewPositionableMemoryStream]);
  if (MIVErrorHandle error = make(&stream)) ThrowMIVErrorHandle(error);
  return stream;
}

// Goes through the adopting constructor because the new stream already carries one reference. The
// public constructor would take a second one that nobody gives back.
CMIVPositionableStream::CMIVPositionableStream()
    : CMIVPositionableStream(NewMemoryStream(), Adopt{}) {}

CMIVPositionableStream::CMIVPositionableStream(MIVContainerHandle container, Adopt)
    : CMIVRewindableStream(container, true) {
  InitPositionable();
}

CMIVPositionableStream::CMIVPositionableStream(MIVContainerHandle container)
    : CMIVRewindableStream(container) {
  InitPositionable();
}

void CMIVPositionableStream::InitPositionable() {
  positionable_ =
      MIVRequireMethods(gPositionableList, container_, &LoadMIVPositionableStreamMethods);
}

uint64_t CMIVPositionableStream::Mark() {
  uint64_t position = 0;
  auto mark = MIVProcAs<MIVPositionableStreamMarkMethod>(
      positionable_.Method(container_, MIVPositionableStreamMethodsSel::Mark));
  if (MIVErrorHandle error = mark(container_, &position)) ThrowMIVErrorHandle(error);
  return position;
}

// The method takes the position by address, so the parameter itself serves as storage. Pass a
// value obtained from Mark to return to that place.
void CMIVPositionableStream::Seek(uint64_t position) {
  auto seek = MIVProcAs<MIVPositionableStreamSeekMethod>(
      positionable_.Method(container_, MIVPositionableStreamMethodsSel::Seek));
  if (MIVErrorHandle error = seek(container_, &position)) ThrowMIVErrorHandle(error);
}

}  // namespace MIV_T_NMT

MIVContainerHandle MIVNewClientSimpleStream(MIV_T_NMT::MIVClientSimpleStream* object) {
  MIVTableRef factory;
  try {
    factory = GetMIVStreamFactoryInterface();
  } catch (...) {
    // The caller has given object away and will not delete it, so each exit before the factory
    // call must.
    delete object;
    throw;
  }
  if (factory == nullptr) {
    delete object;
    return nullptr;
  }
  auto make = MIVProcAs<MIVNewClientSimpleStreamProc>(
      factory[MIVStreamFactoryInterfaceSel::NewClientSimpleStream]);
  MIVContainerHandle stream = nullptr;
  // Passes the address as CMIVVirtualClientBase, the type ReadProc, WriteProc and
  // MIVDeleteClientObject cast back to; change all of them together.
  MIVErrorHandle error =
      make(&stream, static_cast<MIV_T_NMT::CMIVVirtualClientBase*>(object), &ReadProc,
           &WriteProc, &DeleteProc);
  // No delete here: the broker owns object by now, and deleting it again would destroy it twice.
  if (error != nullptr) ThrowMIVErrorHandle(error);
  return stream;
}

// Empty on purpose: a reference to it makes the linker keep this file, and with it the terminators
// above, when it comes from a static library.
void MIVLinkStreamMethodCaches() {}
