/*
 * Keeps a broker cache ID alive by reference counting: each CMIVCacheID that holds an ID takes a
 * reference when made or copied and gives it back when assigned over or destroyed. Creating and
 * marking go through CacheTable(), which throws when there is no table. Copying and destroying are
 * noexcept, so they use Loaded() instead and do nothing when it has no proc to give.
 */
#include "engines/core/cache_id.h"

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/generated/core_tables.h"

namespace MIV_T_NMT {
namespace {

MIVTableRef CacheTable() {
  MIVTableRef table = GetMIVCacheInterface();
  if (table == nullptr) ThrowMissingInterface();
  return table;
}

// The proc of the current connection, or 0 once that broker is gone.
template <typename F>
F Loaded(int32_t index) {
  return MIVProcAs<F>(MIVLoadedProc(gMIVCacheInterfaceTable, index));
}

void AddRefID(MIVCacheID id) noexcept {
  if (id == nullptr) return;
  if (auto add = Loaded<MIVCacheAddRefProc>(MIVCacheInterfaceSel::AddRef)) add(id);
}

void ReleaseID(MIVCacheID id) noexcept {
  if (id == nullptr) return;
  if (auto release = Loaded<MIVCacheReleaseProc>(MIVCacheInterfaceSel::Release)) release(id);
}

}  // namespace

CMIVCacheID::CMIVCacheID() {
  MIVTableRef table = CacheTable();
  id_ = MIVProcAs<MIVCacheNewCacheIDProc>(table[MIVCacheInterfaceSel::NewCacheID])();
  // A null ID is refused here, so a default-constructed object starts out holding a real one.
  if (id_ == nullptr) ThrowMIVError("couldn't create cacheID", "", 0, 0, 0);
}

CMIVCacheID::CMIVCacheID(const CMIVCacheID& other) noexcept : id_(other.id_) { AddRefID(id_); }

CMIVCacheID& CMIVCacheID::operator=(const CMIVCacheID& other) noexcept {
  AddRefID(other.id_);  // first, so that assigning an ID to itself keeps it alive
  ReleaseID(id_);
  id_ = other.id_;
  return *this;
}

CMIVCacheID::~CMIVCacheID() { ReleaseID(id_); }

void CMIVCacheID::MarkNoPurge() const {
  if (id_ == nullptr) return;
  MIVTableRef table = CacheTable();
  MIVProcAs<MIVCacheMarkNoPurgeProc>(table[MIVCacheInterfaceSel::MarkNoPurge])(id_);
}

}  // namespace MIV_T_NMT
