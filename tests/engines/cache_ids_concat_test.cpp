// Cache-ID holders and the joining of two broker strings.
#include <gtest/gtest.h>

#include "engines/core/cache_id.h"
#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/core/string_concat.h"
#include "platform/broker/cache_test_controls.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CMIVCacheID;
using MIV_T_NMT::CMIVError;

// Checks that cache-ID holders share one broker ID by counting references, and that joining two
// strings yields the interned text without leaving broker memory behind. Both groups compare the
// broker's live counts before and after, and inject failures or remove an interface to reach the
// error paths. Such changes are undone within the test, since the broker's state outlasts it.
class CacheIDs : public ConnectedTest {};

TEST_F(CacheIDs, HoldersShareOneIDAndReleaseItOnce) {
  int32_t live = MIVBrokerTestLiveCacheIDs();
  {
    CMIVCacheID id;
    EXPECT_EQ(MIVBrokerTestLiveCacheIDs(), live + 1);
    EXPECT_EQ(MIVBrokerTestCacheIDRefs(id.ID()), 1);
    CMIVCacheID copy(id);
    EXPECT_EQ(MIVBrokerTestCacheIDRefs(id.ID()), 2);
    copy = copy;  // the reference is taken before the old one is dropped
    EXPECT_EQ(MIVBrokerTestCacheIDRefs(id.ID()), 2);
    EXPECT_EQ(MIVBrokerTestCacheIDNoPurge(id.ID()), 0);
    // Marked through the copy and read through the first holder, which works because both name the
    // same ID.
    copy.MarkNoPurge();
    EXPECT_EQ(MIVBrokerTestCacheIDNoPurge(id.ID()), 1);
  }
  EXPECT_EQ(MIVBrokerTestLiveCacheIDs(), live);
}

TEST_F(CacheIDs, ARefusedIDAndAMissingInterfaceAreErrors) {
  MIVBrokerTestFailAllocations(1);
  try {
    CMIVCacheID id;
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "couldn't create cacheID");
    EXPECT_STREQ(e.GetComponent().Text(), "");
  }
  // Cleared before the next case, so that the second error can only come from the missing
  // interface.
  MIVBrokerTestClearFailures();
  MIVBrokerTestUnregister("MIVCacheInterface");
  EXPECT_THROW(CMIVCacheID{}, CMIVError);
  MIVBrokerTestReregister("MIVCacheInterface");
}

TEST_F(CacheIDs, AHolderOutlivingItsBrokerCallsNothing) {
  int32_t live = MIVBrokerTestLiveCacheIDs();
  // On the heap so that the holder can be destroyed at a chosen moment, after the shutdown.
  auto* id = new CMIVCacheID();
  MIVCacheID raw = id->ID();
  MIVShutdown();
  delete id;  // the broker is gone: nothing is released
  EXPECT_EQ(MIVBrokerTestCacheIDRefs(raw), 1);
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  // The holder left its reference behind, so the test drops it by hand; otherwise the live count
  // could not return to its start.
  BrokerProc<MIVCacheReleaseProc>("MIVCacheInterface", "Release", "MIVCacheReleaseProc")(raw);
  EXPECT_EQ(MIVBrokerTestLiveCacheIDs(), live);
}

class Concat : public ConnectedTest {};

TEST_F(Concat, JoinsTextsInBrokerMemoryAndGivesTheMemoryBack) {
  int32_t blocks = MIVBrokerTestLiveBlocks();
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  const Case cases[] = {{"Typeloom", "Sans", "TypeloomSans"}, {"", "x", "x"}, {"x", "", "x"}};
  for (const Case& k : cases) {
    MIVString joined = MIVConcatStrings(MIVString(k.a), MIVString(k.b));
    EXPECT_STREQ(joined.Text(), k.joined);
    // Pointer equality: the joined text is the same atom text that a direct MIVString of it gives.
    EXPECT_EQ(joined.Text(), MIVString(k.joined).Text());  // the interned text
  }
  EXPECT_STREQ(MIVConcatStrings(MIVString(), MIVString("y")).Text(), "y");
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);

  // Fails the temporary block, which surfaces as std::bad_alloc and not as a CMIVError, with no
  // block left over.
  MIVBrokerTestFailBlockAllocations(1);
  EXPECT_THROW(MIVConcatStrings(MIVString("a"), MIVString("b")), std::bad_alloc);
  MIVBrokerTestClearFailures();
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
}

}  // namespace
