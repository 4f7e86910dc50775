/*
 * Snapshots the broker's live object counts around a test and makes containers for tests to use.
 * SetUp stores the counts and then connects; TearDown disconnects and expects the same counts, so
 * an object that a test forgets to release fails that test. NewTestContainer works on the broker's
 * procs directly, without the client.
 */
#include "tests/engines/support/broker_fixture.h"

#include <ostream>

#include "engines/core/miv_client.h"

BrokerCounts BrokerCounts::Now() {
  // Values are matched to members by position, so their order must follow the declaration of
  // BrokerCounts.
  return BrokerCounts{MIVBrokerTestLiveContainers(), MIVBrokerTestLiveBlocks(),
                      MIVBrokerTestLiveAtoms(),      MIVBrokerTestLiveErrors(),
                      MIVBrokerTestLiveSharedBuffers(), MIVBrokerTestLiveProgress(),
                      MIVBrokerTestLiveProfiles()};
}

void PrintTo(const BrokerCounts& c, std::ostream* os) {
  *os << "{containers " << c.containers << ", blocks " << c.blocks << ", atoms " << c.atoms
      << ", errors " << c.errors << ", buffers " << c.buffers << ", progress " << c.progress
      << ", profiles " << c.profiles << "}";
}

void ConnectedTest::SetUp() {
  MIVBrokerTestClearFailures();
  MIVBrokerTestClearReported();
  before_ = BrokerCounts::Now();
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
}

void ConnectedTest::TearDown() {
  MIVShutdown();
  MIVBrokerTestClearFailures();
  EXPECT_EQ(BrokerCounts::Now(), before_);
}

MIVContainerHandle NewTestContainer(const char* signature, void* object,
                                    MIVClientDeleteProc deleter) {
  auto newAtom = BrokerProc<MIVNewStringAtomProc>("MIVStringInterface", "NewStringAtom",
                                                  "MIVNewStringAtomProc");
  auto deleteAtom = BrokerProc<MIVDeleteStringAtomProc>("MIVStringInterface", "DeleteStringAtom",
                                                        "MIVDeleteStringAtomProc");
  auto newFull = BrokerProc<MIVNewFullContainerProc>("MIVContainerInterface", "NewFullContainer",
                                                     "MIVNewFullContainerV5Proc");
  MIVStringAtom sig = newAtom(signature);
  MIVContainerHandle c = nullptr;
  MIVErrorHandle error = newFull(&c, object, sig, deleter, sig, 0, nullptr, nullptr);
  // The atom is given back even when the call failed, since TearDown would otherwise count it as
  // left over.
  deleteAtom(sig);
  EXPECT_EQ(error, nullptr);
  return c;
}
