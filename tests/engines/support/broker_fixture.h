// Shared test helpers: a connected broker client whose broker objects are counted, and typed
// access to broker procs without the client.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/miv_core_procs.h"

template <typename F>
F BrokerProc(const char* iface, const char* selector, const char* procName) {
  return reinterpret_cast<F>(MIVBrokerGetProc(iface, selector, procName));
}

struct BrokerCounts {
  int32_t containers, blocks, atoms, errors, buffers, progress, profiles;
  static BrokerCounts Now();
  bool operator==(const BrokerCounts&) const = default;
};
void PrintTo(const BrokerCounts& c, std::ostream* os);

// Connects the client in SetUp and checks in TearDown that shut-down left the broker with
// exactly the objects it had before the test.
class ConnectedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  BrokerCounts before_{};
};

// Counts the broker's get-proc lookups made while it lives.
class LookupCounter {
 public:
  LookupCounter() : start_(MIVBrokerTestLookupCount()) {}
  int32_t Count() const { return MIVBrokerTestLookupCount() - start_; }

 private:
  int32_t start_;
};

// Registers one class of test objects with the broker (interface = class signature) and makes
// containers of it.
MIVContainerHandle NewTestContainer(const char* signature, void* object = nullptr,
                                    MIVClientDeleteProc deleter = nullptr);
