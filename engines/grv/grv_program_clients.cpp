/*
 * Carries calls in both directions between the program and the graphics engine for EPS objects and
 * PostScript resource information. Going out, a factory function gives the engine a program object
 * together with plain procs; each proc casts the pointer back, calls the matching virtual method
 * and turns exceptions into an error handle, or into 0 for the resource procs. Coming in, the
 * container wrappers find the engine's methods through one cache per class, filled in their
 * constructors before a call can be made, and throw the errors the engine returns.
 */
#include "engines/grv/grv_program_clients.h"

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/registration.h"
#include "engines/core/vtab_cache.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_client_handover.h"
#include "engines/linked_lazy_objects.h"

namespace MIV_T_NMT {
namespace {

// Per-class method caches of the two client classes, with their terminators in the lazy list.
MIVVTabListGeneric gEPSList{nullptr, 0, kGRVEPSContainerMethodsCount};
MIVVTabListGeneric gPSResInfoList{nullptr, 0, kGRVPrintPSResInfoMethodsCount};
MIVVTabListTerminator CGRVEPSClientTerminate(&gEPSList);
MIVVTabListTerminator CGRVPrintPSResInfoClientTerminate(&gPSResInfoList);

// The cast goes through CMIVVirtualClientBase because that is the type the factory call converted
// the object to before it became a void pointer. A direct cast to the derived class would give a
// wrong address if the base did not sit at offset 0.
GRVEPSClientObject* EPS(void* client) {
  return static_cast<GRVEPSClientObject*>(static_cast<CMIVVirtualClientBase*>(client));
}

GRVPrintPSResInfoClientObject* PSRes(void* client) {
  return static_cast<GRVPrintPSResInfoClientObject*>(static_cast<CMIVVirtualClientBase*>(client));
}

// Used inside the error barriers below, where the thrown CMIVError becomes the handle returned to
// the engine.
[[noreturn]] void Fail(const char* message) { throw CMIVError(message, "", 0, 0, 0); }

// The ten operations of a PostScript-resource-information object, in slot order.
intptr_t PSResCall(GRVPrintPSResInfoClientObject* o, int32_t n, intptr_t a, intptr_t b,
                   intptr_t c, intptr_t d) {
  // The slot number ties three places together: Ink is case 4 here, entry 4 of kProcs and Call(4,
  // ...) in the wrapper class. Reordering one without the others sends calls to the wrong
  // operation. The default case is slot 9, the last one instantiated.
  switch (n) {
    case 0: return o->FontNeeded(a, b);
    case 1: return o->FontSupplied(a, b);
    case 2: return o->ProcNeeded(a, b);
    case 3: return o->ProcSupplied(a, b);
    case 4: return o->Ink(a, b, c);
    case 5: return o->NInk(a, b, c);
    case 6: return o->RGBColor(a, b, c, d);
    case 7: return o->CMYKCustomColor(a, b, c, d);
    case 8: return o->CMYKProcessColor(a, b, c, d);
    default: return o->ProcessColorsUsed(a, b);
  }
}

// The engine expects a result, not an error, from these procs: an exception gives 0.
template <int N>
intptr_t PSResProc(void* client, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  // A null client also gives 0, so the engine cannot tell a failure from an operation that really
  // answered 0.
  return MIVSilentBarrier<intptr_t>(0, [&] {
    return client ? PSResCall(PSRes(client), N, a, b, c, d) : intptr_t{0};
  });
}

void DeletePSRes(void* client) { MIVDeleteClientObject(client); }

}  // namespace

namespace GRVEPSClientProcs {

// Both pointers are tested inside the barrier, so bad parameters reach the engine as an error
// handle and not as an exception.
MIVErrorHandle GetType(void* client, int32_t* out) {
  return MIVErrorBarrier([&] {
    if (client == nullptr || out == nullptr) Fail("client getType bad params");
    *out = EPS(client)->Type();
  });
}

MIVErrorHandle PlayArtwork(void* client, MIVContainerHandle port) {
  return MIVErrorBarrier([&] {
    if (client == nullptr) Fail("client playEPS failed");
    CGRVPort p(port);
    // The proc can report only through its error handle, so a client that answers false has to be
    // turned into an error here.
    if (!EPS(client)->PlayArtwork(p)) Fail("client playEPS failed");
  });
}

MIVErrorHandle GetInjectionType(void* client, int32_t* out) {
  return MIVErrorBarrier([&] {
    if (client == nullptr || out == nullptr) Fail("client GetInjectionType bad params");
    *out = EPS(client)->GetInjectionType();
  });
}

// The output is cleared before the client runs. If the client throws, the engine finds null there
// and not a leftover handle. GetOPI and GetFontPSStream keep the same order.
MIVErrorHandle GetEPSResourceServer(void* client, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (client == nullptr || out == nullptr) Fail("client GetEPSResourceServer bad params");
    *out = nullptr;
    CGRVPrintPSResInfoClient server = EPS(client)->GetEPSResourceServer();
    *out = HandOut(server);
  });
}

MIVErrorHandle GetOPI(void* client, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (client == nullptr || out == nullptr) Fail("client GetOPI bad params");
    *out = nullptr;
    CGRVOPI opi = EPS(client)->GetOPI();
    *out = HandOut(opi);
  });
}

MIVErrorHandle GetFontPSStream(void* client, MIVContainerHandle* out) {
  return MIVErrorBarrier([&] {
    if (client == nullptr || out == nullptr) Fail("client GetFontPSStream bad params");
    *out = nullptr;
    MIVContainerBaseGeneric stream = EPS(client)->GetFontPSStream();
    *out = HandOut(stream);
  });
}

// The stream and the value are both required. Only the stream gets a wrapper; the value reaches
// the client as the bare handle.
MIVErrorHandle InjectEPSContent(void* client, MIVContainerHandle stream, MIVContainerHandle value) {
  return MIVErrorBarrier([&] {
    if (client == nullptr || stream == nullptr || value == nullptr)
      Fail("client InjectEPSContent bad params");
    CMIVSimpleStream s(stream);
    EPS(client)->InjectEPSContent(s, value);
  });
}

// The client gets a graphics-state port here, where PlayArtwork gives it a plain one. Both procs
// fail with the same text, so the message alone does not say which of them ran.
MIVErrorHandle PlayEPS(void* client, MIVContainerHandle port) {
  return MIVErrorBarrier([&] {
    if (client == nullptr) Fail("client playEPS failed");
    CGRVGStatePort p(port);
    if (!EPS(client)->PlayEPS(p)) Fail("client playEPS failed");
  });
}

void Delete(void* client) { MIVDeleteClientObject(client); }

MIVErrorHandle ReleaseContainer(MIVContainerHandle container, void*, void*) {
  if (container != nullptr) miv_core::ContainerRelease(container);
  return nullptr;
}

}  // namespace GRVEPSClientProcs

MIVContainerHandle GRVNewEPSClient(GRVEPSClientObject* object) {
  // When this gives null the object has already been deleted, so neither this function nor its
  // caller may use it afterwards.
  MIVTableRef table = TableOrDelete(object, &GetGRVNewEPSClientInterface);
  if (table == nullptr) return nullptr;
  namespace p = GRVEPSClientProcs;
  auto make = MIVProcAs<GRVNewEPSClientProc>(table[GRVNewEPSClientInterfaceSel::NewEPSClient]);
  // The order of the procs is the factory's contract. Several share a signature, such as GetType
  // and GetInjectionType, or PlayArtwork and PlayEPS, so the compiler would accept them swapped.
  return make(static_cast<CMIVVirtualClientBase*>(object), &p::GetType, &p::PlayArtwork,
              &p::GetInjectionType, &p::GetEPSResourceServer, &p::GetOPI, &p::GetFontPSStream,
              &p::InjectEPSContent, &p::PlayEPS, &p::Delete);
}

MIVContainerHandle GRVNewPrintPSResInfoClient(GRVPrintPSResInfoClientObject* object) {
  MIVTableRef table = TableOrDelete(object, &GetGRVNewPrintPSResInfoInterface);
  if (table == nullptr) return nullptr;
  // The factory receives the address of this array. Static storage keeps that address valid after
  // the function returns.
  static const GRVPrintPSResInfoClientProc kProcs[10] = {
      &PSResProc<0>, &PSResProc<1>, &PSResProc<2>, &PSResProc<3>, &PSResProc<4>,
      &PSResProc<5>, &PSResProc<6>, &PSResProc<7>, &PSResProc<8>, &PSResProc<9>};
  auto make = MIVProcAs<GRVNewPrintPSResInfoClientProc>(
      table[GRVNewPrintPSResInfoInterfaceSel::NewPrintPSResInfoClient]);
  return make(static_cast<CMIVVirtualClientBase*>(object), kProcs, &DeletePSRes);
}

CGRVPrintPSResInfoClient::CGRVPrintPSResInfoClient(MIVContainerHandle container)
    : TMIVContainerBase<GRVPrintPSResInfoTag>(container) {
  methods_ = MIVRequireMethods(gPSResInfoList, container_, &LoadGRVPrintPSResInfoMethods);
}

CGRVPrintPSResInfoClient::CGRVPrintPSResInfoClient(GRVPrintPSResInfoClientObject* object)
    : TMIVContainerBase<GRVPrintPSResInfoTag>(GRVNewPrintPSResInfoClient(object), true) {
  methods_ = MIVRequireMethods(gPSResInfoList, container_, &LoadGRVPrintPSResInfoMethods);
}

GRVPrintPSResInfoClientObject* CGRVPrintPSResInfoClient::GetClient() const {
  // An empty holder has no methods and simply has no client, so this answers null where Call
  // throws.
  if (!methods_) return nullptr;
  auto get = MIVProcAs<GRVPrintPSResInfoGetClientMethod>(
      methods_.Method(container_, GRVPrintPSResInfoMethodsSel::GetClient));
  // The delete proc passed here is the one given to the factory. It has to stay the same function,
  // because the cast below is valid only for client objects this program made.
  void* client = get(container_, &DeletePSRes);
  return client ? PSRes(client) : nullptr;
}

intptr_t CGRVPrintPSResInfoClient::Call(int32_t selector, intptr_t a, intptr_t b, intptr_t c,
                                        intptr_t d) const {
  // GetClient ends the range because its method takes a delete proc and returns a pointer, which
  // does not fit the four-integer signature used below. An empty holder and a selector out of
  // range raise the same error.
  if (!methods_ || selector < 0 || selector >= GRVPrintPSResInfoMethodsSel::GetClient)
    ThrowInvalidContainer();
  using Method = intptr_t (*)(MIVContainerHandle, intptr_t, intptr_t, intptr_t, intptr_t);
  // Four arguments are passed whichever operation is called: FontNeeded(a, b) arrives here as
  // selector 0 with a, b, 0, 0.
  return MIVProcAs<Method>(methods_.Method(container_, selector))(container_, a, b, c, d);
}

CGRVEPSClient::CGRVEPSClient(GRVEPSClientObject* object)
    : TMIVContainerBase<GRVEPSContainerTag>(GRVNewEPSClient(object), true) {
  InitMethods();
}

CGRVEPSClient::CGRVEPSClient(MIVContainerHandle container)
    : TMIVContainerBase<GRVEPSContainerTag>(container) {
  InitMethods();
}

// Both constructors end here, and the class has no default constructor. An instance therefore has
// its methods or was never completed, which is why the methods below use methods_ without testing
// it.
void CGRVEPSClient::InitMethods() {
  methods_ = MIVRequireMethods(gEPSList, container_, &LoadGRVEPSContainerMethods);
}

// The result is true whenever the call returns, since failure leaves as an exception. PlayEPS
// behaves the same way.
bool CGRVEPSClient::PlayArtwork(MIVContainerHandle port) {
  auto play = MIVProcAs<GRVEPSContainerPlayMethod>(
      methods_.Method(container_, GRVEPSContainerMethodsSel::PlayArtwork));
  if (MIVErrorHandle error = play(container_, port)) ThrowMIVErrorHandle(error);
  return true;
}

bool CGRVEPSClient::PlayEPS(MIVContainerHandle port) {
  auto play = MIVProcAs<GRVEPSContainerPlayMethod>(
      methods_.Method(container_, GRVEPSContainerMethodsSel::PlayEPS));
  if (MIVErrorHandle error = play(container_, port)) ThrowMIVErrorHandle(error);
  return true;
}

int32_t CGRVEPSClient::GetType() const {
  // Starting at 0 gives a defined answer even if the engine reports success without writing a
  // type.
  int32_t type = 0;
  auto get = MIVProcAs<GRVEPSContainerGetWordMethod>(
      methods_.Method(container_, GRVEPSContainerMethodsSel::GetType));
  if (MIVErrorHandle error = get(container_, &type)) ThrowMIVErrorHandle(error);
  return type;
}

int32_t CGRVEPSClient::GetInjectionType() const {
  int32_t type = 0;
  auto get = MIVProcAs<GRVEPSContainerGetWordMethod>(
      methods_.Method(container_, GRVEPSContainerMethodsSel::GetInjectionType));
  if (MIVErrorHandle error = get(container_, &type)) ThrowMIVErrorHandle(error);
  return type;
}

// Serves the three getters whose methods share one signature. The selector is not checked, so it
// must name one of those. The handle comes back bare, null meaning none, and the caller wraps it.
MIVContainerHandle CGRVEPSClient::GetContainer(int32_t selector) const {
  MIVContainerHandle out = nullptr;
  auto get = MIVProcAs<GRVEPSContainerGetContainerMethod>(methods_.Method(container_, selector));
  if (MIVErrorHandle error = get(container_, &out)) ThrowMIVErrorHandle(error);
  return out;
}

CGRVPrintPSResInfoClient CGRVEPSClient::GetEPSResourceServer() const {
  MIVContainerHandle c = GetContainer(GRVEPSContainerMethodsSel::GetEPSResourceServer);
  // Null has to be handled before wrapping: the constructor taking a handle looks up methods and
  // would throw for it, while the default one gives an empty holder.
  return c ? CGRVPrintPSResInfoClient(c) : CGRVPrintPSResInfoClient();
}

CGRVOPI CGRVEPSClient::GetOPI() const {
  MIVContainerHandle c = GetContainer(GRVEPSContainerMethodsSel::GetOPI);
  return c ? CGRVOPI(c) : CGRVOPI();
}

std::unique_ptr<CMIVSimpleStream> CGRVEPSClient::GetFontPSStream() const {
  MIVContainerHandle c = GetContainer(GRVEPSContainerMethodsSel::GetFontPSStream);
  return c ? std::make_unique<CMIVSimpleStream>(c) : nullptr;
}

// Neither holder is tested for being empty. For a client made by this program, the
// InjectEPSContent proc above refuses null handles, and that error would be thrown from here.
void CGRVEPSClient::InjectEPSContent(const MIVContainerBaseGeneric& stream,
                                     const MIVContainerBaseGeneric& value) const {
  auto inject = MIVProcAs<GRVEPSContainerInjectMethod>(
      methods_.Method(container_, GRVEPSContainerMethodsSel::InjectEPSContent));
  if (MIVErrorHandle error = inject(container_, stream.Container(), value.Container()))
    ThrowMIVErrorHandle(error);
}

}  // namespace MIV_T_NMT

// Does nothing when run. A reference to it from another file makes a linker take this object file
// out of a static library, and the method lists and terminators above come with it.
void MIVLinkProgramClientMethodCaches() {}
