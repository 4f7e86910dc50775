// Per-class method caches: the broker hands out methods per object class; the client fetches
// them once per class and per change of the unregister counter.
#pragma once

#include <cstdint>

#include "engines/core/lazy_terminate.h"
#include "engines/core/miv_string.h"
#include "platform/broker/miv_types.h"

namespace MIV_T_NMT {

using MIVMethodFetch = bool (*)(MIVContainerHandle container, bool stopAtFirstMissing,
                                MIVProcPtr* methods);

struct MIVVTabListGeneric;

// One cached table, allocated in one piece of broker memory together with its method slots.
struct MIVVTabGeneric {
  MIVVTabGeneric* next;
  MIVVTabGeneric* previous;
  MIVVTabListGeneric* parent;
  MIVString signature;  // the text pointer is what lookups compare
  int32_t stamp;
  uint32_t connection;
  bool valid;
  MIVProcPtr* Methods() noexcept { return reinterpret_cast<MIVProcPtr*>(this + 1); }
  // Releases the signature, unlinks the entry and frees it.
  static void Delete(MIVVTabGeneric* entry) noexcept;
};

struct MIVVTabListGeneric {
  MIVVTabGeneric* first;
  int32_t count;
  int32_t methodsPerTable;

  // The methods of container's class, or none when they cannot all be fetched.
  // Throws "couldn't get signature" for container 0 or a container without signature.
  MIVProcPtr* Lookup(MIVContainerHandle container, MIVMethodFetch fetch);
  void DeleteAll() noexcept;
  void Forget() noexcept { first = nullptr, count = 0; }
};

void MIVVTabFill(MIVVTabGeneric* entry, MIVContainerHandle container, MIVMethodFetch fetch);

// The terminator of one class's list: frees its cached tables at shut-down.
class MIVVTabListTerminator : public LazyTerminate {
 public:
  explicit MIVVTabListTerminator(MIVVTabListGeneric* list) noexcept : list_(list) {}
  void Terminate() override { list_->DeleteAll(); }
  void Reset() override { list_->Forget(); }

 private:
  MIVVTabListGeneric* list_;
};

// A list that is itself the lazy object, with the fetch function of its method table type.
class TDelVTabList : public LazyTerminate {
 public:
  TDelVTabList(int32_t methodsPerTable, MIVMethodFetch fetch) noexcept
      : list_{nullptr, 0, methodsPerTable}, fetch_(fetch) {}
  MIVProcPtr* Lookup(MIVContainerHandle container) { return list_.Lookup(container, fetch_); }
  void Terminate() override { list_.DeleteAll(); }
  void Reset() override { list_.Forget(); }
  MIVVTabListGeneric& List() noexcept { return list_; }
  MIVMethodFetch Fetch() const noexcept { return fetch_; }

 private:
  MIVVTabListGeneric list_;
  MIVMethodFetch fetch_;
};

// A container with one reference and the methods of its class from list ("invalid container"
// when the broker refuses the reference or the methods cannot be fetched).
class MIVVTabClient {
 public:
  MIVVTabClient(MIVContainerHandle container, TDelVTabList& list);
  MIVVTabClient(const MIVVTabClient&) = delete;
  MIVVTabClient& operator=(const MIVVTabClient&) = delete;
  ~MIVVTabClient();
  MIVContainerHandle Container() const noexcept { return container_; }
  MIVProcPtr Method(int32_t index) const noexcept { return methods_[index]; }

 private:
  MIVContainerHandle container_ = nullptr;
  MIVProcPtr* methods_ = nullptr;
};

}  // namespace MIV_T_NMT
