// Test helpers for the drawing ports: a connected broker client with both ports registered, an
// open report whose rows can be read back, and calls of a port's methods as the engine makes
// them (through the port container's own lookup, so the port's interface on top is what answers).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/broker/miv_broker_test.h"
#include "platform/broker/miv_types.h"
#include "plugin/export_report.h"
#include "tests/app/support/run_program.h"

namespace pelagon::testing {

struct BrokerLive {
  int32_t containers, blocks, atoms, errors, buffers, progress;
  static BrokerLive Now();
  bool operator==(const BrokerLive&) const = default;
};
void PrintTo(const BrokerLive& live, std::ostream* os);

// Short names for the signatures of the drawing ports' methods; a test takes them with
// `using namespace port_procs;`.
namespace port_procs {
using H = MIVContainerHandle;
using E = MIVErrorHandle;
using NoArgs = E (*)(H);
using ServerProc = E (*)(H, H, uintptr_t, uintptr_t);
}  // namespace port_procs

// The method (selector, procName) of port as the engine finds it, or null.
MIVProcPtr PortMethod(MIVContainerHandle port, const char* selector, const char* procName);

template <typename F, typename... A>
MIVErrorHandle CallPort(MIVContainerHandle port, const char* selector, const char* procName,
                        A... args) {
  MIVProcPtr method = PortMethod(port, selector, procName);
  EXPECT_NE(method, nullptr) << selector;
  if (method == nullptr) return nullptr;
  return reinterpret_cast<F>(method)(port, args...);
}

// The text of an error handle (released); "" for none.
std::string TakeErrorText(MIVErrorHandle error);

// The plug-in's own strings, registered from its resources as its start-up does.
class PluginStringTable {
 public:
  PluginStringTable();
  ~PluginStringTable();
  PluginStringTable(const PluginStringTable&) = delete;
  PluginStringTable& operator=(const PluginStringTable&) = delete;

 private:
  void* module_ = nullptr;
};

// Connected broker client, both drawing ports registered, an open report with a layer name;
// TearDown checks that the broker holds what it held before.
class ArtworkPortTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Closes the report, puts it in place and returns the file's text.
  std::string ReportText();
  // A new graphics-state port of the engine (one reference for the caller).
  static MIVContainerHandle NewEnginePort();

 public:
  static void ReleaseContainer(MIVContainerHandle container);
  static void AddRef(MIVContainerHandle container);

 protected:

  PluginStringTable strings_;
  tessary::testing::TempFolder dir_;
  STOR_FileSpecH movie_ = nullptr;
  ExportReport report_;
  BrokerLive before_{};
};

int CountOf(const std::string& text, const std::string& piece);

}  // namespace pelagon::testing
