// Persistent data stores: a copy of everything another data store hands out, kept by the broker.
#include <cstring>

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Reads a whole source store into one vector when the store is created and serves later requests
// from that vector, without going back to the source. NewPersistDataStore fills it and moves it
// into a container. GetBlock then hands out a pointer into it together with one added reference,
// which the receiver gives back through OwnerRef. Those pointers hold because nothing here changes
// the vector after creation.
constexpr const char* kPersistClass = "MIVPersistDataStore";
// This is 1 GiB, so the rest of a store within the limit always fits the 32-bit length that
// GetBlock reports.
constexpr uint64_t kLargestStore = 1ull << 30;  // a stand-in broker keeps stores in memory

struct PersistStore : Payload {
  std::vector<unsigned char> bytes;
};

// The store's own container owns its blocks: a receiver's reference keeps the container alive.
void OwnerRef(uintptr_t owner, int32_t add) {
  auto c = reinterpret_cast<MIVContainerHandle>(owner);
  if (add)
    AddRefContainer(c);
  else
    ReleaseContainer(c);
}

MIVErrorHandle GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data,
                        uint32_t* length, MIVContainerHandle store, const uint64_t* offset) {
  // The results are cleared before any check, so a failed call leaves no stale pointer or owner
  // behind.
  if (owner) *owner = MIV_PAST_THE_END_OWNER;
  if (ref) *ref = nullptr;
  if (data) *data = nullptr;
  if (length) *length = 0;
  auto* s = PayloadOf<PersistStore>(store);
  if (s == nullptr) return MakeError("not a persistent data store", "MIV", 5);
  if (!owner || !ref || !data || !length || !offset)
    return MakeError("bad GetBlock arguments", "MIV", 3);
  // Reaching the end is success with null data and length 0. In a store of 100 bytes, offset 40
  // yields the last 60 and offset 100 ends the reading.
  if (*offset >= s->bytes.size()) return nullptr;
  *owner = reinterpret_cast<uintptr_t>(store);
  *ref = &OwnerRef;
  *data = s->bytes.data() + *offset;
  *length = static_cast<uint32_t>(s->bytes.size() - *offset);
  AddRefContainer(store);
  return nullptr;
}

MIVErrorHandle GetSize(MIVContainerHandle store, uint64_t* size) {
  auto* s = PayloadOf<PersistStore>(store);
  if (s == nullptr || size == nullptr) return MakeError("not a persistent data store", "MIV", 5);
  *size = s->bytes.size();
  return nullptr;
}

MIVErrorHandle NewPersistDataStore(MIVContainerHandle* out, MIVContainerHandle source) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVNewPersistDataStoreProc")) return FailureError(*f);
  if (out == nullptr) return MakeError("invalid container", "MIV", 2);
  auto copy = std::make_unique<PersistStore>();
  bool tooLarge = false;
  // On either early return the unique_ptr frees whatever was copied so far.
  if (MIVErrorHandle error = CopyDataStore(source, kLargestStore, &copy->bytes, &tooLarge)) return error;
  if (tooLarge) return MakeError("data store too large", "MIV", 8);
  return CreateBuiltInContainer(out, kPersistClass, std::move(copy));
}

}  // namespace

void RegisterPersistDataStore() {
  Register("MIVPersistDataStoreInterface", "New", "MIVNewPersistDataStoreProc",
           P(&NewPersistDataStore));
  Register(kPersistClass, "GetBlock", "MIVDataStoreGetBlockProcV2", P(&GetBlock));
  Register(kPersistClass, "GetSize", "MIVSizedDataStoreGetSizeProc", P(&GetSize));
}

}  // namespace miv_broker
