// Loading proc tables: stamps, reloads after unregistering, missing procs.
#include <gtest/gtest.h>

#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/client_state.h"
#include "engines/generated/core_tables.h"
#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_factories.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CMIVError;

class ProcTables : public ConnectedTest {};

TEST_F(ProcTables, ATableIsLoadedOnceAndAgainAfterAnUnregister) {
  // Each counter starts from zero when it is made, so every load below gets a new one.
  LookupCounter first;
  ASSERT_NE(GetTLFontSetInterface(), nullptr);
  EXPECT_EQ(first.Count(), kTLFontSetInterfaceCount);
  LookupCounter second;
  ASSERT_NE(GetTLFontSetInterface(), nullptr);
  EXPECT_EQ(second.Count(), 0);

  // One counter serves all interfaces. Moving it makes this table stale although none of its own
  // procs changed.
  MIVBrokerTestUnregister("SomeOtherInterface");
  LookupCounter third;
  ASSERT_NE(GetTLFontSetInterface(), nullptr);
  EXPECT_EQ(third.Count(), kTLFontSetInterfaceCount);
  EXPECT_EQ(gTLFontSetInterfaceTable.stamp, MIVUnregisterCount());
}

TEST_F(ProcTables, AProcMissingAfterStartUpThrowsAndLoadsAgainOnceItIsBack) {
  ASSERT_NE(GetTLCMapInterface(), nullptr);
  // Removing a proc also makes the loaded table stale; otherwise the next call would return the
  // old table without noticing.
  ASSERT_EQ(MIVBrokerTestRemoveProc("TLCMapInterface", "GetName"), 1);
  int32_t stamp = gTLCMapInterfaceTable.stamp;
  try {
    GetTLCMapInterface();
    FAIL() << "no exception";
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "");
    EXPECT_TRUE(e.Matches("MIV", 0));
  }
  EXPECT_EQ(gTLCMapInterfaceTable.stamp, stamp);  // a failed load leaves the stamp
  EXPECT_THROW(GetTLCMapInterface(), CMIVError);  // and is tried again
  MIVBrokerTestReregister("TLCMapInterface");
  LookupCounter lookups;
  EXPECT_NE(GetTLCMapInterface(), nullptr);
  // The reload looks up the whole table again, not just the proc that was missing.
  EXPECT_EQ(lookups.Count(), kTLCMapInterfaceCount);
}

TEST_F(ProcTables, AnUnregisteredInterfaceIsFoundAgainAfterItComesBack) {
  ASSERT_NE(GetTLNewTextWithCTMListInterface(), nullptr);
  MIVBrokerTestUnregister("TLNewTextWithCTMListInterface");
  // The wrapper reloads its table before it calls, so the missing interface is noticed before any
  // engine proc is reached.
  EXPECT_THROW(TLNewTextWithCTMListEmpty(), CMIVError);
  MIVBrokerTestReregister("TLNewTextWithCTMListInterface");
  // The stand-in engine answers; the wrapper reloaded its table and called it.
  try {
    TLNewTextWithCTMListEmpty();
    FAIL() << "the stand-in engine has no text lists with matrices";
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "not available in this engine");
  }
}

TEST_F(ProcTables, LoadingFillsFromTheLastPairAndStopsAtTheFirstMissing) {
  // The broker has no proc under the middle pair's name. Loading runs from slot 2 down to 0, so
  // slot 2 is filled, slot 1 is cleared and slot 0 is never reached.
  MIVProcNamePair pairs[] = {{"Alloc", "MIVMemAllocProc"},
                             {"Free", "MIVMemFreeProcV9"},
                             {"Realloc", "MIVMemReallocProc"},
                             {"", ""}};
  MIVProcPtr table[3] = {};
  // Any known address other than null would do here; it shows whether slot 0 was written.
  MIVProcPtr marker = reinterpret_cast<MIVProcPtr>(&MIVStartup);
  table[0] = marker;
  EXPECT_THROW(MIVLoadProcTable(pairs, 3, "MIVMemoryInterface", table), CMIVError);
  EXPECT_NE(table[2], nullptr);
  EXPECT_EQ(table[1], nullptr);
  EXPECT_EQ(table[0], marker);
  // During start-up's core loading (started flag clear) the same load answers 0 quietly.
  miv_client::State().started = false;
  EXPECT_EQ(MIVLoadProcTable(pairs, 3, "MIVMemoryInterface", table), 0);
  // The flag has to be set again before the fixture ends the connection, and so that failed loads
  // throw again.
  miv_client::State().started = true;
}

TEST_F(ProcTables, GetMethodsWithNoPairsCallsNothing) {
  // With a count of 0 none of the null pointers is used, and an empty list counts as complete.
  EXPECT_TRUE(MIVGetMethods(nullptr, 0, nullptr, true, nullptr));
}

// This uses no fixture, so no start-up has run. A client that is not started gets null where a
// started one would get an exception.
TEST(ProcTablesDisconnected, NothingLoadsWithoutABroker) {
  EXPECT_EQ(MIVGetProc("MIVMemoryInterface", "Alloc", "MIVMemAllocProc"), nullptr);
  EXPECT_EQ(GetTLFontDictInterface(), nullptr);
  EXPECT_EQ(TLNewTextListEmpty(), nullptr);  // no object, and no call through a stale table
}

}  // namespace
