// The broker's cache interface: reference-counted cache IDs; the cache itself is not kept.
#include <unordered_map>

#include "platform/broker/cache_procs.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/cache.h"

namespace miv_broker {
namespace {

// The count starts at 1 for whoever created the ID. The noPurge mark only ever goes from false to
// true.
struct CacheID {
  int32_t refs = 1;
  bool noPurge = false;
};

// Built on first use and never deleted, so calls made during program exit still find a valid map.
// Only the keys matter: the mapped value is always true and is not read.
std::unordered_map<CacheID*, bool>& LiveIDs() {
  static auto* live = new std::unordered_map<CacheID*, bool>();
  return *live;
}

// Gives null for a null ID and for one no longer in the live map. The other functions here go
// through it before they touch an ID, which is what makes stale IDs harmless to them.
CacheID* From(MIVCacheID id) {
  auto* c = reinterpret_cast<CacheID*>(id);
  return id && LiveIDs().count(c) ? c : nullptr;
}

MIVCacheID NewCacheID() {
  // The armed failure is tested first, so when it applies, AllocationFails is not called and does
  // not count a failure. Either way null is returned before an ID exists.
  if (ArmedFailure("MIVCacheNewCacheIDProc") || AllocationFails()) return nullptr;
  auto* c = new CacheID();
  LiveIDs()[c] = true;
  return reinterpret_cast<MIVCacheID>(c);
}

// Returns 1 when a reference was added and 0 when the ID is null or not live, in which case no
// count changes.
int32_t AddRef(MIVCacheID id) {
  CacheID* c = From(id);
  if (c == nullptr) return 0;
  ++c->refs;
  return 1;
}

void Release(MIVCacheID id) {
  CacheID* c = From(id);
  // A new ID that was given one AddRef has refs 2: the first Release leaves 1 and returns here,
  // the second reaches 0 and goes on to delete it.
  if (c == nullptr || --c->refs > 0) return;
  // The ID leaves the live map before it is freed, so From no longer accepts it.
  LiveIDs().erase(c);
  delete c;
}

void MarkNoPurge(MIVCacheID id) {
  if (CacheID* c = From(id)) c->noPurge = true;
}

MIVErrorHandle NotAvailable() { return MakeError("not available in this broker", "MIV", 9); }

}  // namespace

int32_t LiveCacheIDs() { return static_cast<int32_t>(LiveIDs().size()); }

// A live ID has at least 1 reference, since Release deletes it at 0, so -1 can only mean null or
// not live.
int32_t CacheIDRefs(MIVCacheID id) {
  CacheID* c = From(id);
  return c ? c->refs : -1;
}

// False covers both an unmarked ID and one that is not live; CacheIDRefs tells the two apart.
bool CacheIDNoPurge(MIVCacheID id) {
  CacheID* c = From(id);
  return c && c->noPurge;
}

void RegisterCacheInterface() {
  const char* i = "MIVCacheInterface";
  Register(i, "NewCacheID", "MIVCacheNewCacheIDProc", P(&NewCacheID));
  Register(i, "AddRef", "MIVCacheAddRefProc", P(&AddRef));
  Register(i, "Release", "MIVCacheReleaseProc", P(&Release));
  Register(i, "MarkNoPurge", "MIVCacheMarkNoPurgeProcV2", P(&MarkNoPurge));
  // Pairs of selector and proc name that all get the same answer, NotAvailable. AddClientPurge and
  // RemoveClientPurge share one proc name but stay separate entries, because procs are keyed by
  // both texts.
  const char* others[][2] = {{"Attach", "MIVCacheAttachProcV2"},
                             {"Add", "MIVCacheAddProc"},
                             {"UpdateCost", "MIVCacheUpdateCostProc"},
                             {"ReturnCost", "MIVCacheReturnCostProc"},
                             {"MarkPurge", "MIVCacheMarkPurgeProc"},
                             {"GetCacheTime", "MIVCacheGetCacheTimeProc"},
                             {"CurrentCacheSize", "MIVCurrentCacheSizeProc"},
                             {"NewCachePurge", "MIVCacheNewCachePurgeProc"},
                             {"PurgeNextBlock", "MIVCachePurgeNextBlockProc"},
                             {"DeleteCachePurge", "MIVCacheDeleteCachePurgeProc"},
                             {"PurgeAllStaticCaches", "MIVCachePurgeAllStaticCachesProc"},
                             {"AddClientPurge", "MIVCacheAddRemoveClientPurgeProcV2"},
                             {"RemoveClientPurge", "MIVCacheAddRemoveClientPurgeProcV2"},
                             {"NewCacheSet", "MIVCacheNewCacheSetProc"},
                             {"AddRefCacheSet", "MIVCacheAddRefCacheSetProc"},
                             {"DeleteCacheSet", "MIVCacheDeleteCacheSetProc"},
                             {"SearchForID", "MIVCacheSearchForIDProc"},
                             {"RemoveID", "MIVCacheRemoveIDProc"},
                             {"RemoveIDs", "MIVCacheRemoveIDsProc"}};
  for (const auto& p : others) Register(i, p[0], p[1], P(&NotAvailable));
}

}  // namespace miv_broker

extern "C" int32_t MIVBrokerTestLiveCacheIDs(void) { return miv_broker::LiveCacheIDs(); }
extern "C" int32_t MIVBrokerTestCacheIDRefs(MIVCacheID id) { return miv_broker::CacheIDRefs(id); }
extern "C" int32_t MIVBrokerTestCacheIDNoPurge(MIVCacheID id) {
  return miv_broker::CacheIDNoPurge(id) ? 1 : 0;
}
