// Bootstrap procs of interface "MIV".
#include <cstdio>

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

int32_t RegisterProcAddress(const char* iface, const char* selector, const char* name,
                            MIVProcPtr proc) {
  // Null names must stop here because Register takes std::string, which cannot be built from null;
  // empty names and a null proc are left to Register's own result.
  if (iface == nullptr || selector == nullptr || name == nullptr) return 0;
  return Register(iface, selector, name, proc) ? 1 : 0;
}

void ReportError(const char* message) {
  // A null message is kept as an empty entry, so the list grows by one on every call.
  S().reported.emplace_back(message ? message : "");
  std::fprintf(stderr, "MIV: %s\n", message ? message : "");
}

void UnregisterInterface(const char* iface) {
  // Erasing the outer entry drops all selectors of the interface at once. A null name removes
  // nothing, yet the counter still advances.
  if (iface != nullptr) S().interfaces.erase(iface);
  AdvanceUnregisterCount();
}

// The address points into the shared state, so a caller sees later advances by reading it again,
// without another call.
const int32_t* GetUnregisterCountAddr() { return &S().unregisterCount; }

int32_t IsMultiThreaded() { return 0; }

}  // namespace

void RegisterBootstrap() {
  Register("MIV", "MIVRegisterProcAddress", "MIVRegisterProcAddress", P(&RegisterProcAddress));
  Register("MIV", "MIVReportError", "MIVReportError", P(&ReportError));
  Register("MIV", "MIVUnregisterInterface", "MIVUnregisterInterface", P(&UnregisterInterface));
  Register("MIV", "MIVGetUnregisterCountAddr", "MIVGetUnregisterCountAddr",
           P(&GetUnregisterCountAddr));
  Register("MIV", "MIVIsMultiThreaded", "MIVIsMultiThreaded", P(&IsMultiThreaded));
}

}  // namespace miv_broker
