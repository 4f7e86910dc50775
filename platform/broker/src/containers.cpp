// Reference-counted containers: primary-instance record, class methods, an instance-level
// interface stack with parent-method lookup, and instances by type name.
#include <cstddef>

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Keeps the broker's containers: each is a head, whose address is the handle, and a body with its
// names, deleters, interfaces and instances. Every creation path ends in CreateContainer, which
// adds the head to the live set in S(); the calls that take a handle look it up there through
// LiveContainer first. Counts start at 1, and reaching zero through ReleaseContainer runs Destroy,
// while DecrementWithoutDelete leaves the container live at zero for DeleteUnowned. Method lookup
// walks the interface stack from newest to oldest and then tries the signature.
constexpr uint32_t kMagic = 0x4D495643;  // "MIVC"

MIVContainerHandle ToHandle(ContainerHead* head) {
  return reinterpret_cast<MIVContainerHandle>(head);
}

void Destroy(ContainerHead* head) {
  // Leaving the live set comes first: a deleter below that calls back with this handle finds it
  // dead, so it cannot start a second Destroy or add to the instances being walked.
  S().containers.erase(head);
  ContainerBody* body = head->body;
  // Instances registered later go first: they may rely on what was attached before them.
  for (auto it = body->instances.rbegin(); it != body->instances.rend(); ++it)
    if (it->deleter) it->deleter(it->object);
  if (body->deleter) body->deleter(head->record.instance);
  body->payload.reset();
  // The atoms go after the deleters and the payload because the record's name pointers point into
  // their text.
  ReleaseAtom(body->typeName);
  ReleaseAtom(body->signature);
  head->magic = 0;
  delete body;
  delete head;
}

}  // namespace

// The pointer is only compared with the set, not read, so a null, foreign or already destroyed
// handle gives null. An address the allocator has since reused for a new head counts as live
// again.
ContainerHead* LiveContainer(MIVContainerHandle c) {
  if (c == nullptr) return nullptr;
  ContainerHead* head = reinterpret_cast<ContainerHead*>(c);
  return S().containers.count(head) != 0 ? head : nullptr;
}

// The new container starts with one reference, which belongs to the caller. On failure payload is
// freed with its unique_ptr but deleter is not run, so object stays with the caller.
MIVErrorHandle CreateContainer(MIVContainerHandle* out, void* object, Atom* typeName,
                               MIVClientDeleteProc deleter, Atom* signature, uint32_t flags,
                               std::unique_ptr<Payload> payload) {
  if (out) *out = nullptr;
  if (AllocationFails()) return CoreError(1);
  ContainerHead* head = new ContainerHead();
  head->refs = 1;
  head->magic = kMagic;
  head->body = new ContainerBody();
  AddRefAtom(typeName);
  AddRefAtom(signature);
  head->body->typeName = typeName;
  head->body->signature = signature;
  head->body->deleter = deleter;
  head->body->flags = flags;
  head->body->payload = std::move(payload);
  head->record.typeName = typeName ? typeName->text.c_str() : nullptr;
  head->record.signature = signature ? signature->text.c_str() : nullptr;
  head->record.instance = object;
  S().containers.insert(head);
  if (out) *out = ToHandle(head);
  return nullptr;
}

MIVErrorHandle CreateBuiltInContainer(MIVContainerHandle* out, const char* className,
                                      std::unique_ptr<Payload> payload) {
  Atom* name = NewAtom(className);
  if (name == nullptr) return CoreError(1);
  MIVErrorHandle error =
      CreateContainer(out, nullptr, name, nullptr, name, 0, std::move(payload));
  ReleaseAtom(name);
  return error;
}

// Returns 1 for success, not the new count. A container left at zero by DecrementWithoutDelete is
// still live and can be taken up again here.
int32_t AddRefContainer(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  if (head == nullptr) return 0;
  ++head->refs;
  return 1;
}

void ReleaseContainer(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  if (head == nullptr) return;
  // The count may already be zero after DecrementWithoutDelete; the test keeps it from going to
  // -1, and the container is then destroyed below.
  if (head->refs > 0) --head->refs;
  if (head->refs == 0) Destroy(head);
}

// stackLimit is how many entries from the bottom take part. With stack {A, B} and a limit of 2 the
// order is B, A, signature; with 1 it is A, signature; with 0 the signature alone.
MIVProcPtr FindMethod(ContainerHead* head, const std::string& selector, const std::string& name,
                      size_t stackLimit) {
  const auto& stack = head->body->interfaceStack;
  for (size_t i = stackLimit; i-- > 0;)
    if (MIVProcPtr p = Lookup(stack[i], selector, name)) return p;
  if (head->body->signature) return Lookup(head->body->signature->text, selector, name);
  return nullptr;
}

namespace {

MIVErrorHandle InvalidContainer() { return MakeError("invalid container", "MIV", 2); }

// Both atoms must be valid before anything is created. A failed call does not run deleter, unlike
// the client stream constructors, so the object is still the caller's to dispose of.
MIVErrorHandle NewFullContainer(MIVContainerHandle* out, void* object, MIVStringAtom typeName,
                                MIVClientDeleteProc deleter, MIVStringAtom signature,
                                uint32_t flags, void*, void*) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVNewFullContainerV5Proc")) return FailureError(*f);
  if (out == nullptr) return MakeError("no result address", "MIV", 3);
  Atom* type = miv_broker::FromHandle(typeName);
  Atom* sig = miv_broker::FromHandle(signature);
  if (type == nullptr || sig == nullptr) return MakeError("invalid signature", "MIV", 3);
  return CreateContainer(out, object, type, deleter, sig, flags, nullptr);
}

MIVErrorHandle NewContainer(MIVContainerHandle* out, MIVStringAtom signature) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVNewContainerV2Proc")) return FailureError(*f);
  Atom* sig = miv_broker::FromHandle(signature);
  if (out == nullptr || sig == nullptr) return MakeError("invalid signature", "MIV", 3);
  return CreateContainer(out, nullptr, sig, nullptr, sig, 0, nullptr);
}

// Copies the type name, signature, flags and interface stack, but not the primary instance,
// registered instances, deleters or payload, so no object gets two owners. The clone starts at one
// reference of its own.
MIVErrorHandle CloneContainer(MIVContainerHandle* out, MIVContainerHandle source) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVCloneContainerProc")) return FailureError(*f);
  ContainerHead* head = LiveContainer(source);
  if (head == nullptr || out == nullptr) return InvalidContainer();
  MIVErrorHandle error = CreateContainer(out, nullptr, head->body->typeName, nullptr,
                                         head->body->signature, head->body->flags, nullptr);
  if (error == nullptr)
    reinterpret_cast<ContainerHead*>(*out)->body->interfaceStack = head->body->interfaceStack;
  return error;
}

int32_t AddRef(MIVContainerHandle c) {
  if (ArmedFailure("MIVAddRefContainerV2Proc")) return 0;
  return AddRefContainer(c);
}

void DecrementWithoutDelete(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  if (head && head->refs > 0) --head->refs;
}

void DeleteUnowned(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  if (head && head->refs == 0) Destroy(head);
}

MIVErrorHandle RegisterInterface(MIVContainerHandle c, const char* iface) {
  if (const Failure* f = ArmedFailure("MIVRegisterInterfaceV2Proc")) return FailureError(*f);
  ContainerHead* head = LiveContainer(c);
  if (head == nullptr) return InvalidContainer();
  if (iface == nullptr || *iface == '\0') return MakeError("empty interface name", "MIV", 3);
  head->body->interfaceStack.emplace_back(iface);
  return nullptr;
}

MIVErrorHandle RegisterInstance(MIVContainerHandle c, const char* typeName, void* instance,
                                MIVClientDeleteProc deleter) {
  if (const Failure* f = ArmedFailure("MIVRegisterInstanceV2Proc")) return FailureError(*f);
  ContainerHead* head = LiveContainer(c);
  if (head == nullptr) return InvalidContainer();
  if (typeName == nullptr || *typeName == '\0') return MakeError("empty type name", "MIV", 3);
  head->body->instances.push_back(Instance{typeName, instance, deleter});
  return nullptr;
}

// A missing method is an error only when required is nonzero; otherwise the caller gets null in
// out and no error.
MIVErrorHandle GetMethod(MIVProcPtr* out, MIVContainerHandle c, MIVStringAtom selector,
                         MIVStringAtom procName, int32_t required) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVGetMethodV3Proc")) return FailureError(*f);
  ContainerHead* head = LiveContainer(c);
  Atom* sel = miv_broker::FromHandle(selector);
  Atom* name = miv_broker::FromHandle(procName);
  if (head == nullptr || out == nullptr) return InvalidContainer();
  if (sel == nullptr || name == nullptr) return MakeError("invalid method name", "MIV", 3);
  *out = FindMethod(head, sel->text, name->text, head->body->interfaceStack.size());
  if (*out == nullptr && required != 0) return MakeError("method not found", "MIV", 4);
  return nullptr;
}

MIVErrorHandle GetParentMethod(MIVProcPtr* out, MIVContainerHandle c, const char* iface,
                               const char* selector, const char* procName) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVGetParentMethodV2Proc")) return FailureError(*f);
  ContainerHead* head = LiveContainer(c);
  if (head == nullptr || out == nullptr) return InvalidContainer();
  if (iface == nullptr || selector == nullptr || procName == nullptr)
    return MakeError("invalid method name", "MIV", 3);
  const auto& stack = head->body->interfaceStack;
  // Starts at the full size, so a name not on the stack leaves every entry in the search. The scan
  // runs from the top: with {A, B, A}, a call for A stops at index 2 and searches B, A, then the
  // signature.
  size_t limit = stack.size();
  for (size_t i = stack.size(); i-- > 0;)
    if (stack[i] == iface) {
      limit = i;
      break;
    }
  *out = FindMethod(head, selector, procName, limit);
  return nullptr;
}

// The primary instance answers for its own type name ahead of registered ones; among those sharing
// a name the latest wins.
void* FindInstance(ContainerHead* head, const std::string& typeName) {
  if (head->record.typeName && typeName == head->record.typeName) return head->record.instance;
  for (auto it = head->body->instances.rbegin(); it != head->body->instances.rend(); ++it)
    if (it->typeName == typeName) return it->object;
  return nullptr;
}

void* GetInstance(MIVContainerHandle c, const char* typeName) {
  ContainerHead* head = LiveContainer(c);
  return head && typeName ? FindInstance(head, typeName) : nullptr;
}

// An unknown type name is not an error: out stays null and the call succeeds. GetInstance has no
// error to return, so there null also covers a dead handle.
MIVErrorHandle NGetInstance(void** out, MIVContainerHandle c, MIVStringAtom typeName) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVNGetInstanceProc")) return FailureError(*f);
  ContainerHead* head = LiveContainer(c);
  if (head == nullptr || out == nullptr) return InvalidContainer();
  Atom* type = miv_broker::FromHandle(typeName);
  if (type) *out = FindInstance(head, type->text);
  return nullptr;
}

MIVStringAtom GetSignature(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  return head ? miv_broker::ToHandle(head->body->signature) : nullptr;
}

// Points into the head itself, so the address dangles once the container is destroyed.
const int32_t* GetRefCountAddr(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  return head ? &head->refs : nullptr;
}

// A handle is the head's address, so adding this offset to it gives the address of the record.
int32_t GetOffsetToPrimaryInstance() {
  return static_cast<int32_t>(offsetof(ContainerHead, record));
}

}  // namespace

void RegisterContainerInterface() {
  const char* i = "MIVContainerInterface";
  Register(i, "NewFullContainer", "MIVNewFullContainerV5Proc", P(&NewFullContainer));
  Register(i, "NewContainer", "MIVNewContainerV2Proc", P(&NewContainer));
  Register(i, "CloneContainer", "MIVCloneContainerProc", P(&CloneContainer));
  Register(i, "AddRef", "MIVAddRefContainerV2Proc", P(&AddRef));
  Register(i, "Release", "MIVReleaseContainerProc", P(&ReleaseContainer));
  Register(i, "DecrementWithoutDelete", "MIVDecrementWithoutDeleteProc",
           P(&DecrementWithoutDelete));
  Register(i, "DeleteUnownedContainer", "MIVDeleteUnownedContainerProc", P(&DeleteUnowned));
  Register(i, "RegisterInterface", "MIVRegisterInterfaceV2Proc", P(&RegisterInterface));
  Register(i, "RegisterInstance", "MIVRegisterInstanceV2Proc", P(&RegisterInstance));
  Register(i, "GetMethod", "MIVGetMethodV3Proc", P(&GetMethod));
  Register(i, "GetParentMethod", "MIVGetParentMethodV2Proc", P(&GetParentMethod));
  Register(i, "GetInstance", "MIVGetInstanceProc", P(&GetInstance));
  Register(i, "NGetInstance", "MIVNGetInstanceProc", P(&NGetInstance));
  Register(i, "GetSignature", "MIVGetSignatureProc", P(&GetSignature));
  Register(i, "DebugGetRefCountAddr", "MIVGetRefCountAddrProc", P(&GetRefCountAddr));
  Register(i, "GetOffsetToPrimaryInstance", "MIVGetOffsetToPrimaryInstProc",
           P(&GetOffsetToPrimaryInstance));
}

}  // namespace miv_broker
