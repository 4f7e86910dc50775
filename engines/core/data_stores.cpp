/*
 * Moves blocks of bytes between broker and program in both directions. NewContainer wraps a
 * program store in a broker container, and the registered procs at the end find that store again
 * by its registered name and call its virtual method. To read another store, MIVLookupDataStore
 * collects its methods and MIVDataStoreClient calls them; the sub-range stores do both, serving a
 * window of such a store. A block travels with its owner and reference function, and each receiver
 * drops the reference it was given. The static registrations need their names before a container
 * can be made.
 */
#include "engines/core/data_stores.h"

#include <algorithm>

#include "engines/core/client_state.h"
#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/registration.h"
#include "engines/core/vtab_cache.h"
#include "engines/generated/core_tables.h"
#include "engines/linked_lazy_objects.h"

namespace {

// The end of the data is an answer, not an error. ref is null here, so a receiver must test the
// owner or ref before dropping a reference.
void PastTheEnd(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data,
                uint32_t* length) {
  *owner = kMIVPastTheEnd.owner;
  *ref = nullptr;
  *data = nullptr;
  *length = 0;
}

// The entry with empty names and a null proc ends the list.
const MIVProcEntry kDataStoreProcs[] = {
    {"GetBlock", "MIVDataStoreGetBlockProcV2", reinterpret_cast<MIVProcPtr>(&MIVDataStoreGetBlockProcV2)},
    {"", "", nullptr}};
const MIVProcEntry kSizedDataStoreProcs[] = {
    {"GetSize", "MIVSizedDataStoreGetSizeProc", reinterpret_cast<MIVProcPtr>(&MIVSizedDataStoreGetSizeProc)},
    {"", "", nullptr}};

// The program's MIVDataStoreInterface and MIVSizedDataStoreInterface, named at start-up.
MIV_T_NMT::TMIVAutoRegister gDataStoreRegistration(kDataStoreProcs, 1);
MIV_T_NMT::TMIVAutoRegister gSizedDataStoreRegistration(kSizedDataStoreProcs, 1);

// Method caches of the stores the program reads (each its own lazy object), by method table.
struct MIVDataStoreTraits {  // GetBlock
  // The number of methods in the table and the generated loader that fetches them, as the cache's
  // parameters.
  static constexpr int32_t kMethodCount = kMIVDataStoreMethodsCount;
  static constexpr MIV_T_NMT::MIVMethodFetch kFetch = &LoadMIVDataStoreMethods;
};
struct MIVSizedDataStoreTraits {  // GetSize
  static constexpr int32_t kMethodCount = kMIVSizedDataStoreMethodsCount;
  static constexpr MIV_T_NMT::MIVMethodFetch kFetch = &LoadMIVSizedDataStoreMethods;
};
struct MIVDataBlockStreamTraits {  // GetNextBlock, Rewind
  static constexpr int32_t kMethodCount = kMIVDataBlockStreamMethodsCount;
  static constexpr MIV_T_NMT::MIVMethodFetch kFetch = &LoadMIVDataBlockStreamMethods;
};
MIV_T_NMT::TDelVTabList gDataStoreMethods{MIVDataStoreTraits{}};
MIV_T_NMT::TDelVTabList gSizedDataStoreMethods{MIVSizedDataStoreTraits{}};
MIV_T_NMT::TDelVTabList gDataBlockStreamMethods{MIVDataBlockStreamTraits{}};

// The program store behind container: the record's instance when the container was made under
// registration's name, else whatever the broker attached under that name.
template <typename Store>
Store* FindStore(MIVContainerHandle container, const MIV_T_NMT::TMIVAutoRegister& registration) {
  const MIVString& name = registration.Name();
  const MIVPrimaryInstanceRecord* record = MIVPrimaryRecord(container);
  void* instance = nullptr;
  // The names are compared by address, not by characters; a mismatch only leads to the lookup by
  // name. A sized store's container is made under the data-store name, so GetBlock can use the
  // record while GetSize takes the other branch.
  if (record && name.Text() && record->typeName == name.Text())
    instance = record->instance;
  else
    instance = MIV_T_NMT::MIVGetInstance(container, name);
  if (instance == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  // The void* was made from a CMIVVirtualClientBase*, so it goes back to that type first. The
  // dynamic_cast then rejects an attached object of another kind.
  auto* base = static_cast<MIV_T_NMT::CMIVVirtualClientBase*>(instance);
  auto* store = dynamic_cast<Store*>(base);
  if (store == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  return store;
}

MIVContainerHandle NewStoreContainer(MIV_T_NMT::CMIVVirtualClientBase* store,
                                     const MIV_T_NMT::TMIVAutoRegister& registration,
                                     uint32_t flags) {
  auto newFull = MIVProcAs<MIVNewFullContainerProc>(
      MIVLoadedProc(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::NewFullContainer));
  // Every failure in this function deletes the store, so a caller must not use or delete it after
  // a throw.
  if (newFull == nullptr || registration.Name().Empty()) {
    delete store;
    MIV_T_NMT::ThrowMissingInterface();
  }
  MIVContainerHandle container = nullptr;
  MIVErrorHandle error = newFull(&container, store, registration.Name().Atom(),
                                 &MIVDeleteClientObject, registration.Name().Atom(), flags,
                                 nullptr, nullptr);
  if (error != nullptr) {
    delete store;  // the broker took nothing over
    ThrowMIVErrorHandle(error);
  }
  return container;
}

}  // namespace

// Empty, but a call to it makes the linker bring in this object file from a static library, and
// with it the registrations above.
void MIVLinkDataStores() {}

MIV_T_NMT::TMIVAutoRegister& MIV_T_NMT::MIVDataStoreRegistration() {
  return gDataStoreRegistration;
}
MIV_T_NMT::TMIVAutoRegister& MIV_T_NMT::MIVSizedDataStoreRegistration() {
  return gSizedDataStoreRegistration;
}

void MIVOwnerBlockRef(uintptr_t owner, int32_t add) {
  auto* block = reinterpret_cast<MIVOwnerBlock*>(owner);
  if (block == nullptr) return;
  if (add) {
    ++block->refs;
    return;
  }
  // With refs at 2 the count drops to 1 and the block stays; at 1 it drops to 0 and the block
  // goes.
  if (--block->refs > 0) return;
  // Runs before the block is freed, because context and data are read from it. A null function
  // leaves the data alone.
  if (block->freeFunction) block->freeFunction(block->context, block->data);
  MIVFreeBlock(block);
}

MIVDataBlockRecord MIVMakeOwnedBlock(const void* data, uint32_t length, void* context,
                                     void (*freeFunction)(void* context, const void* data)) {
  // If the allocation throws, freeFunction has not run and the data is still the caller's.
  // Otherwise the count of 1 belongs to whoever holds the returned record.
  auto* block = static_cast<MIVOwnerBlock*>(MIVAllocOrThrow(sizeof(MIVOwnerBlock)));
  *block = MIVOwnerBlock{data, context, freeFunction, 1};
  return MIVDataBlockRecord{reinterpret_cast<uintptr_t>(block), &MIVOwnerBlockRef, data, length};
}

namespace MIV_T_NMT {

MIVContainerHandle MIVDataStoreImpl::NewContainer(MIVDataStoreImpl* store, uint32_t flags) {
  return NewStoreContainer(store, gDataStoreRegistration, flags);
}

MIVContainerHandle MIVSizedDataStoreImpl::NewContainer(MIVSizedDataStoreImpl* store,
                                                       uint32_t flags) {
  // Made under the data-store name, so that GetBlock finds it; the sized interface is pushed
  // on the container and the store attached under its name, so that GetSize finds it too.
  MIVContainerBaseGeneric holder(NewStoreContainer(store, gDataStoreRegistration, flags), true);
  // The container owns the store by now: a throw below makes holder release its reference, so
  // nothing here deletes the store.
  auto registerInterface = MIVProcAs<MIVRegisterInterfaceProc>(
      MIVLoadedProc(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::RegisterInterface));
  auto registerInstance = MIVProcAs<MIVRegisterInstanceProc>(
      MIVLoadedProc(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::RegisterInstance));
  const char* sizedName = gSizedDataStoreRegistration.Name().Text();
  if (!registerInterface || !registerInstance || sizedName == nullptr) ThrowMissingInterface();
  if (MIVErrorHandle error = registerInterface(holder.Container(), sizedName))
    ThrowMIVErrorHandle(error);
  // Attached as CMIVVirtualClientBase*, the type FindStore casts back from.
  if (MIVErrorHandle error = registerInstance(holder.Container(), sizedName,
                                              static_cast<CMIVVirtualClientBase*>(store), nullptr))
    ThrowMIVErrorHandle(error);
  // Hands the reference to the caller; otherwise holder would release it on return.
  return holder.Detach();
}

MIVDataStoreClient MIVLookupDataStore(MIVContainerHandle container, bool sized) {
  MIVDataStoreClient client;
  client.container = container;
  client.blockMethods = MIVRequireMethods(gDataStoreMethods, container);
  // Without sized, sizeMethods stays unset, which MIVSizedSubRangeDataStore tests before it asks
  // for the size.
  if (sized) client.sizeMethods = MIVRequireMethods(gSizedDataStoreMethods, container);
  return client;
}

MIVErrorHandle MIVDataStoreClient::GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                            const void** data, uint32_t* length,
                                            const uint64_t* offset) const {
  auto get = MIVProcAs<MIVDataStoreGetBlockMethod>(
      blockMethods.Method(container, MIVDataStoreMethodsSel::GetBlock));
  return get(owner, ref, data, length, container, offset);
}

MIVErrorHandle MIVDataStoreClient::GetSize(uint64_t* size) const {
  auto get = MIVProcAs<MIVSizedDataStoreGetSizeMethod>(
      sizeMethods.Method(container, MIVSizedDataStoreMethodsSel::GetSize));
  return get(container, size);
}

MIVDataBlockStore::MIVDataBlockStore(const MIVDataBlockRecord& block) : block_(block) {
  // The store takes a reference of its own; the caller still has to drop the one it holds. Both
  // fields are tested because a record may have no owner or, like kMIVPastTheEnd, no reference
  // function.
  if (block_.owner && block_.ref) block_.ref(block_.owner, 1);
}

MIVDataBlockStore::~MIVDataBlockStore() {
  if (block_.owner && block_.ref) block_.ref(block_.owner, 0);
}

void MIVDataBlockStore::GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data,
                                 uint32_t* length, const uint64_t* offset) {
  // With a length of 100, offset 30 gives data + 30 and 70 bytes, and offset 100 is past the end.
  // The test also keeps the offset below a 32-bit length, so the cast further down loses nothing.
  if (*offset >= block_.length) {
    PastTheEnd(owner, ref, data, length);
    return;
  }
  *owner = block_.owner;
  *ref = block_.ref;
  *data = static_cast<const unsigned char*>(block_.data) + *offset;
  *length = block_.length - static_cast<uint32_t>(*offset);
  // This reference is the receiver's, so the block can outlive the store.
  if (block_.owner && block_.ref) block_.ref(block_.owner, 1);
}

namespace {

// Serves the window from start up to, but not including, end; offset counts from start. The inner
// store writes straight into the caller's outputs, so its block reference passes to the receiver
// without another count.
void SubRangeBlock(const MIVDataStoreClient& store, uint64_t start, uint64_t end,
                   uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data,
                   uint32_t* length, const uint64_t* offset) {
  // An offset that would carry past 2^64 lies beyond every window.
  uint64_t pos = start + *offset;
  // For a window from 100 to 150, offset 20 reads at 120 and offset 50 gives 150, past the end.
  if (pos < start || pos >= end) {
    PastTheEnd(owner, ref, data, length);
    return;
  }
  if (MIVErrorHandle error = store.GetBlock(owner, ref, data, length, &pos))
    ThrowMIVErrorHandle(error);
  // The inner store may end before the window does; its answer is passed on as it is.
  if (*owner == MIV_PAST_THE_END_OWNER) return;
  // In that window, a block of 64 bytes at 120 would reach 184 and is cut to 30. The cut length is
  // below the old 32-bit one, so the cast is exact. Only the length changes, as the owner still
  // covers the whole block.
  if (pos + *length > end) *length = static_cast<uint32_t>(end - pos);
}

}  // namespace

MIVSubRangeDataStore::MIVSubRangeDataStore(const MIVDataStoreClient& store, uint64_t start,
                                           uint64_t end)
    : store_(store), start_(start), end_(end) {
  // MIVLookupDataStore takes no reference, so the store takes one to keep the inner container
  // alive until its destructor. If start is not below end, every offset is past the end.
  if (miv_core::ContainerAddRef(store_.container) == 0) ThrowInvalidContainer();
}

MIVSubRangeDataStore::~MIVSubRangeDataStore() { miv_core::ContainerRelease(store_.container); }

void MIVSubRangeDataStore::GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                    const void** data, uint32_t* length, const uint64_t* offset) {
  SubRangeBlock(store_, start_, end_, owner, ref, data, length, offset);
}

MIVSizedSubRangeDataStore::MIVSizedSubRangeDataStore(const MIVDataStoreClient& store,
                                                     uint64_t start, uint64_t end)
    : store_(store), start_(start), end_(end) {
  if (!store_.sizeMethods) ThrowInvalidContainer();
  uint64_t size = 0;
  if (MIVErrorHandle error = store_.GetSize(&size)) ThrowMIVErrorHandle(error);
  // Clamps end to the inner size, but never below start, so that GetSize cannot wrap. Start 100,
  // end 500 and size 300 give end 300 and 200 bytes; start 400 with size 300 gives end 400 and 0
  // bytes.
  end_ = std::max(std::min(end_, size), start_);
  // Taken last: a throw from the steps above skips the destructor, and an earlier reference would
  // then never be released.
  if (miv_core::ContainerAddRef(store_.container) == 0) ThrowInvalidContainer();
}

MIVSizedSubRangeDataStore::~MIVSizedSubRangeDataStore() {
  miv_core::ContainerRelease(store_.container);
}

void MIVSizedSubRangeDataStore::GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                         const void** data, uint32_t* length,
                                         const uint64_t* offset) {
  SubRangeBlock(store_, start_, end_, owner, ref, data, length, offset);
}

}  // namespace MIV_T_NMT

MIVErrorHandle MIVDataStoreGetBlockProcV2(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                          const void** data, uint32_t* length,
                                          MIVContainerHandle container, const uint64_t* offset) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    // Checked before the store is looked up, since GetBlock reads and writes through these
    // pointers without testing them.
    if (!owner || !ref || !data || !length || !offset)
      MIV_T_NMT::ThrowMIVError("bad GetBlock arguments", "KST", 0, 0, 0);
    // Finds sized stores as well, because MIVSizedDataStoreImpl derives from MIVDataStoreImpl.
    auto* store = FindStore<MIV_T_NMT::MIVDataStoreImpl>(container, gDataStoreRegistration);
    store->GetBlock(owner, ref, data, length, offset);
  });
}

MIVErrorHandle MIVSizedDataStoreGetSizeProc(MIVContainerHandle container, uint64_t* size) {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (size == nullptr) MIV_T_NMT::ThrowMIVError("bad GetSize arguments", "KST", 0, 0, 0);
    // A container with no sized store attached under the sized name ends in an error here, and
    // size is then left unwritten.
    auto* store =
        FindStore<MIV_T_NMT::MIVSizedDataStoreImpl>(container, gSizedDataStoreRegistration);
    *size = store->GetSize();
  });
}
