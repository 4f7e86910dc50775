// Connecting the program to the component-interface broker.
#pragma once

#include "platform/broker/miv_types.h"

// Connects through the broker's get-proc. 1 when connected (also when it already was: nothing
// is fetched then), 0 when start-up failed. A failed start-up leaves the client disconnected,
// with nothing registered and nothing held, so a later call starts afresh. Never throws.
int MIVStartup(MIVGetProcPtr getProc) noexcept;

// Terminates every lazy object, releases the shared core errors and disconnects. Does nothing
// when not connected. Never throws.
void MIVShutdown() noexcept;
