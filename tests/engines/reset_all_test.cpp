// Forgetting a broker without shut-down: destructors then call nothing, and the next start-up
// works as before.
#include <gtest/gtest.h>

#include "engines/core/miv_client.h"
#include "engines/core/miv_memory.h"
#include "engines/core/miv_string.h"
#include "engines/core/reset_all.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

TEST(ResetAll, DestructorsCallNothingUntilTheNextStartup) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  auto* name = new MIVString("reset-all probe");
  MIVStringAtom atom = name->Atom();
  void* block = MIVAllocOrThrow(16);
  int32_t blocks = MIVBrokerTestLiveBlocks();

  MIVResetAll();
  delete name;
  MIVFreeBlock(block);
  EXPECT_EQ(MIVBrokerTestAtomRefs(atom), 1);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
  MIVShutdown();

  // A new connection loads real procs again.
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  {
    MIVString again(atom, true);  // takes over the reference the reset left behind
  }
  EXPECT_EQ(MIVBrokerTestAtomRefs(atom), -1);
  MIVFreeBlock(block);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks - 1);
  MIVShutdown();
}

}  // namespace
