// Inner state of the broker stand-in, shared by its source files. Single-threaded by contract.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/broker/miv_core_procs.h"

namespace miv_broker {

struct Atom {
  int32_t refs = 0;
  std::string text;
};

struct Error {
  int32_t refs = 0;
  bool immortal = false;
  Atom* message = nullptr;
  Atom* component = nullptr;
  int32_t id = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// Broker-side state of a built-in container class (memory stream, client stream, ...).
struct Payload {
  virtual ~Payload() = default;
};

struct Instance {
  std::string typeName;
  void* object = nullptr;
  MIVClientDeleteProc deleter = nullptr;
};

struct ContainerBody;

// What a container handle points at. Standard layout, so the record's offset is fixed.
struct ContainerHead {
  int32_t refs;
  uint32_t magic;
  MIVPrimaryInstanceRecord record;
  ContainerBody* body;
};

struct ContainerBody {
  Atom* typeName = nullptr;
  Atom* signature = nullptr;
  MIVClientDeleteProc deleter = nullptr;
  uint32_t flags = 0;
  std::vector<std::string> interfaceStack;  // bottom first
  std::vector<Instance> instances;
  std::unique_ptr<Payload> payload;
};

using ProcKey = std::pair<std::string, std::string>;  // selector, proc name
using ProcMap = std::map<ProcKey, MIVProcPtr>;

struct Failure {
  std::string message;
  std::string component;
  int32_t id = 0;
};

struct State {
  std::map<std::string, ProcMap> interfaces;
  std::map<std::string, ProcMap> shelved;  // put aside by the test controls
  int32_t unregisterCount = 1;
  int32_t lookups = 0;
  std::unordered_map<std::string, Atom*> atoms;
  std::unordered_set<Atom*> liveAtoms;
  std::unordered_set<Error*> errors;
  std::unordered_set<ContainerHead*> containers;
  std::unordered_map<void*, size_t> blocks;
  std::map<std::string, Failure> failures;
  std::unordered_set<std::string> refusedRegistrations;
  int32_t failingAllocations = 0;
  int32_t failingBlockAllocations = 0;  // memory blocks only
  std::vector<std::string> reported;
  int32_t liveSharedBuffers = 0;
  int32_t liveProgress = 0;
  int32_t liveProfiles = 0;
};

State& S();

// Registration and lookup.
bool Register(const std::string& iface, const std::string& selector, const std::string& name,
              MIVProcPtr proc);
MIVProcPtr Lookup(const std::string& iface, const std::string& selector, const std::string& name);
void AdvanceUnregisterCount();

template <typename F>
MIVProcPtr P(F f) {
  return reinterpret_cast<MIVProcPtr>(f);
}

// Failure controls: true when the next allocation must fail (and counts it).
bool AllocationFails();
// The armed failure of procName, or null.
const Failure* ArmedFailure(const char* procName);
MIVErrorHandle MakeError(const char* message, const char* component, int32_t id);
MIVErrorHandle FailureError(const Failure& f);

// Atoms.
Atom* NewAtom(const char* text);  // one reference added; null on failure
void AddRefAtom(Atom* a);
void ReleaseAtom(Atom* a);
inline MIVStringAtom ToHandle(Atom* a) { return reinterpret_cast<MIVStringAtom>(a); }
Atom* FromHandle(MIVStringAtom a);  // null when not a live atom

// Errors.
Error* FromHandle(MIVErrorHandle e);
MIVErrorHandle CoreError(int32_t code);
void ReleaseError(MIVErrorHandle handle);  // drops one reference

// Containers.
ContainerHead* LiveContainer(MIVContainerHandle c);  // null when not live
MIVErrorHandle CreateContainer(MIVContainerHandle* out, void* object, Atom* typeName,
                               MIVClientDeleteProc deleter, Atom* signature, uint32_t flags,
                               std::unique_ptr<Payload> payload);
MIVErrorHandle CreateBuiltInContainer(MIVContainerHandle* out, const char* className,
                                      std::unique_ptr<Payload> payload);
void ReleaseContainer(MIVContainerHandle c);
int32_t AddRefContainer(MIVContainerHandle c);
MIVProcPtr FindMethod(ContainerHead* c, const std::string& selector, const std::string& name,
                      size_t stackLimit);
template <typename T>
T* PayloadOf(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  return head ? dynamic_cast<T*>(head->body->payload.get()) : nullptr;
}

// Data stores: every byte store hands out, appended to *bytes block by block, each block given
// back once copied. A block that would take the bytes past limit is not copied: *tooLarge is set
// and nullptr returned, the caller words the error. A dead container, one that is not a data
// store, and the store's own errors come back as errors.
MIVErrorHandle CopyDataStore(MIVContainerHandle store, uint64_t limit, std::vector<unsigned char>* bytes,
                             bool* tooLarge);

// Shared buffers: the memory and size of a live buffer (null and 0 otherwise).
void* SharedBufferMemory(MIVSharedBufferHandle buffer, uint32_t* size);
void AddRefSharedBuffer(MIVSharedBufferHandle buffer);
void ReleaseSharedBuffer(MIVSharedBufferHandle buffer);

// Progress: the object's answer to an update (non-zero: stop); 0 for no object.
int32_t UpdateProgress(MIVProgressHandle progress, float fraction);

// Memory.
void* Allocate(size_t size);
void Free(void* block);

// Parts registered when the library loads.
void RegisterBootstrap();
void RegisterContainerInterface();
void RegisterErrorInterface();
void RegisterMemoryInterface();
void RegisterStringInterface();
void RegisterSharedBufferInterface();
void RegisterStreams();
void RegisterProgressInterface();
void RegisterPersistDataStore();
void RegisterStandInEngines();

}  // namespace miv_broker
