#include "engines/clx/clx_client.h"

#include "engines/core/client_state.h"
#include "engines/core/miv_error.h"

namespace {

constinit MIVTableRef gCLX = nullptr;
constinit uint32_t gCLXConnection = 0;

}  // namespace

MIVTableRef CLXInterface() {
  // A table kept from an earlier connection names procs of a broker that may be gone.
  if (!MIVIsConnected() || gCLXConnection != MIVConnectionNumber()) return nullptr;
  return gCLX;
}

bool CLXEnsureInterface() {
  if (CLXInterface() != nullptr) return true;
  gCLX = nullptr;
  MIVTableRef table = GetCLXInterface2();
  if (table == nullptr) throw KSTException("couldn't init CCLX");
  gCLX = table;
  gCLXConnection = MIVConnectionNumber();
  return true;
}

int32_t CLXProfileFromCode(CLXProfileHandle* out, uint32_t code) {
  CLXEnsureInterface();
  auto p = MIVProcAs<CLXProfileFromCodeProc>(gCLX[CLXInterface2Sel::ProfileFromCode]);
  return p(out, code);
}
