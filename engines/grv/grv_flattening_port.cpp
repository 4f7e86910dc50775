// Display-list ports made and read back, and the flattening port: the road on which artwork
// is recorded, flattened and recorded again.
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_interfaces.h"

namespace MIV_T_NMT {
namespace {

// Kept as a free function so that it can run inside the constructor's initialiser list, before any
// member exists. The handle it returns carries the creating reference, which the caller has to
// adopt.
MIVContainerHandle NewFlatPort(MIVTableRef table, MIVContainerHandle settings,
                               MIVContainerHandle colorSpace, const float* bounds) {
  if (table == nullptr) ThrowMissingInterface();
  MIVContainerHandle port = nullptr;
  if (MIVErrorHandle error = MIVProcAs<GRVFlatteningPortNewPortProc>(
          table[GRVFlatteningPortInterfaceSel::NewFlatPort])(settings, colorSpace, bounds, &port))
    ThrowMIVErrorHandle(error);
  return port;
}

}  // namespace

// Differs from the other calls here in that a missing interface gives null instead of an
// exception. The proc has no error handle either, so a null result does not tell the two causes
// apart.
MIVContainerHandle CGRVDisplayListPort::NewPort(MIVContainerHandle stream) {
  MIVTableRef table = GetGRVDisplayListPortInterface();
  if (table == nullptr) return nullptr;
  return MIVProcAs<GRVDisplayListPortNewPortProc>(
      table[GRVDisplayListPortInterfaceSel::NewPort])(stream, 0);
}

// The list handle is taken as borrowed: CGRVDisplayList adds its own reference, and the one in the
// local variable is not released.
CGRVDisplayList CGRVDisplayListPort::GetDisplayList() const {
  if (table_ == nullptr) ThrowMissingInterface();
  MIVContainerHandle list = nullptr;
  if (MIVErrorHandle error = MIVProcAs<GRVDisplayListPortGetDisplayListProc>(
          table_[GRVDisplayListPortInterfaceSel::GetDisplayList])(container_, &list))
    ThrowMIVErrorHandle(error);
  return CGRVDisplayList(list);
}

// The engine hands the new port over with one reference; the holder takes its own and the
// creating one goes with the temporary, so the port is released exactly once.
CGRVFlatteningPort::CGRVFlatteningPort(MIVContainerHandle settings,
                                       MIVContainerHandle colorSpace, const float bounds[4])
    : CGRVGStatePort(TMIVContainerBase<GRVPortTag>(
                         NewFlatPort(GetGRVFlatteningPortInterface(), settings, colorSpace,
                                     bounds),
                         true)
                         .Container()),
      flat_(GetGRVFlatteningPortInterface()) {}

CGRVFlatteningPort::CGRVFlatteningPort(MIVContainerHandle port)
    : CGRVGStatePort(port), flat_(GetGRVFlatteningPortInterface()) {}

// The base copy comes first and holds the port while the engine is asked about it. An empty source
// returns early, so the proc is not called with a null container.
CGRVFlatteningPort::CGRVFlatteningPort(const CGRVGStatePort& port)
    : CGRVGStatePort(port), flat_(GetGRVFlatteningPortInterface()) {
  if (container_ == nullptr) return;
  const bool flattening =
      flat_ != nullptr && MIVProcAs<GRVFlatteningPortIsFlatteningPortProc>(
                              flat_[GRVFlatteningPortInterfaceSel::IsFlatteningPort])(container_) != 0;
  // A missing interface counts as "not a flattening port", since nothing can confirm it. Callers
  // therefore check Container() after the conversion instead of expecting an exception.
  if (!flattening) Release();
}

// The cast picks the checking constructor above; without it this one would delegate to itself.
// Copying a flattening port thus asks the engine again and can also end up empty.
CGRVFlatteningPort::CGRVFlatteningPort(const CGRVFlatteningPort& other)
    : CGRVFlatteningPort(static_cast<const CGRVGStatePort&>(other)) {}

CGRVColorSpace CGRVFlatteningPort::GetCompositeColorSpace() const {
  if (flat_ == nullptr) ThrowMissingInterface();
  MIVContainerHandle space = nullptr;
  if (MIVErrorHandle error = MIVProcAs<GRVFlatteningPortGetCompositeColorSpaceProc>(
          flat_[GRVFlatteningPortInterfaceSel::GetCompositeColorSpace])(container_, &space))
    ThrowMIVErrorHandle(error);
  // With adopt false the result takes its own reference, so the space outlives this port if the
  // caller keeps it.
  return CGRVColorSpace(space, false);
}

// Two interfaces are involved: the port's table yields the handle, then the CGRVFlatSettings
// constructor loads the settings table and throws its own exception if that one is missing.
CGRVFlatSettings CGRVFlatteningPort::GetSettings() const {
  if (flat_ == nullptr) ThrowMissingInterface();
  MIVContainerHandle settings = nullptr;
  if (MIVErrorHandle error = MIVProcAs<GRVFlatteningPortGetSettingsProc>(
          flat_[GRVFlatteningPortInterfaceSel::GetSettings])(container_, &settings))
    ThrowMIVErrorHandle(error);
  return CGRVFlatSettings(settings);
}

// True is the only value returned; a failure leaves as an exception, so testing the result does
// not detect one.
bool CGRVFlatteningPort::ShowPageB(const CGRVPort& destination,
                                   MIVProgressHandle progress) const {
  if (MIVErrorHandle error = MIVProcAs<GRVFlatteningPortShowPageBProc>(
          flat_[GRVFlatteningPortInterfaceSel::ShowPageB])(container_, destination.Container(),
                                                           progress))
    ThrowMIVErrorHandle(error);
  return true;
}

}  // namespace MIV_T_NMT
