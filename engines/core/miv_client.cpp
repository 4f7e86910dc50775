/*
 * Opens and closes the one broker connection, whose state sits in gState. MIVStartup runs Connect,
 * which stores the get-proc, fetches the bootstrap procs, loads the core interfaces in turn and
 * then initialises the lazy objects. A false result or an exception there leads to Disconnect,
 * which MIVShutdown also uses. The connection number and unregister count read here let proc
 * tables tell whether they are still current.
 */
#include "engines/core/miv_client.h"

#include "engines/core/client_state.h"
#include "engines/core/lazy_terminate.h"
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/purge_list.h"
#include "engines/generated/core_tables.h"
#include "engines/linked_lazy_objects.h"

namespace miv_client {
namespace {

// Constant initialisation puts this in place before dynamic initialisers run, so the marker
// written by gStaticInitMarker is not overwritten later.
constinit ClientState gState{};

// Start-up refuses to run before the static initialisers of the client have run.
struct StaticInitMarker {
  StaticInitMarker() { gState.staticInitMarker = 13; }
} gStaticInitMarker;

template <typename F>
F Bootstrap(const char* name) {
  return MIVProcAs<F>(MIVGetProc("MIV", name, name));
}

void ClearConnection() noexcept {
  // Clearing getProc is what makes MIVIsConnected false. The connection number is kept, so the
  // next Connect moves on to another one and tables filled earlier do not count as loaded.
  gState.getProc = nullptr;
  gState.registerProcAddress = nullptr;
  gState.reportError = nullptr;
  gState.unregisterInterface = nullptr;
  gState.getUnregisterCountAddr = nullptr;
  gState.isMultiThreaded = nullptr;
  gState.unregisterCounter = nullptr;
}

// Ends a connection, complete or half made: everything the client holds from the broker is
// given back before the get-proc is forgotten, so nothing calls into a broker that is gone.
void Disconnect() noexcept {
  // Removing the purge callback can throw, for instance when the cache interface cannot be loaded;
  // the steps below must still run.
  try {
    MIVRemoveClientPurgeIfAny();
  } catch (...) {
  }
  MIVPurgeAll();
  TerminateLazyObjects();
  MIV_T_NMT::SharedCoreError(0) = MIV_T_NMT::CMIVError();
  MIV_T_NMT::SharedCoreError(1) = MIV_T_NMT::CMIVError();
  ClearConnection();
}

bool Connect(MIVGetProcPtr getProc) {
  gState.getProc = getProc;
  ++gState.connection;
  // After 4294967295 the unsigned counter wraps to 0 and is moved on to 1.
  if (gState.connection == 0) ++gState.connection;  // 0 marks tables never loaded

  gState.registerProcAddress = Bootstrap<MIVRegisterProcAddressProc>("MIVRegisterProcAddress");
  gState.reportError = Bootstrap<MIVReportErrorProc>("MIVReportError");
  gState.unregisterInterface = Bootstrap<MIVUnregisterInterfaceProc>("MIVUnregisterInterface");
  gState.getUnregisterCountAddr =
      Bootstrap<MIVGetUnregisterCountAddrProc>("MIVGetUnregisterCountAddr");
  gState.isMultiThreaded = Bootstrap<MIVIsMultiThreadedProc>("MIVIsMultiThreaded");
  if (!gState.registerProcAddress || !gState.reportError || !gState.unregisterInterface ||
      !gState.getUnregisterCountAddr || !gState.isMultiThreaded)
    return false;

  gState.unregisterCounter = gState.getUnregisterCountAddr();
  if (gState.unregisterCounter == nullptr) return false;
  gState.started = false;

  if (gState.staticInitMarker != 13) return false;
  if (!GetMIVContainerInterface()) return false;  // "Missing Interface"
  auto offset = MIVProcAs<MIVGetOffsetToPrimaryInstanceProc>(
      gMIVContainerInterfaceTable.procs[MIVContainerInterfaceSel::GetOffsetToPrimaryInstance]);
  gState.offsetToPrimaryInstance = offset();

  if (!GetMIVErrorInterface()) return false;
  auto core = MIVProcAs<MIVGetCoreErrorProc>(
      gMIVErrorInterfaceTable.procs[MIVErrorInterfaceSel::GetCoreError]);
  // The temporary adopts the returned handle, the assignment adds a reference and the temporary
  // then drops its own, which leaves one with the shared error.
  MIV_T_NMT::SharedCoreError(0) = MIV_T_NMT::CMIVError(core(0));
  MIV_T_NMT::SharedCoreError(1) = MIV_T_NMT::CMIVError(core(1));
  if (MIV_T_NMT::SharedCoreError(0).Handle() == nullptr) return false;

  if (!GetMIVStringInterface()) return false;
  if (!GetMIVMemoryInterface()) return false;  // "Missing Interface"
  // From here a missing proc makes MIVGetProc throw instead of returning null; MIVStartup catches
  // that.
  gState.started = true;

  MIVLinkLazyObjects();
  // On failure Disconnect calls Terminate on the whole list again, so Terminate has to cope with
  // objects already terminated or never initialised.
  if (!RunAutoRegistrations()) return false;
  MIVAddClientPurgeIfAny();
  return true;
}

}  // namespace

ClientState& State() { return gState; }

}  // namespace miv_client

// Already true while Connect is running, which the table loaders need in order to fetch anything.
bool MIVIsConnected() { return miv_client::gState.getProc != nullptr; }

int32_t MIVUnregisterCount() {
  const int32_t* counter = miv_client::gState.unregisterCounter;
  return MIVIsConnected() && counter ? *counter : 0;
}

uint32_t MIVConnectionNumber() { return miv_client::gState.connection; }

const MIVPrimaryInstanceRecord* MIVPrimaryRecord(MIVContainerHandle container) {
  if (container == nullptr || !MIVIsConnected()) return nullptr;
  // The offset counts bytes: a handle at 0x1000 and an offset of 16 give 0x1010.
  return reinterpret_cast<const MIVPrimaryInstanceRecord*>(
      reinterpret_cast<const char*>(container) + miv_client::gState.offsetToPrimaryInstance);
}

int MIVStartup(MIVGetProcPtr getProc) noexcept {
  using miv_client::gState;
  if (gState.getProc != nullptr) return 1;
  if (getProc == nullptr) return 0;
  bool connected = false;
  try {
    connected = miv_client::Connect(getProc);
  } catch (...) {
    connected = false;  // "Missing Interface" and broker errors end start-up like a 0 result
  }
  if (connected) return 1;
  miv_client::Disconnect();
  return 0;
}

void MIVShutdown() noexcept {
  if (!MIVIsConnected()) return;
  miv_client::Disconnect();
}
