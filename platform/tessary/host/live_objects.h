// Registries of the module objects handed to plug-ins (lists, handles, file specs), so that a
// pointer the host did not make is refused and tests can count what is still live.
#pragma once

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_arr.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_stor.h"

namespace tessary::host {

LiveSet<ARR_ListOpaque>& Lists();
LiveSet<Q_HandleOpaque>& QHandles();
LiveSet<STOR_FileSpecOpaque>& FileSpecs();

}  // namespace tessary::host
