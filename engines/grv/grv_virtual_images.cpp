/*
 * Lets the program supply virtual images and receive flattener events through the engine's plain
 * procs. Factory functions pass a producer or iterator object to the engine with its procs and a
 * delete proc; when the engine calls back, the proc wraps the handles, calls the object and hands
 * the resulting containers out. Iterators and tiles that the engine owns are read through wrappers
 * that look up their methods on construction. Flattener events take another route: a record of
 * proc addresses and a handler pointer are set on the flattening settings, with no delete proc.
 */
#include "engines/grv/grv_virtual_images.h"

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/registration.h"
#include "engines/core/vtab_cache.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_client_handover.h"
#include "engines/grv/grv_interfaces.h"
#include "engines/linked_lazy_objects.h"

namespace MIV_T_NMT {
namespace {

// Per-class method caches of iterators and tiles, with their terminators in the lazy list. An
// engine image seen as a producer's image and as a tile has one method list, so the producer's
// terminator empties the tiles' list too: whichever runs first frees it, the other finds it empty.
MIVVTabListGeneric gIteratorList{nullptr, 0, kGRVVirtualImageIteratorMethodsCount};
MIVVTabListGeneric gTileList{nullptr, 0, kGRVVirtualImageMethodsCount};
MIVVTabListTerminator CGRVVirtualImageIteratorTerminate(&gIteratorList);
MIVVTabListTerminator CGRVVirtualImageProducerTerminate(&gTileList);
MIVVTabListTerminator CGRVVirtualImageTileTerminate(&gTileList);

// T is not verified, so each proc must name the class its factory accepted. The step through
// CMIVVirtualClientBase undoes the conversion made in the factory call.
template <typename T>
T* Object(void* object) {
  return static_cast<T*>(static_cast<CMIVVirtualClientBase*>(object));
}

// The handler is registered as a plain GRVFlattenerEventsHandler pointer and has no client base,
// so it is cast back directly. Object() would be the wrong cast for it.
GRVFlattenerEventsHandler* Handler(void* handler) {
  return static_cast<GRVFlattenerEventsHandler*>(handler);
}

}  // namespace

CGRVVirtualImageTile::CGRVVirtualImageTile(MIVContainerHandle tile)
    : TMIVContainerBase<GRVVirtualImageTileTag>(tile) {
  // The list, its method count and the loader belong together; all three here are those of virtual
  // images, not of iterators.
  methods_ = MIVRequireMethods(gTileList, container_, &LoadGRVVirtualImageMethods);
}

CGRVVirtualImageIterator::CGRVVirtualImageIterator(MIVContainerHandle iterator)
    : TMIVContainerBase<GRVVirtualImageIteratorTag>(iterator) {
  methods_ = MIVRequireMethods(gIteratorList, container_, &LoadGRVVirtualImageIteratorMethods);
}

MIVContainerHandle CGRVVirtualImageIterator::Get(int32_t selector) const {
  // A default-constructed iterator has no methods, and asking it for a tile throws instead of
  // looking like the end of the tiles.
  if (!methods_) ThrowInvalidContainer();
  MIVContainerHandle out = nullptr;
  auto get = MIVProcAs<GRVVirtualImageIteratorGetMethod>(methods_.Method(container_, selector));
  if (MIVErrorHandle error = get(container_, &out)) ThrowMIVErrorHandle(error);
  return out;
}

CGRVVirtualImageTile CGRVVirtualImageIterator::GetTile() {
  MIVContainerHandle tile = Get(GRVVirtualImageIteratorMethodsSel::GetTile);
  // A null handle is a normal answer and becomes an empty holder. Passing it to the other
  // constructor would fail in the method lookup.
  return tile ? CGRVVirtualImageTile(tile) : CGRVVirtualImageTile();
}

CGRVImage CGRVVirtualImageIterator::GetTileImage() {
  MIVContainerHandle image = Get(GRVVirtualImageIteratorMethodsSel::GetTileImage);
  return image ? CGRVImage(image) : CGRVImage();
}

namespace GRVVirtualImageProcs {

MIVErrorHandle Produce(void* producer, MIVContainerHandle* image, int32_t a, int32_t b, int32_t c,
                       int32_t d, MIVContainerHandle* iterator, int32_t value, int32_t* out) {
  return MIVErrorBarrier([&] {
    // Cleared ahead of the parameter check, so a caller that passed an iterator slot finds null
    // there even when the call fails.
    if (iterator) *iterator = nullptr;
    if (producer == nullptr || image == nullptr) ThrowMIVError("bad params", "", 0, 0, 0);
    // The image slot is both input and output. A null handle in it reaches the producer as an
    // empty image, which the producer may fill.
    CGRVImage img = *image ? CGRVImage(*image) : CGRVImage();
    CGRVVirtualImageIterator it;
    // The producer works on the local holders img and it. The engine's image slot is not written
    // until this call has returned, so a producer that throws leaves the image handle as it was.
    Object<GRVVirtualImageProducerObject>(producer)->Produce(img, a, b, c, d, it, value, out);
    *image = HandOut(img);
    MIVContainerHandle next = HandOut(it);
    if (iterator) *iterator = next;
  });
}

// Unlike the flattener procs further down, this one treats a missing object or output as an error
// and not as a call to ignore.
MIVErrorHandle Second(void* producer, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (producer == nullptr || out == nullptr) ThrowMIVError("bad params", "", 0, 0, 0);
    *out = nullptr;
    MIVContainerBaseGeneric c = Object<GRVVirtualImageProducerObject>(producer)->Second();
    *out = HandOut(c);
  });
}

MIVErrorHandle Third(void* producer, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (producer == nullptr || out == nullptr) ThrowMIVError("bad params", "", 0, 0, 0);
    *out = nullptr;
    MIVContainerBaseGeneric c = Object<GRVVirtualImageProducerObject>(producer)->Third();
    *out = HandOut(c);
  });
}

// The pointer must be one registered by GRVNewVirtualImageIterator. A producer passed here would
// be cast to the wrong class without any check.
MIVErrorHandle Next(void* iterator, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (iterator == nullptr || out == nullptr) ThrowMIVError("bad params", "", 0, 0, 0);
    *out = nullptr;
    MIVContainerBaseGeneric c = Object<GRVVirtualImageIteratorObject>(iterator)->Next();
    *out = HandOut(c);
  });
}

// One delete proc serves producers and iterators alike, because it needs only the client base they
// share.
void Delete(void* object) { MIVDeleteClientObject(object); }

}  // namespace GRVVirtualImageProcs

MIVContainerHandle GRVNewVirtualImageProducer(GRVVirtualImageProducerObject* producer) {
  // After a null table the producer no longer exists. After a successful lookup nothing here
  // deletes it; that is left to the delete proc passed along below.
  MIVTableRef table = TableOrDelete(producer, &GetGRVNewVirtualImageInterface);
  if (table == nullptr) return nullptr;
  namespace p = GRVVirtualImageProcs;
  auto make = MIVProcAs<GRVNewVirtualImageProducerProc>(
      table[GRVNewVirtualImageInterfaceSel::NewVirtualImageProducer]);
  // Second and Third have the same signature, so swapping them would compile and quietly exchange
  // their answers.
  return make(static_cast<CMIVVirtualClientBase*>(producer), &p::Produce, &p::Second, &p::Third,
              &p::Delete);
}

MIVContainerHandle GRVNewVirtualImageIterator(GRVVirtualImageIteratorObject* iterator) {
  MIVTableRef table = TableOrDelete(iterator, &GetGRVNewVirtualImageInterface);
  if (table == nullptr) return nullptr;
  auto make = MIVProcAs<GRVNewVirtualImageIteratorProc>(
      table[GRVNewVirtualImageInterfaceSel::NewVirtualImageIterator]);
  return make(static_cast<CMIVVirtualClientBase*>(iterator), &GRVVirtualImageProcs::Next,
              &GRVVirtualImageProcs::Delete);
}

MIVContainerHandle GRVNewVirtualImageTile(intptr_t a, intptr_t b) {
  // A tile is made from two values and not from a client object, so there is nothing to delete
  // when the interface is missing and the plain getter is enough.
  MIVTableRef table = GetGRVNewVirtualImageInterface();
  if (table == nullptr) return nullptr;
  return MIVProcAs<GRVNewVirtualImageTileProc>(
      table[GRVNewVirtualImageInterfaceSel::NewVirtualImageTile])(a, b);
}

namespace GRVFlattenerEventProcs {

// The handler comes after the event's own arguments here, not first as in the image procs. A
// missing handler counts as success with the answer 0.
MIVErrorHandle OnImage(MIVContainerHandle image, void* handler, uint8_t* out) {
  return MIVErrorBarrier([&] {
    // The default answer is stored first, so it also stands when the handler throws. A handler
    // that returns true then changes it to 1.
    if (out) *out = 0;
    if (handler == nullptr) return;
    CGRVImage img = image ? CGRVImage(image) : CGRVImage();
    bool answer = Handler(handler)->OnImage(img);
    if (out) *out = answer ? 1 : 0;
  });
}

MIVErrorHandle OnValue(int32_t value, void* handler, uint8_t* out) {
  return MIVErrorBarrier([&] {
    if (out) *out = 0;
    if (handler == nullptr) return;
    bool answer = Handler(handler)->OnValue(value);
    if (out) *out = answer ? 1 : 0;
  });
}

MIVErrorHandle Get(void* handler, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (out) *out = nullptr;
    // Returning without an error leaves the null stored above, so no handler and a handler that
    // throws differ only in the error handle.
    if (handler == nullptr) return;
    MIVContainerBaseGeneric c = Handler(handler)->Get();
    MIVContainerHandle result = HandOut(c);
    if (out) *out = result;
  });
}

MIVErrorHandle GetForValue(int32_t value, void* handler, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (out) *out = nullptr;
    if (handler == nullptr) return;
    MIVContainerBaseGeneric c = Handler(handler)->GetForValue(value);
    MIVContainerHandle result = HandOut(c);
    if (out) *out = result;
  });
}

MIVErrorHandle GetForPaint(int32_t value, MIVContainerHandle paint, void* handler,
                           MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (out) *out = nullptr;
    if (handler == nullptr) return;
    // An event without a paint still reaches the handler, with an empty CGRVPaint, so handlers
    // must be ready for one.
    CGRVPaint p = paint ? CGRVPaint(paint) : CGRVPaint();
    MIVContainerBaseGeneric c = Handler(handler)->GetForPaint(value, p);
    MIVContainerHandle result = HandOut(c);
    if (out) *out = result;
  });
}

}  // namespace GRVFlattenerEventProcs

GRVFlattenerEventsRecord GRVMakeFlattenerEventsRecord() noexcept {
  namespace e = GRVFlattenerEventProcs;
  // The braces zero the whole record, so the words not assigned below stay 0.
  GRVFlattenerEventsRecord record{};
  // The addresses are stored as integers, so the compiler checks neither signature nor position.
  // OnValue, for example, must stay in word 5 and keep its value, handler, output order.
  record.words[4] = reinterpret_cast<uintptr_t>(&e::OnImage);
  record.words[5] = reinterpret_cast<uintptr_t>(&e::OnValue);
  record.words[6] = reinterpret_cast<uintptr_t>(&e::Get);
  record.words[7] = reinterpret_cast<uintptr_t>(&e::GetForValue);
  record.words[8] = reinterpret_cast<uintptr_t>(&e::GetForPaint);
  return record;
}

void GRVFlatSettingsSetFlattenerEventsHandler(MIVContainerHandle settings,
                                              GRVFlattenerEventsHandler* handler) {
  // GetInterface throws when the table cannot be loaded, so the table can be indexed below without
  // a null test.
  MIVTableRef table = CGRVFlatSettings::GetInterface();
  GRVFlattenerEventsRecord record = GRVMakeFlattenerEventsRecord();
  auto set = MIVProcAs<GRVFlatSettingsSetFlattenerEventsHandler20Proc>(
      table[GRVFlatSettingsInterfaceSel::SetFlattenerEventsHandler20]);
  // The handler is passed as a bare pointer with no delete proc, and nothing here takes ownership
  // of it. Its lifetime stays with the caller.
  if (MIVErrorHandle error = set(settings, &record, handler)) ThrowMIVErrorHandle(error);
}

}  // namespace MIV_T_NMT

// An empty anchor like the one for the program clients: referring to it links in the iterator and
// tile lists with their terminators.
void MIVLinkVirtualImageMethodCaches() {}
