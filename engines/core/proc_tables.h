// Broker proc tables: name pairs, the lookup of one proc, table loading with stamps, and the
// fetch of per-object methods.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/broker/miv_types.h"

// {selector, versioned proc name}; every pair array ends with {"", ""}.
struct MIVProcNamePair {
  const char* selector;
  const char* procName;
};

// One interface's table. It counts as loaded when it was filled during the current broker
// connection and its stamp equals the broker's unregister counter; a connection number of its
// own keeps a table of an earlier connection from counting as loaded when the counters match.
struct MIVProcTable {
  MIVProcPtr* procs;
  int32_t count;
  int32_t stamp;
  uint32_t connection;  // 0: never loaded
  const char* interfaceName;
  const MIVProcNamePair* pairs;
  // The interface's table filler (Load and the interface's name): MIVLoadProcTable with its
  // pairs into procs, 1 when every proc was found. The cached loader refills through it.
  int (*load)();
};

// What a cached loader hands out and what client wrappers keep: one interface's table, read
// slot by slot. Each read checks the table against the broker's unregister counter, reloading it
// when stale, so a wrapper that outlives a reload that failed gets the broker's error (a missing
// proc after start-up) or "Missing Interface" (not connected) instead of a cleared or stale proc.
// A null ref (the interface could not be loaded when it was fetched) throws "Missing Interface".
class MIVTableRef {
 public:
  constexpr MIVTableRef() noexcept = default;
  constexpr MIVTableRef(std::nullptr_t) noexcept {}  // implicit, so that "no table" reads as null
  constexpr explicit MIVTableRef(MIVProcTable* table) noexcept : table_(table) {}
  MIVProcPtr operator[](int32_t slot) const;
  explicit operator bool() const noexcept { return table_ != nullptr; }
  friend bool operator==(const MIVTableRef& ref, std::nullptr_t) noexcept {
    return ref.table_ == nullptr;
  }
  friend bool operator==(const MIVTableRef&, const MIVTableRef&) noexcept = default;

 private:
  MIVProcTable* table_ = nullptr;
};

// A list of the generated tables, used to check the transcription.
struct MIVTableInfo {
  const char* name;
  bool methods;  // a per-object method list rather than an interface
  const MIVProcNamePair* pairs;
  int32_t count;
};

// The broker's proc or 0. Not connected: 0. Connected and missing: 0 while start-up loads the
// core tables, afterwards CMIVError with an empty message and component "MIV".
MIVProcPtr MIVGetProc(const char* interfaceName, const char* selector, const char* procName);

// Fills table from the last pair to the first; 1 when every proc was found, 0 at the first
// missing one (entries above it are new, it is 0, the ones below keep their values).
int MIVLoadProcTable(const MIVProcNamePair* pairs, int32_t count, const char* interfaceName,
                     MIVProcPtr* table);

// The cached loader: the table when current, else reloaded; none when it cannot be loaded (its
// first proc is then cleared and it is tried again on the next call).
const MIVProcPtr* MIVCachedLoad(MIVProcTable& table);
// The cached loader as the generated Get functions answer: a ref to the table, or a null ref.
MIVTableRef MIVCachedRef(MIVProcTable& table);
bool MIVTableIsCurrent(const MIVProcTable& table);
// Loaded during the current connection (the stamp is not compared).
bool MIVIsConnectedTable(const MIVProcTable& table);
// Runs the cached loader when the table is not current; its result is not looked at (but a
// proc missing after start-up still throws).
void MIVRefreshIfStale(MIVProcTable& table);
// The table's procs for a call: reloaded when stale; "Missing Interface" when it cannot be
// loaded, so that no call goes through a table of another connection.
const MIVProcPtr* MIVRequireTable(MIVProcTable& table);

// Procs of a table that was loaded during the current connection, without reloading; 0 when
// not connected or not loaded. Used for releases, which must not throw.
MIVProcPtr MIVLoadedProc(const MIVProcTable& table, int32_t index);

// Per-object methods of container (Container GetMethod per pair). Stops with false at the
// first missing method when stopAtFirstMissing; true after the last pair (also for count 0).
bool MIVGetMethods(const MIVProcNamePair* pairs, int32_t count, MIVContainerHandle container,
                   bool stopAtFirstMissing, MIVProcPtr* methods);

template <typename F>
F MIVProcAs(MIVProcPtr proc) {
  return reinterpret_cast<F>(proc);
}
