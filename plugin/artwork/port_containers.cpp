/*
 * Wraps the broker's container calls used to attach state and interfaces to a port and to look
 * them up again. The registrations and the parent lookup fetch their proc from the loaded table at
 * each call and throw on a missing interface or a returned error. The instance lookup reports
 * absence as null instead, and the count decrement goes straight to the core without the table.
 */
#include "plugin/artwork/port_containers.h"

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/generated/core_tables.h"
#include "platform/broker/miv_core_procs.h"

namespace pelagon::artwork {
namespace {

// The container interface of the current connection; "Missing Interface" when there is none,
// so that no call goes to a broker of another connection.
template <typename F>
F Require(int32_t selector) {
  // F must be the exact signature behind the selector, as the cast is not checked.
  auto proc = MIVProcAs<F>(MIVLoadedProc(gMIVContainerInterfaceTable, selector));
  if (proc == nullptr) MIV_T_NMT::ThrowMissingInterface();
  return proc;
}

}  // namespace

void RegisterPortInterface(MIVContainerHandle port, const char* interfaceName) {
  auto reg = Require<MIVRegisterInterfaceProc>(MIVContainerInterfaceSel::RegisterInterface);
  if (MIVErrorHandle error = reg(port, interfaceName)) ThrowMIVErrorHandle(error);
}

void RegisterPortInstance(MIVContainerHandle port, const char* typeName, void* instance,
                          MIVClientDeleteProc deleter) {
  auto reg = Require<MIVRegisterInstanceProc>(MIVContainerInterfaceSel::RegisterInstance);
  if (MIVErrorHandle error = reg(port, typeName, instance, deleter)) ThrowMIVErrorHandle(error);
}

// Does not use Require, whose throw would end the program in a noexcept function. A missing
// interface therefore looks the same as a missing instance.
void* FindPortInstance(MIVContainerHandle port, const char* typeName) noexcept {
  auto get = MIVProcAs<MIVGetInstanceProc>(
      MIVLoadedProc(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::GetInstance));
  return get ? get(port, typeName) : nullptr;
}

MIVProcPtr FindParentMethod(MIVContainerHandle port, const char* interfaceName,
                            const char* selector, const char* procName) {
  auto find = Require<MIVGetParentMethodProc>(MIVContainerInterfaceSel::GetParentMethod);
  // Stays null if the lookup succeeds without finding a method; CallRasterPort takes that as
  // nothing to call.
  MIVProcPtr method = nullptr;
  if (MIVErrorHandle error = find(&method, port, interfaceName, selector, procName))
    ThrowMIVErrorHandle(error);
  return method;
}

void DecrementWithoutDelete(MIVContainerHandle port) noexcept {
  miv_core::ContainerDecrementWithoutDelete(port);
}

}  // namespace pelagon::artwork
