/*
 * Replaces a broker interface by test procs while an object lives: the constructor removes the
 * broker's own entries, and the destructor restores them.
 */
#include "tests/engines/support/fake_procs.h"

FakeInterface::FakeInterface(const char* interfaceName) : name_(interfaceName) {
  MIVBrokerTestUnregister(interfaceName);
}

FakeInterface::~FakeInterface() {
  // The test procs must go first, because both sets use the same interface name.
  BrokerProc<MIVUnregisterInterfaceProc>("MIV", "MIVUnregisterInterface",
                                         "MIVUnregisterInterface")(name_.c_str());
  MIVBrokerTestReregister(name_.c_str());
}

void FakeInterface::Register(const char* selector, const char* procName, MIVProcPtr proc) {
  BrokerProc<MIVRegisterProcAddressProc>("MIV", "MIVRegisterProcAddress",
                                         "MIVRegisterProcAddress")(name_.c_str(), selector,
                                                                   procName, proc);
}
