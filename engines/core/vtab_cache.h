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
// A class's list as its cached tables know it (their parent list).
using CMIVClientBasePMT = MIVVTabListGeneric;

// One cached table, allocated in one piece of broker memory together with its method slots.
struct MIVVTabGeneric {
  MIVVTabGeneric* next;
  MIVVTabGeneric* previous;
  CMIVClientBasePMT* parent;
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
  // The current entry of container's class (added when there is none), valid or not.
  MIVVTabGeneric* FindEntry(MIVContainerHandle container, MIVMethodFetch fetch);
  void DeleteAll() noexcept;
  void Forget() noexcept { first = nullptr, count = 0; }
};

void MIVVTabFill(MIVVTabGeneric* entry, MIVContainerHandle container, MIVMethodFetch fetch);

// What a client wrapper keeps of its class's cached methods, read method by method. Every read
// checks that the entry is current and refills it in place when the unregister counter has
// moved, so a wrapper that outlives a refill that failed (its own or another wrapper's) never
// calls a cleared or stale method: the read throws the broker's missing-proc error (empty
// message, component "MIV"). Once the connection the ref was made in has ended (the cached
// tables are freed then) a read throws "Missing Interface"; an empty ref throws "invalid
// container".
class MIVVTabRef {
 public:
  MIVVTabRef() noexcept = default;
  // The methods of container's class in list; empty when they cannot all be fetched.
  MIVVTabRef(MIVVTabListGeneric& list, MIVContainerHandle container, MIVMethodFetch fetch);
  // Method index, for a call on container (the wrapper's own, which a refill reads).
  MIVProcPtr Method(MIVContainerHandle container, int32_t index) const;
  explicit operator bool() const noexcept { return entry_ != nullptr; }

 private:
  MIVVTabGeneric* entry_ = nullptr;
  MIVMethodFetch fetch_ = nullptr;
  uint32_t connection_ = 0;
};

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
  // From the traits of the method table type: its kMethodCount and its kFetch.
  template <typename Traits>
  explicit TDelVTabList(Traits) noexcept : TDelVTabList(Traits::kMethodCount, Traits::kFetch) {}
  MIVProcPtr* Lookup(MIVContainerHandle container) { return list_.Lookup(container, fetch_); }
  void Terminate() override { list_.DeleteAll(); }
  void Reset() override { list_.Forget(); }
  MIVVTabListGeneric& List() noexcept { return list_; }
  MIVMethodFetch Fetch() const noexcept { return fetch_; }

 private:
  MIVVTabListGeneric list_;
  MIVMethodFetch fetch_;
};

// The methods of container's class for a wrapper to keep: "invalid container" for container 0
// and when they cannot all be fetched.
MIVVTabRef MIVRequireMethods(MIVVTabListGeneric& list, MIVContainerHandle container,
                             MIVMethodFetch fetch);
MIVVTabRef MIVRequireMethods(TDelVTabList& list, MIVContainerHandle container);

// A container with one reference and the methods of its class from list ("invalid container"
// when the broker refuses the reference or the methods cannot be fetched).
class MIVVTabClient {
 public:
  MIVVTabClient(MIVContainerHandle container, TDelVTabList& list);
  MIVVTabClient(const MIVVTabClient&) = delete;
  MIVVTabClient& operator=(const MIVVTabClient&) = delete;
  ~MIVVTabClient();
  MIVContainerHandle Container() const noexcept { return container_; }
  MIVProcPtr Method(int32_t index) const { return methods_.Method(container_, index); }

 private:
  MIVContainerHandle container_ = nullptr;
  MIVVTabRef methods_;
};

}  // namespace MIV_T_NMT
