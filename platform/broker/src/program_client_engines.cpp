// EPS and PostScript-resource-information containers over a plug-in's client object: each
// method calls the client's proc with the object first, as the graphics engine does.
#include "platform/broker/src/program_client_engines.h"

#include "platform/broker/grv_client_procs.h"
#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Wraps a plug-in's object and its function pointers in a container whose registered methods lead
// back into the plug-in. NewEPSClient and NewPSResInfoClient store the pointers in a payload and
// leave the container to NewContainerOver. A method later takes the payload out of its handle and
// calls the stored pointer. The object changes hands with the factory call, so a factory that
// fails runs the deleter, if one was given, and answers null.
constexpr const char* kEPSClass = "GRVEPSContainer";
constexpr const char* kPSResInfoClass = "GRVPrintPSResInfo";

struct EPSClient : Payload {
  // Handed back to the procs as their first argument and not looked into here.
  void* client = nullptr;
  GRVEPSClientGetTypeProc getType = nullptr;
  GRVEPSClientPlayProc playArtwork = nullptr;
  GRVEPSClientGetInjectionTypeProc getInjectionType = nullptr;
  // This and the next two share one type, as do the two play procs, so the compiler would accept
  // them swapped. Only the order of parameters and assignments in NewEPSClient keeps them apart.
  GRVEPSClientGetContainerProc getResourceServer = nullptr;
  GRVEPSClientGetContainerProc getOPI = nullptr;
  GRVEPSClientGetContainerProc getFontPSStream = nullptr;
  GRVEPSClientInjectProc inject = nullptr;
  GRVEPSClientPlayProc playEPS = nullptr;
};

// The slot number is the contract: PSResMethod<N> calls procs[N], and the registration ties 0 to
// FontNeeded and so on up to 9 for ProcessColorsUsed. Reordering either side sends calls to the
// wrong proc.
struct PSResInfoClient : Payload {
  void* client = nullptr;
  GRVPrintPSResInfoClientProc procs[10] = {};
  // Kept for the comparison in PSResGetClient; nothing calls the deleter through this field.
  MIVClientDeleteProc deleter = nullptr;
};

// The shared answer of the EPS methods to a handle that carries no EPSClient.
MIVErrorHandle NotEPS() { return MakeError("invalid container", "MIV", 2); }

MIVContainerHandle NewContainerOver(const char* className, void* client,
                                    MIVClientDeleteProc deleter,
                                    std::unique_ptr<Payload> payload) {
  MIVContainerHandle out = nullptr;
  Atom* name = NewAtom(className);
  // If the atom cannot be made, the payload is not moved and goes away with the parameter on
  // return.
  MIVErrorHandle error = name ? CreateContainer(&out, client, name, deleter, name, 0,
                                                std::move(payload))
                              : CoreError(1);
  // The reference from NewAtom is given back after success and failure alike.
  if (name) ReleaseAtom(name);
  if (error == nullptr) return out;
  // The factory answers with no container, not with the error: drop it, and the client object,
  // which is the engine's from the call on, also when the call fails.
  using Release = void (*)(MIVErrorHandle);
  // The registry holds untyped pointers, so the Release type above must match the registered
  // function; the cast checks nothing.
  if (MIVProcPtr release = Lookup("MIVErrorInterface", "Release", "MIVErrorReleaseProc"))
    reinterpret_cast<Release>(release)(error);
  if (deleter) deleter(client);
  return nullptr;
}

MIVContainerHandle NewEPSClient(void* client, GRVEPSClientGetTypeProc getType,
                                GRVEPSClientPlayProc playArtwork,
                                GRVEPSClientGetInjectionTypeProc getInjectionType,
                                GRVEPSClientGetContainerProc getResourceServer,
                                GRVEPSClientGetContainerProc getOPI,
                                GRVEPSClientGetContainerProc getFontPSStream,
                                GRVEPSClientInjectProc inject, GRVEPSClientPlayProc playEPS,
                                MIVClientDeleteProc deleter) {
  // The caller has already given the object up, so even a simulated failure has to dispose of it.
  if (ArmedFailure("GRVNewEPSClientProcV4")) {
    if (deleter) deleter(client);
    return nullptr;
  }
  auto p = std::make_unique<EPSClient>();
  p->client = client;
  p->getType = getType;
  p->playArtwork = playArtwork;
  p->getInjectionType = getInjectionType;
  p->getResourceServer = getResourceServer;
  p->getOPI = getOPI;
  p->getFontPSStream = getFontPSStream;
  p->inject = inject;
  p->playEPS = playEPS;
  // From here NewContainerOver answers for the object. Calling the deleter after this as well
  // would dispose of it twice.
  return NewContainerOver(kEPSClass, client, deleter, std::move(p));
}

// Gives null for a handle with another kind of payload, which the methods below test before
// calling the client.
EPSClient* EPS(MIVContainerHandle c) { return PayloadOf<EPSClient>(c); }

MIVErrorHandle EPSGetType(MIVContainerHandle c, int32_t* out) {
  EPSClient* e = EPS(c);
  // The client's error, or null, is passed on unchanged. With a wrong handle, out is not written
  // at all.
  return e ? e->getType(e->client, out) : NotEPS();
}
MIVErrorHandle EPSPlayArtwork(MIVContainerHandle c, MIVContainerHandle port) {
  EPSClient* e = EPS(c);
  return e ? e->playArtwork(e->client, port) : NotEPS();
}
MIVErrorHandle EPSGetInjectionType(MIVContainerHandle c, int32_t* out) {
  EPSClient* e = EPS(c);
  return e ? e->getInjectionType(e->client, out) : NotEPS();
}
MIVErrorHandle EPSGetResourceServer(MIVContainerHandle c, MIVContainerHandle* out) {
  EPSClient* e = EPS(c);
  // What the client stores in out reaches the caller as it is; no reference is added on the way.
  return e ? e->getResourceServer(e->client, out) : NotEPS();
}
MIVErrorHandle EPSGetOPI(MIVContainerHandle c, MIVContainerHandle* out) {
  EPSClient* e = EPS(c);
  return e ? e->getOPI(e->client, out) : NotEPS();
}
MIVErrorHandle EPSGetFontPSStream(MIVContainerHandle c, MIVContainerHandle* out) {
  EPSClient* e = EPS(c);
  return e ? e->getFontPSStream(e->client, out) : NotEPS();
}
MIVErrorHandle EPSInject(MIVContainerHandle c, MIVContainerHandle stream, MIVContainerHandle v) {
  EPSClient* e = EPS(c);
  // The stream and v are forwarded without being examined.
  return e ? e->inject(e->client, stream, v) : NotEPS();
}
MIVErrorHandle EPSPlayEPS(MIVContainerHandle c, MIVContainerHandle port) {
  EPSClient* e = EPS(c);
  return e ? e->playEPS(e->client, port) : NotEPS();
}

MIVContainerHandle NewPSResInfoClient(void* client, const GRVPrintPSResInfoClientProc procs[10],
                                      MIVClientDeleteProc deleter) {
  // A missing table is treated like a simulated failure: the object is disposed of and no
  // container is made.
  if (ArmedFailure("GRVNewPrintPSResInfoClientProc") || procs == nullptr) {
    if (deleter) deleter(client);
    return nullptr;
  }
  auto p = std::make_unique<PSResInfoClient>();
  p->client = client;
  // The entries are copied, so the caller's array need not outlive the call. Single entries may be
  // null.
  for (int i = 0; i < 10; ++i) p->procs[i] = procs[i];
  p->deleter = deleter;
  return NewContainerOver(kPSResInfoClass, client, deleter, std::move(p));
}

// Each N gives a function with its own address, so ten methods can be registered without ten
// bodies. The four values are passed through uninterpreted.
template <int N>
intptr_t PSResMethod(MIVContainerHandle c, intptr_t a, intptr_t b, intptr_t x, intptr_t d) {
  PSResInfoClient* p = PayloadOf<PSResInfoClient>(c);
  // A wrong handle and an empty slot both give 0, which the caller cannot tell from a client that
  // returned 0.
  return p && p->procs[N] ? p->procs[N](p->client, a, b, x, d) : 0;
}

void* PSResGetClient(MIVContainerHandle c, MIVClientDeleteProc deleter) {
  PSResInfoClient* p = PayloadOf<PSResInfoClient>(c);
  // The deleter works as proof of identity: the object is given back only to a caller naming the
  // same deleter as at creation. An object created with a null deleter can never be fetched this
  // way.
  return p && deleter && p->deleter == deleter ? p->client : nullptr;
}

// This engine makes no virtual images: the object handed over is disposed of at once.
MIVContainerHandle NoProducer(void* producer, void*, void*, void*, MIVClientDeleteProc deleter) {
  if (deleter) deleter(producer);
  return nullptr;
}
MIVContainerHandle NoIterator(void* iterator, void*, MIVClientDeleteProc deleter) {
  if (deleter) deleter(iterator);
  return nullptr;
}
// No object or deleter is handed over here, so there is nothing to dispose of.
MIVContainerHandle NoTile(intptr_t, intptr_t) { return nullptr; }

}  // namespace

void RegisterProgramClientEngines() {
  Register("GRVNewEPSClientInterface", "NewEPSClient", "GRVNewEPSClientProcV4", P(&NewEPSClient));
  // The factories name their containers with these same two constants, which keeps class names and
  // method registrations in step.
  const char* e = kEPSClass;
  Register(e, "GetType", "GRVEPSContainerGetTypeProc", P(&EPSGetType));
  Register(e, "PlayArtwork", "GRVEPSContainerPlayArtworkProc", P(&EPSPlayArtwork));
  Register(e, "GetInjectionType", "GRVEPSContainerGetInjectionTypeProc", P(&EPSGetInjectionType));
  Register(e, "GetEPSResourceServer", "GRVEPSContainerGetEPSResourceServerProc",
           P(&EPSGetResourceServer));
  Register(e, "GetOPI", "GRVEPSContainerGetOPIProc", P(&EPSGetOPI));
  Register(e, "GetFontPSStream", "GRVEPSContainerGetFontPSStreamProc", P(&EPSGetFontPSStream));
  Register(e, "InjectEPSContent", "GRVEPSContainerInjectEPSContentProc", P(&EPSInject));
  Register(e, "PlayEPS", "GRVEPSContainerPlayEPSProc", P(&EPSPlayEPS));

  Register("GRVNewPrintPSResInfoInterface", "NewPrintPSResInfoClient",
           "GRVNewPrintPSResInfoClientProc", P(&NewPSResInfoClient));
  const char* r = kPSResInfoClass;
  Register(r, "FontNeeded", "GRVPrintPSResInfoFontNeededProc", P(&PSResMethod<0>));
  Register(r, "FontSupplied", "GRVPrintPSResInfoFontSuppliedProc", P(&PSResMethod<1>));
  Register(r, "ProcNeeded", "GRVPrintPSResInfoProcNeededProc", P(&PSResMethod<2>));
  Register(r, "ProcSupplied", "GRVPrintPSResInfoProcSuppliedProc", P(&PSResMethod<3>));
  Register(r, "Ink", "GRVPrintPSResInfoInkProc", P(&PSResMethod<4>));
  Register(r, "NInk", "GRVPrintPSResInfoNInkProc", P(&PSResMethod<5>));
  Register(r, "RGBColor", "GRVPrintPSResInfoRGBColorProc", P(&PSResMethod<6>));
  Register(r, "CMYKCustomColor", "GRVPrintPSResInfoCMYKCustomColorProc", P(&PSResMethod<7>));
  Register(r, "CMYKProcessColor", "GRVPrintPSResInfoCMYKProcessColorProc", P(&PSResMethod<8>));
  Register(r, "ProcessColorsUsed", "GRVPrintPSResInfoProcessColorsUsedProc", P(&PSResMethod<9>));
  Register(r, "GetClient", "GRVPrintPSResInfoGetClientProc", P(&PSResGetClient));

  const char* v = "GRVNewVirtualImageInterface";
  Register(v, "NewVirtualImageProducer", "GRVNewVirtualImageProducerProcV2", P(&NoProducer));
  Register(v, "NewVirtualImageIterator", "GRVNewVirtualImageIteratorProc", P(&NoIterator));
  Register(v, "NewVirtualImageTile", "GRVNewVirtualImageTileProcV2", P(&NoTile));
}

}  // namespace miv_broker
