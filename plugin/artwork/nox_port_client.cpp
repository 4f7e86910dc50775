// The exporter's side of the checking port: the factory's table and the port holder.
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "plugin/artwork/nox_port.h"

namespace pelagon::artwork {
namespace {

const MIVProcNamePair kNewNOXPortPairs[3] = {
    {"NewNOXPort", "NewNOXPortProc"}, {"IsPortTranslatable", "IsPortTranslatableProc"}, {"", ""}};
MIVProcPtr gNewNOXPortProcs[2];
MIVProcTable gNewNOXPortTable{gNewNOXPortProcs, 2, 0, 0, kNewNOXPortInterface, kNewNOXPortPairs,
                              &LoadNewNOXPortInterface};

using NewNOXPortProc = MIVContainerHandle (*)(ExportReport*);
using IsPortTranslatableProc = void (*)(MIVContainerHandle, uint8_t*);

// Reloaded whenever the broker's unregister counter has moved. A factory that went away is no
// table, so that the user hears which port could not be made rather than an empty error.
MIVTableRef GetNewNOXPortInterface() {
  try {
    return MIVCachedRef(gNewNOXPortTable);
  } catch (const MIV_T_NMT::CMIVError&) {
    return nullptr;
  }
}

}  // namespace

int LoadNewNOXPortInterface() {
  return MIVLoadProcTable(kNewNOXPortPairs, 2, kNewNOXPortInterface, gNewNOXPortProcs);
}

MIVTableRef C_NOXPort::GetFactoryInterface() {
  MIVTableRef table = GetNewNOXPortInterface();
  if (table == nullptr) throw KSTException("couldn't construct C_NOXPort");
  return table;
}

C_NOXPort::C_NOXPort(ExportReport* report) {
  MIVTableRef table = GetFactoryInterface();
  MIVContainerHandle port = MIVProcAs<NewNOXPortProc>(table[0])(report);
  // No port stays an empty holder, so that the caller can tell the user instead of meeting an
  // exception about an invalid container.
  if (port != nullptr)
    static_cast<MIV_T_NMT::CGRVDisplayListPort&>(*this) = MIV_T_NMT::CGRVDisplayListPort(port);
}

bool C_NOXPort::IsTranslatable() const {
  uint8_t translatable = 0;
  MIVProcAs<IsPortTranslatableProc>(GetFactoryInterface()[1])(Container(), &translatable);
  return translatable != 0;
}

}  // namespace pelagon::artwork
