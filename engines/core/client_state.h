// The broker client's connection state (one per loaded module).
#pragma once

#include <cstdint>

#include "platform/broker/miv_core_procs.h"

namespace miv_client {

struct ClientState {
  MIVGetProcPtr getProc;
  MIVRegisterProcAddressProc registerProcAddress;
  MIVReportErrorProc reportError;
  MIVUnregisterInterfaceProc unregisterInterface;
  MIVGetUnregisterCountAddrProc getUnregisterCountAddr;
  MIVIsMultiThreadedProc isMultiThreaded;
  const int32_t* unregisterCounter;
  int32_t offsetToPrimaryInstance;
  bool started;          // missing procs throw from here on
  uint32_t connection;   // counts connections; tables remember the one they were loaded in
  int32_t staticInitMarker;
};

ClientState& State();

}  // namespace miv_client

// True from the moment MIVStartup accepts a get-proc until MIVShutdown (or a failed start-up)
// ends the connection.
bool MIVIsConnected();
// The broker's unregister counter; 0 when not connected (no table counts as current then).
int32_t MIVUnregisterCount();
uint32_t MIVConnectionNumber();
// The record the broker keeps inside container, or null for container 0 or when not connected.
const MIVPrimaryInstanceRecord* MIVPrimaryRecord(MIVContainerHandle container);
