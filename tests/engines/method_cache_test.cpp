// Per-class method caches and container holders.
#include <gtest/gtest.h>

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/vtab_cache.h"
#include "platform/broker/miv_core_procs.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CMIVError;
using MIV_T_NMT::MIVContainerBaseGeneric;

// The order of the pairs fixes the slots: Fill is 0 and Stroke is 1. The empty pair ends the list
// and is not part of the count of 2 passed on below.
const MIVProcNamePair kShapePairs[] = {
    {"Fill", "TestShapeFillProcV2"}, {"Stroke", "TestShapeStrokeProc"}, {"", ""}};

int gFetches = 0;
// Lookup calls this only when it has no current entry for the class, so gFetches tells a cache hit
// from a fetch.
bool FetchShape(MIVContainerHandle c, bool stop, MIVProcPtr* methods) {
  ++gFetches;
  return MIVGetMethods(kShapePairs, 2, c, stop, methods);
}

// These are never called. Only their addresses matter, to show which proc ended up in which slot.
void Fill() {}
void Stroke() {}

class MethodCache : public ConnectedTest {
 protected:
  // The base class has to connect first, because BrokerProc asks the broker for the registering
  // proc. TearDown takes the class away again, so each test registers it anew.
  void SetUp() override {
    ConnectedTest::SetUp();
    gFetches = 0;
    auto reg = BrokerProc<MIVRegisterProcAddressProc>("MIV", "MIVRegisterProcAddress",
                                                      "MIVRegisterProcAddress");
    reg("TestShapeClass", "Fill", "TestShapeFillProcV2", reinterpret_cast<MIVProcPtr>(&Fill));
    reg("TestShapeClass", "Stroke", "TestShapeStrokeProc", reinterpret_cast<MIVProcPtr>(&Stroke));
  }
  // The cached tables go while the connection still stands; the base class ends it last.
  void TearDown() override {
    list_.DeleteAll();
    MIVBrokerTestUnregister("TestShapeClass");
    ConnectedTest::TearDown();
  }
  // The list starts empty, with two slots per table to match the pairs fetched by FetchShape.
  MIV_T_NMT::MIVVTabListGeneric list_{nullptr, 0, 2};
};

TEST_F(MethodCache, ContainersOfOneClassShareOneTable) {
  MIVContainerBaseGeneric a(NewTestContainer("TestShapeClass"), true);
  MIVContainerBaseGeneric b(NewTestContainer("TestShapeClass"), true);
  MIVProcPtr* first = list_.Lookup(a.Container(), &FetchShape);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], reinterpret_cast<MIVProcPtr>(&Fill));
  EXPECT_EQ(first[1], reinterpret_cast<MIVProcPtr>(&Stroke));
  // The entry belongs to the class and not to the container, so b gets the same table without a
  // second fetch.
  EXPECT_EQ(list_.Lookup(b.Container(), &FetchShape), first);
  EXPECT_EQ(gFetches, 1);
  EXPECT_EQ(list_.count, 1);
}

TEST_F(MethodCache, ACounterChangeRefillsTheEntryInPlace) {
  MIVContainerBaseGeneric a(NewTestContainer("TestShapeClass"), true);
  MIVProcPtr* first = list_.Lookup(a.Container(), &FetchShape);
  // The counter is shared by all interfaces, so unregistering an unrelated name also makes this
  // entry stale.
  MIVBrokerTestUnregister("UnrelatedInterface");
  // The address must stay the same, because live clients may still hold it while the entry is
  // refilled.
  EXPECT_EQ(list_.Lookup(a.Container(), &FetchShape), first);
  EXPECT_EQ(gFetches, 2);
  EXPECT_EQ(list_.count, 1);
}

TEST_F(MethodCache, AClassWithMissingMethodsYieldsNoneUntilTheCounterChanges) {
  MIVBrokerTestRemoveProc("TestShapeClass", "Stroke");
  MIVContainerBaseGeneric a(NewTestContainer("TestShapeClass"), true);
  EXPECT_EQ(list_.Lookup(a.Container(), &FetchShape), nullptr);
  EXPECT_EQ(list_.Lookup(a.Container(), &FetchShape), nullptr);
  EXPECT_EQ(gFetches, 1);  // a failed fetch is stamped too
  // This second list has its own entries and calls the same fetch. MIVVTabClient turns the null
  // table into an exception.
  MIV_T_NMT::TDelVTabList typed(2, &FetchShape);
  EXPECT_THROW(MIV_T_NMT::MIVVTabClient(a.Container(), typed), CMIVError);
  MIVBrokerTestReregister("TestShapeClass");
  // Registering the class again does not move the counter. This call does, and so lets both lists
  // fetch again.
  MIVBrokerTestUnregister("UnrelatedInterface");
  EXPECT_NE(list_.Lookup(a.Container(), &FetchShape), nullptr);
  {
    MIV_T_NMT::MIVVTabClient client(a.Container(), typed);
    EXPECT_EQ(client.Method(1), reinterpret_cast<MIVProcPtr>(&Stroke));
    // One reference belongs to a and one to the client, which gives its own back at the end of the
    // block.
    EXPECT_EQ(MIVBrokerTestContainerRefs(a.Container()), 2);
  }
  // TearDown empties only list_, so this local list has to be freed here, before the connection
  // ends.
  typed.Terminate();
}

TEST_F(MethodCache, NoContainerOrNoSignatureCannotBeLookedUp) {
  try {
    list_.Lookup(nullptr, &FetchShape);
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "couldn't get signature");
  }
}

TEST_F(MethodCache, HoldersTakeOrAdoptOneReference) {
  MIVContainerHandle c = NewTestContainer("TestShapeClass");
  {
    // Without the second argument the holder adds a reference: 1 becomes 2, and the copy makes it
    // 3. Both go at the end of the block, and the adopting holder below then takes over the first.
    MIVContainerBaseGeneric taken(c);
    EXPECT_EQ(MIVBrokerTestContainerRefs(c), 2);
    MIVContainerBaseGeneric copy(taken);
    EXPECT_EQ(MIVBrokerTestContainerRefs(c), 3);
  }
  EXPECT_EQ(MIVBrokerTestContainerRefs(c), 1);
  MIVContainerBaseGeneric adopted(c, true);
  EXPECT_EQ(MIVBrokerTestContainerRefs(c), 1);
  try {
    MIVContainerBaseGeneric none(nullptr);
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "invalid container");
  }
  MIVContainerBaseGeneric empty;
  MIVContainerBaseGeneric emptyCopy(empty);  // a copy of nothing is no error
  EXPECT_EQ(emptyCopy.Container(), nullptr);
}

TEST_F(MethodCache, InstancesAreFoundByTypeName) {
  int object = 0;
  MIVContainerBaseGeneric c(NewTestContainer("TestShapeClass", &object), true);
  EXPECT_EQ(MIV_T_NMT::MIVGetInstance(c.Container(), MIVString("TestShapeClass")), &object);
  EXPECT_EQ(MIV_T_NMT::MIVGetInstance(c.Container(), MIVString("Other")), nullptr);
  int dead = 0;
  // The address of an int is no container, so this throws, whereas a real container asked for a
  // type it lacks answers null.
  EXPECT_THROW(MIV_T_NMT::MIVGetInstance(reinterpret_cast<MIVContainerHandle>(&dead),
                                         MIVString("Other")),
               CMIVError);
}

}  // namespace
