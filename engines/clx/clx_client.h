// The colour engine CLX, reached through one broker interface, "CLXInterface2".
#pragma once

#include "engines/generated/clx_tables.h"
#include "platform/broker/clx_procs.h"

// Fetches the CLX table once per broker connection and keeps it; later calls in the same
// connection call no loader. The kept table is still checked on every read, as every table is:
// a proc read after the unregister counter has changed comes from a reloaded table (or the
// broker's missing-proc error when the reload fails). Throws KSTException "couldn't init CCLX"
// when it cannot be loaded. Returns true.
bool CLXEnsureInterface();
// The kept table (after CLXEnsureInterface in this connection), or null.
MIVTableRef CLXInterface();

// ProfileFromCode through the kept table: the colour engine's error code, 0 with *out set.
int32_t CLXProfileFromCode(CLXProfileHandle* out, uint32_t code);
