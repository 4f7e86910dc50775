// Connecting and disconnecting the broker client.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engines/core/client_state.h"
#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/core/registration.h"
#include "engines/generated/core_tables.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

// A get-proc that hides one interface (or one proc) of the real broker.
const char* gHiddenInterface = "";
const char* gHiddenProc = "";
MIVProcPtr HidingGetProc(const char* iface, const char* selector, const char* name) {
  // A match on either string is enough: an interface name hides each proc of that interface, and a
  // proc name hides that proc wherever it is looked up. The selector plays no part.
  if (std::strcmp(iface, gHiddenInterface) == 0 || std::strcmp(name, gHiddenProc) == 0)
    return nullptr;
  return MIVBrokerGetProc(iface, selector, name);
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    MIVBrokerTestClearFailures();
    before_ = BrokerCounts::Now();
  }
  void TearDown() override {
    // Tests may end connected, so the shut-down has to come before the count comparison below;
    // otherwise the objects of a live connection would be counted as left over. In a test that has
    // already shut down, this call does nothing.
    MIVShutdown();
    // Both strings are globals that outlive the fixture, so a hidden part would carry over into
    // the next test.
    gHiddenInterface = gHiddenProc = "";
    MIVBrokerTestClearFailures();
    EXPECT_FALSE(MIVIsConnected());
    EXPECT_EQ(BrokerCounts::Now(), before_);
  }
  BrokerCounts before_{};
};

TEST_F(Startup, ConnectsOnceAndASecondCallFetchesNothing) {
  EXPECT_EQ(MIVStartup(nullptr), 0);
  EXPECT_FALSE(MIVIsConnected());
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_TRUE(MIVIsConnected());
  EXPECT_NE(MIV_T_NMT::SharedCoreError(0).Handle(), nullptr);
  // Started after the first connection, so the count covers the two repeated calls and nothing of
  // the real start-up.
  LookupCounter lookups;
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  // Once connected, even a null get-proc gives 1, although the same call gave 0 at the top of the
  // test: the live connection decides the answer, not the argument.
  EXPECT_EQ(MIVStartup(nullptr), 1);
  EXPECT_EQ(lookups.Count(), 0);
  MIVShutdown();
  EXPECT_FALSE(MIVIsConnected());
  EXPECT_EQ(MIV_T_NMT::SharedCoreError(0).Handle(), nullptr);
  MIVShutdown();  // a second shut-down does nothing
}

TEST_F(Startup, RegistersTheDataStoreInterfacesUnderAddressNames) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  const MIVString& a = MIV_T_NMT::MIVDataStoreRegistration().Name();
  const MIVString& b = MIV_T_NMT::MIVSizedDataStoreRegistration().Name();
  ASSERT_NE(a.Text(), nullptr);
  ASSERT_NE(b.Text(), nullptr);
  // The name is "0x" and two hexadecimal digits per byte of an address, which makes 2 + 2 * 8 = 18
  // characters where uintptr_t has 8 bytes.
  EXPECT_EQ(std::strlen(a.Text()), 2 + 2 * sizeof(uintptr_t));
  EXPECT_STRNE(a.Text(), b.Text());
  EXPECT_NE(MIVBrokerGetProc(a.Text(), "GetBlock", "MIVDataStoreGetBlockProcV2"), nullptr);
  EXPECT_NE(MIVBrokerGetProc(b.Text(), "GetSize", "MIVSizedDataStoreGetSizeProc"), nullptr);
  // Copied into a string because the registration's name is empty after the shut-down, and the old
  // name is still needed for the lookups below.
  std::string name = a.Text();
  MIVShutdown();
  EXPECT_TRUE(MIV_T_NMT::MIVDataStoreRegistration().Name().Empty());
  EXPECT_EQ(MIVBrokerGetProc(name.c_str(), "GetBlock", "MIVDataStoreGetBlockProcV2"), nullptr);

  // A new start-up fetches the bootstrap procs again and re-runs every registration.
  LookupCounter lookups;
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_GT(lookups.Count(), 5);
  EXPECT_NE(MIVBrokerGetProc(name.c_str(), "GetBlock", "MIVDataStoreGetBlockProcV2"), nullptr);
}

TEST_F(Startup, AFailedRegistrationUndoesTheOnesBeforeItAndLeavesTheClientDisconnected) {
  // The data-store registration is initialised after the sized one (the lazy list runs in
  // the reverse order of construction), so the sized one was made and must be undone.
  MIVBrokerTestRefuseRegistration("MIVDataStoreGetBlockProcV2");
  // The counter is read through an address from the broker itself, so it can be followed while the
  // client is disconnected. The starting value is copied, as the pointer shows the running count.
  const int32_t* counter = BrokerProc<MIVGetUnregisterCountAddrProc>(
      "MIV", "MIVGetUnregisterCountAddr", "MIVGetUnregisterCountAddr")();
  int32_t start = *counter;
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 0);
  EXPECT_GT(*counter, start);  // the sized interface was registered, then unregistered
  EXPECT_TRUE(MIV_T_NMT::MIVSizedDataStoreRegistration().Name().Empty());
  EXPECT_FALSE(MIVIsConnected());
  EXPECT_EQ(MIV_T_NMT::SharedCoreError(0).Handle(), nullptr);

  // Not a half-connected success: the next start-up runs in full.
  MIVBrokerTestClearFailures();
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_FALSE(MIV_T_NMT::MIVDataStoreRegistration().Name().Empty());
}

void PortFill() {}
const MIVProcEntry kPortProcs[] = {
    {"Fill", "TestPortFillProcV2", reinterpret_cast<MIVProcPtr>(&PortFill)}, {"", "", nullptr}};

TEST_F(Startup, FixedNameRegistrationsAreUndoneAtShutDown) {
  MIV_T_NMT::MIVFixedRegistration port("TestPortInterface", kPortProcs, 1);
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_EQ(port.Register(), 1);
  EXPECT_NE(MIVBrokerGetProc("TestPortInterface", "Fill", "TestPortFillProcV2"), nullptr);
  MIVShutdown();
  EXPECT_EQ(MIVBrokerGetProc("TestPortInterface", "Fill", "TestPortFillProcV2"), nullptr);
  // Not registered at the next connection unless asked, and then undone again.
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_EQ(MIVBrokerGetProc("TestPortInterface", "Fill", "TestPortFillProcV2"), nullptr);
  MIVBrokerTestRefuseRegistration("TestPortFillProcV2");
  EXPECT_EQ(port.Register(), 0);
}

TEST_F(Startup, TerminateBeforeInitializeUnregistersNothing) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  MIV_T_NMT::TMIVAutoRegister never(kPortProcs, 1);
  int32_t counter = MIVUnregisterCount();
  never.Terminate();
  EXPECT_EQ(MIVUnregisterCount(), counter);
}

TEST_F(Startup, RefusedBeforeTheStaticInitialisersHaveRun) {
  miv_client::State().staticInitMarker = 0;
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 0);
  // The marker goes back right after the call, because the client state is shared by the whole
  // process and the last start-up here needs it, as do later tests.
  miv_client::State().staticInitMarker = 13;
  EXPECT_FALSE(MIVIsConnected());
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
}

struct Missing {
  const char* interfaceName;
  const char* procName;
};

TEST_F(Startup, MissingPartsOfTheBrokerEndStartUpWithZero) {
  const Missing cases[] = {
      {"", "MIVRegisterProcAddress"}, {"", "MIVIsMultiThreaded"},
      {"MIVContainerInterface", ""},  {"MIVErrorInterface", ""},
      {"MIVStringInterface", ""},     {"MIVMemoryInterface", ""},
      {"", "MIVGetCoreErrorProc"},
  };
  // The cases share one test, so each must leave the client ready for the next. The counts are
  // compared inside the loop, where the trace names the case that left something behind; TearDown
  // could not tell the cases apart.
  for (const Missing& m : cases) {
    SCOPED_TRACE(std::string(m.interfaceName) + m.procName);
    gHiddenInterface = m.interfaceName;
    gHiddenProc = m.procName;
    EXPECT_EQ(MIVStartup(&HidingGetProc), 0);
    EXPECT_FALSE(MIVIsConnected());
    EXPECT_EQ(BrokerCounts::Now(), before_);
  }
  // Shared core error 0 unavailable.
  gHiddenInterface = gHiddenProc = "";
  // Here the proc can be fetched but fails when called, a different path from the last case in the
  // table, where the lookup gives null.
  MIVBrokerTestFailProc("MIVGetCoreErrorProc", "", "", 0);
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 0);
  EXPECT_FALSE(MIVIsConnected());
}

TEST_F(Startup, TablesOfAnEarlierConnectionAreLoadedAgain) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  ASSERT_NE(GetMIVSharedBuffInterface(), nullptr);
  MIVShutdown();
  EXPECT_EQ(GetMIVSharedBuffInterface(), nullptr);  // not connected: no table
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  // Counting starts after the start-up, so the number is that of the table alone: one lookup for
  // each of its entries shows a full load, while a reused table would give 0.
  LookupCounter lookups;
  ASSERT_NE(GetMIVSharedBuffInterface(), nullptr);
  EXPECT_EQ(lookups.Count(), kMIVSharedBuffInterfaceCount);
}

TEST_F(Startup, TablesKeptAcrossAConnectionWithTheSameCounterAreReloaded) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  ASSERT_NE(GetMIVProgressInterface(), nullptr);
  uint32_t connection = MIVConnectionNumber();
  MIVShutdown();
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_NE(MIVConnectionNumber(), connection);
  // Pretend the counter matched: the connection number alone forces the reload.
  gMIVProgressInterfaceTable.stamp = MIVUnregisterCount();
  LookupCounter lookups;
  ASSERT_NE(GetMIVProgressInterface(), nullptr);
  EXPECT_EQ(lookups.Count(), kMIVProgressInterfaceCount);
}

}  // namespace
