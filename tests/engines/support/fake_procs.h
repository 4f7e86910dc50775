// Replaces procs of one broker interface with test procs for the length of a scope, and puts
// the broker's own back afterwards.
#pragma once

#include <string>
#include <vector>

#include "tests/engines/support/broker_fixture.h"

class FakeInterface {
 public:
  explicit FakeInterface(const char* interfaceName);
  ~FakeInterface();
  template <typename F>
  void Set(const char* selector, const char* procName, F proc) {
    Register(selector, procName, reinterpret_cast<MIVProcPtr>(proc));
  }

 private:
  void Register(const char* selector, const char* procName, MIVProcPtr proc);
  std::string name_;
};
