/*
 * Looks up broker procs and keeps the cached tables of them current. A table is current when both
 * its connection number and its stamp match the present values; otherwise MIVCachedLoad refills
 * it, and MIVRequireTable and MIVTableRef turn a table that cannot be loaded into an exception.
 * MIVLoadedProc ignores the stamp and does not reload, for callers that must not throw.
 */
#include "engines/core/proc_tables.h"

#include "engines/core/client_state.h"
#include "engines/core/miv_error.h"
#include "engines/core/miv_string.h"
#include "engines/generated/core_tables.h"

MIVProcPtr MIVGetProc(const char* interfaceName, const char* selector, const char* procName) {
  auto& s = miv_client::State();
  if (s.getProc == nullptr) return nullptr;
  MIVProcPtr proc = s.getProc(interfaceName, selector, procName);
  if (proc != nullptr || !s.started) return proc;
  MIV_T_NMT::ThrowMissingProc();
}

int MIVLoadProcTable(const MIVProcNamePair* pairs, int32_t count, const char* interfaceName,
                     MIVProcPtr* table) {
  // With three pairs and the middle one missing during start-up, slot 2 is new, slot 1 is null and
  // slot 0 is untouched.
  for (int32_t i = count - 1; i >= 0; --i) {
    table[i] = MIVGetProc(interfaceName, pairs[i].selector, pairs[i].procName);
    if (table[i] == nullptr) return 0;
  }
  return 1;
}

bool MIVTableIsCurrent(const MIVProcTable& table) {
  return MIVIsConnected() && table.connection == MIVConnectionNumber() &&
         table.stamp == MIVUnregisterCount();
}

const MIVProcPtr* MIVCachedLoad(MIVProcTable& table) {
  if (!MIVIsConnected()) return nullptr;
  // Read before loading: if the counter moves during the load, the older stamp makes the next call
  // reload.
  int32_t n = MIVUnregisterCount();
  if (table.connection == MIVConnectionNumber() && table.stamp == n) return table.procs;
  int loaded = 0;
  try {
    loaded = table.load();
  } catch (...) {
    // Connection 0 matches no live connection, so a partly filled table cannot pass as current.
    table.connection = 0;
    table.procs[0] = nullptr;
    throw;
  }
  if (!loaded) {
    table.connection = 0;
    table.procs[0] = nullptr;
    return nullptr;
  }
  table.stamp = n;
  table.connection = MIVConnectionNumber();
  return table.procs;
}

MIVTableRef MIVCachedRef(MIVProcTable& table) {
  return MIVCachedLoad(table) ? MIVTableRef(&table) : MIVTableRef();
}

MIVProcPtr MIVTableRef::operator[](int32_t slot) const {
  if (table_ == nullptr) MIV_T_NMT::ThrowMissingInterface();
  // The table is checked again on each read, so a ref kept across an unregistration sees the
  // refilled slots.
  return MIVRequireTable(*table_)[slot];
}

bool MIVIsConnectedTable(const MIVProcTable& table) {
  return MIVIsConnected() && table.connection == MIVConnectionNumber();
}

void MIVRefreshIfStale(MIVProcTable& table) {
  if (!MIVTableIsCurrent(table)) MIVCachedLoad(table);
}

const MIVProcPtr* MIVRequireTable(MIVProcTable& table) {
  const MIVProcPtr* procs = MIVCachedLoad(table);
  if (procs == nullptr) MIV_T_NMT::ThrowMissingInterface();
  return procs;
}

MIVProcPtr MIVLoadedProc(const MIVProcTable& table, int32_t index) {
  if (!MIVIsConnected() || table.connection != MIVConnectionNumber()) return nullptr;
  return table.procs[index];
}

bool MIVGetMethods(const MIVProcNamePair* pairs, int32_t count, MIVContainerHandle container,
                   bool stopAtFirstMissing, MIVProcPtr* methods) {
  if (count <= 0) return true;
  auto getMethod = MIVProcAs<MIVGetMethodProc>(
      MIVLoadedProc(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::GetMethod));
  if (getMethod == nullptr) MIV_T_NMT::ThrowMissingInterface();
  for (int32_t i = 0; i < count; ++i) {
    MIVString procName(pairs[i].procName);
    MIVString selector(pairs[i].selector);
    MIVProcPtr method = nullptr;
    MIVErrorHandle error = getMethod(&method, container, selector.Atom(), procName.Atom(),
                                     stopAtFirstMissing ? 0 : 1);
    if (error != nullptr) ThrowMIVErrorHandle(error);
    // A missing method leaves null in its slot. Unless stopAtFirstMissing is set the loop goes on
    // and the result is still true, so the caller has to test a slot before calling through it.
    methods[i] = method;
    if (stopAtFirstMissing && method == nullptr) return false;
  }
  return true;
}
