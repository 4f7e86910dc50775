// The broker's registry of procs, the unregister counter, the get-proc and the failure controls.
#include "platform/broker/miv_broker.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/cache.h"

namespace miv_broker {

// Holds the one state the broker's parts share and answers requests for procs from it. Register
// files a proc under its interface and then under selector and name, and MIVBrokerGetProc finds it
// again through Lookup. A static object fills this registry while the library loads.
// AllocationFails and ArmedFailure read the settings that make calls elsewhere fail on demand.
State& S() {
  static State* state = new State();  // never destroyed: plug-ins may call in during exit
  return *state;
}

bool Register(const std::string& iface, const std::string& selector, const std::string& name,
              MIVProcPtr proc) {
  if (iface.empty() || selector.empty() || name.empty() || proc == nullptr) return false;
  if (S().refusedRegistrations.count(name) != 0) return false;
  // Registering the same key again replaces the earlier proc.
  S().interfaces[iface][ProcKey(selector, name)] = proc;
  return true;
}

MIVProcPtr Lookup(const std::string& iface, const std::string& selector, const std::string& name) {
  // Uses find and not the index operator, so asking for an unknown interface adds no empty entry.
  auto found = S().interfaces.find(iface);
  if (found == S().interfaces.end()) return nullptr;
  auto proc = found->second.find(ProcKey(selector, name));
  return proc == found->second.end() ? nullptr : proc->second;
}

// The largest value is tested before adding, because signed overflow is undefined.
void AdvanceUnregisterCount() {
  // Wraps past the largest value to 1, never to 0: clients treat 0 as "never loaded".
  S().unregisterCount = S().unregisterCount == INT32_MAX ? 1 : S().unregisterCount + 1;
}

bool AllocationFails() {
  if (S().failingAllocations <= 0) return false;
  // Set to 2, the next two callers are told to fail and the third is not.
  --S().failingAllocations;
  return true;
}

const Failure* ArmedFailure(const char* procName) {
  if (S().failures.empty()) return nullptr;
  auto found = S().failures.find(procName);
  // The entry is not used up, so the proc keeps failing while it stays armed. The pointer leads
  // into the map and holds only as long as the entry does.
  return found == S().failures.end() ? nullptr : &found->second;
}

MIVErrorHandle FailureError(const Failure& f) {
  return MakeError(f.message.c_str(), f.component.c_str(), f.id);
}

namespace {

struct LoadTimeRegistration {
  LoadTimeRegistration() {
    // S() creates the state on first use, so this constructor does not depend on the order in
    // which static objects are initialised.
    RegisterBootstrap();
    RegisterContainerInterface();
    RegisterErrorInterface();
    RegisterMemoryInterface();
    RegisterStringInterface();
    RegisterSharedBufferInterface();
    RegisterStreams();
    RegisterProgressInterface();
    RegisterPersistDataStore();
    RegisterStandInEngines();
    RegisterCacheInterface();
  }
} gLoadTimeRegistration;

}  // namespace
}  // namespace miv_broker

extern "C" MIVProcPtr MIVBrokerGetProc(const char* interfaceName, const char* selector,
                                       const char* procName) {
  using namespace miv_broker;
  ++S().lookups;
  // A std::string cannot be built from a null pointer, so these are turned away before Lookup.
  if (interfaceName == nullptr || selector == nullptr || procName == nullptr) return nullptr;
  return Lookup(interfaceName, selector, procName);
}
