// Data stores: broker objects that hand out blocks of data at 64-bit offsets. The program's
// stores are registered with the broker at start-up (see registration.h).
#pragma once

#include <cstdint>

#include "engines/core/container.h"
#include "engines/core/miv_memory.h"
#include "engines/core/vtab_cache.h"
#include "platform/broker/miv_core_procs.h"

// The unit every data store hands out. A receiver of a block owns one reference to its owner.
struct MIVDataBlockRecord {
  uintptr_t owner;
  MIVBlockOwnerRefProc ref;
  const void* data;
  uint32_t length;
};

inline constexpr MIVDataBlockRecord kMIVPastTheEnd{MIV_PAST_THE_END_OWNER, nullptr, nullptr, 0};

// A ready-made owner in broker memory: the free function runs with (context, data) when the
// last reference goes.
struct MIVOwnerBlock {
  const void* data;
  void* context;
  void (*freeFunction)(void* context, const void* data);
  int32_t refs;
};
void MIVOwnerBlockRef(uintptr_t owner, int32_t add);
// {owner block with count 1, its reference function, data, length}.
MIVDataBlockRecord MIVMakeOwnedBlock(const void* data, uint32_t length, void* context,
                                     void (*freeFunction)(void* context, const void* data));

namespace MIV_T_NMT {

class MIVDataStoreImpl : public CMIVVirtualClientBase {
 public:
  virtual void Unused() {}
  // The block at offset; the past-the-end answer at or beyond the end.
  virtual void GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data,
                        uint32_t* length, const uint64_t* offset) = 0;
  // A broker container over store (which it then owns and deletes), under the data-store
  // registration's name; one reference for the caller.
  static MIVContainerHandle NewContainer(MIVDataStoreImpl* store, uint32_t flags);
};

class MIVSizedDataStoreImpl : public MIVDataStoreImpl {
 public:
  virtual uint64_t GetSize() = 0;
  static MIVContainerHandle NewContainer(MIVSizedDataStoreImpl* store, uint32_t flags);
};

// Another store as seen by a store of the program: its container and methods, each read
// through the class's method cache (so a method the broker took away is its error, never a stale
// call).
struct MIVDataStoreClient {
  MIVContainerHandle container = nullptr;
  MIVVTabRef blockMethods;
  MIVVTabRef sizeMethods;  // sized stores only
  MIVErrorHandle GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data,
                          uint32_t* length, const uint64_t* offset) const;
  MIVErrorHandle GetSize(uint64_t* size) const;
};
// The client of a broker data-store container (methods from the per-class caches; "invalid
// container" when it has none). Takes no reference.
MIVDataStoreClient MIVLookupDataStore(MIVContainerHandle container, bool sized);

class MIVDataBlockStore : public MIVDataStoreImpl {
 public:
  explicit MIVDataBlockStore(const MIVDataBlockRecord& block);
  ~MIVDataBlockStore() override;
  void GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data, uint32_t* length,
                const uint64_t* offset) override;

 private:
  MIVDataBlockRecord block_;
};

class MIVSubRangeDataStore : public MIVDataStoreImpl {
 public:
  MIVSubRangeDataStore(const MIVDataStoreClient& store, uint64_t start, uint64_t end);
  ~MIVSubRangeDataStore() override;
  void GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data, uint32_t* length,
                const uint64_t* offset) override;

 private:
  MIVDataStoreClient store_;
  uint64_t start_;
  uint64_t end_;
};

class MIVSizedSubRangeDataStore : public MIVSizedDataStoreImpl {
 public:
  MIVSizedSubRangeDataStore(const MIVDataStoreClient& store, uint64_t start, uint64_t end);
  ~MIVSizedSubRangeDataStore() override;
  void GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data, uint32_t* length,
                const uint64_t* offset) override;
  uint64_t GetSize() override { return end_ - start_; }
  uint64_t Start() const noexcept { return start_; }
  uint64_t End() const noexcept { return end_; }

 private:
  MIVDataStoreClient store_;
  uint64_t start_;
  uint64_t end_;
};

}  // namespace MIV_T_NMT

// The registered procs (first barrier).
MIVErrorHandle MIVDataStoreGetBlockProcV2(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                          const void** data, uint32_t* length,
                                          MIVContainerHandle container, const uint64_t* offset);
MIVErrorHandle MIVSizedDataStoreGetSizeProc(MIVContainerHandle container, uint64_t* size);
