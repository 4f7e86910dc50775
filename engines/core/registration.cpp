/*
 * Calls the broker's register, unregister and report-error procs through pointers in the client
 * state, and only while connected; otherwise a registration returns 0 and the other calls do
 * nothing. On top of these helpers, the two registration classes put a table of procs under one
 * interface name and keep what Terminate needs to withdraw it.
 */
#include "engines/core/registration.h"

#include "engines/core/client_state.h"
#include "engines/core/miv_memory.h"

int MIVRegisterProcArray(const MIVProcEntry* entries, int32_t count, const char* interfaceName) {
  auto reg = miv_client::State().registerProcAddress;
  if (!MIVIsConnected() || reg == nullptr) return 0;
  // Entries accepted before a refusal stay registered: when entry 2 is refused, 0 and 1 remain
  // until the interface is unregistered.
  for (int32_t i = 0; i < count; ++i)
    if (reg(interfaceName, entries[i].selector, entries[i].procName, entries[i].proc) == 0)
      return 0;
  return 1;
}

void MIVUnregisterInterfaceIfConnected(const char* interfaceName) noexcept {
  auto unregister = miv_client::State().unregisterInterface;
  if (MIVIsConnected() && unregister) unregister(interfaceName);
}

void MIVReportErrorIfAny(const char* message) noexcept {
  auto report = miv_client::State().reportError;
  if (MIVIsConnected() && report) report(message);
}

void MIVDeleteClientObject(void* object) noexcept {
  try {
    delete static_cast<MIV_T_NMT::CMIVVirtualClientBase*>(object);
  } catch (...) {
  }
}

namespace MIV_T_NMT {

bool TMIVAutoRegister::Initialize() {
  // Set before registering, so a partly failed registration still leaves Terminate a name to
  // unregister.
  name_ = MIVHexName(reinterpret_cast<uintptr_t>(&name_));
  return MIVRegisterProcArray(entries_, count_, name_.Text()) != 0;
}

int MIVFixedRegistration::Register() {
  // Records that a connection existed, not that the registration succeeded.
  attempted_ = MIVIsConnected();
  return MIVRegisterProcArray(entries_, count_, name_);
}

void MIVFixedRegistration::Terminate() {
  if (!attempted_) return;
  attempted_ = false;
  MIVUnregisterInterfaceIfConnected(name_);
}

void TMIVAutoRegister::Terminate() {
  if (name_.Empty()) return;
  MIVUnregisterInterfaceIfConnected(name_.Text());
  name_ = MIVString();
}

}  // namespace MIV_T_NMT
