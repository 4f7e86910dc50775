// Helpers for tests of the graphics engine stand-in: a connected broker client whose broker
// objects must balance at the end, typed broker procs, and a program-side override of a port's
// methods (an interface registered on the container, as drawing ports of a plug-in do).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/broker/grv_procs.h"
#include "platform/broker/grv_stand_in.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/miv_core_procs.h"

template <typename F>
F GrvProc(const char* iface, const char* selector, const char* procName) {
  return reinterpret_cast<F>(MIVBrokerGetProc(iface, selector, procName));
}

// The method the engine would call on port, cast to F.
template <typename F>
F GrvMethod(MIVContainerHandle port, const char* selector, const char* procName) {
  return reinterpret_cast<F>(GRVStandInPortMethod(port, selector, procName));
}

class GrvTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  int32_t containers_ = 0, errors_ = 0, blocks_ = 0;
};

// Registers proc under (iface, selector, procName); PushInterface then puts iface on a port's
// interface stack (once per port), so the engine calls the program's procs on it.
void RegisterProgramProc(const char* iface, const char* selector, const char* procName,
                         MIVProcPtr proc);
void PushInterface(MIVContainerHandle port, const char* iface);
// Message of an error handle, which is released.
std::string TakeMessage(MIVErrorHandle error);
// A new RGB (or other kind) base colour space and a constant paint in it (one reference each).
MIVContainerHandle NewSpace(int32_t kind);
MIVContainerHandle NewConstant(MIVContainerHandle space, const float* values);
void Release(MIVContainerHandle c);
