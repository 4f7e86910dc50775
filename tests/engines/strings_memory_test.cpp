// String atom holders, hexadecimal names, broker memory, shared buffers and progress.
#include <gtest/gtest.h>

#include <new>

#include "engines/core/miv_error.h"
#include "engines/core/miv_memory.h"
#include "engines/core/miv_string.h"
#include "engines/core/progress.h"
#include "engines/core/shared_buffer.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CMIVError;

TEST(HexName, TwoDigitsPerByteOfAnAddress) {
  // Two characters for "0x", sixteen digits and the closing zero make 19 where an address has 8
  // bytes; the literals below assume that size.
  char text[2 * sizeof(uintptr_t) + 3];
  MIVFormatHexName(0, text);
  EXPECT_STREQ(text, "0x0000000000000000");
  MIVFormatHexName(UINTPTR_MAX, text);
  EXPECT_STREQ(text, "0xffffffffffffffff");
  MIVFormatHexName(0x0123456789abcdefu, text);
  EXPECT_STREQ(text, "0x0123456789abcdef");
  MIVFormatHexName(0xA0u, text);
  EXPECT_STREQ(text, "0x00000000000000a0");
}

class Strings : public ConnectedTest {};

TEST_F(Strings, HoldersKeepOneReference) {
  LookupCounter none;
  {
    MIVString empty;
    MIVString copy(empty);
    EXPECT_EQ(copy.Atom(), nullptr);
    EXPECT_EQ(copy.Text(), nullptr);
  }
  MIVString a("shared text");
  MIVString b("shared text");
  EXPECT_EQ(a.Atom(), b.Atom());
  EXPECT_EQ(a.Text(), b.Text());
  // Equal texts share one atom, and each holder has one reference on it. When a takes another text
  // its reference goes, and the count drops from 2 to 1.
  EXPECT_EQ(MIVBrokerTestAtomRefs(a.Atom()), 2);
  a = a;  // self-assignment keeps the atom alive
  EXPECT_EQ(MIVBrokerTestAtomRefs(a.Atom()), 2);
  EXPECT_STREQ(a.Text(), "shared text");
  a = "another";
  EXPECT_EQ(MIVBrokerTestAtomRefs(b.Atom()), 1);
  MIVString adopted(BrokerProc<MIVNewStringAtomProc>("MIVStringInterface", "NewStringAtom",
                                                     "MIVNewStringAtomProc")("adopted"),
                    true);
  EXPECT_EQ(MIVBrokerTestAtomRefs(adopted.Atom()), 1);
  // The flag tells whether an existing reference is taken over: with true the count above stays at
  // 1, with false the holder adds its own and it becomes 2.
  MIVString taken(adopted.Atom(), false);
  EXPECT_EQ(MIVBrokerTestAtomRefs(adopted.Atom()), 2);
}

TEST_F(Strings, ARefusedAtomIsBadAlloc) {
  MIVBrokerTestFailAllocations(1);
  EXPECT_THROW(MIVString("no memory"), std::bad_alloc);
}

TEST_F(Strings, ClientObjectsLiveInBrokerMemory) {
  struct Object : MIV_T_NMT::CMIVVirtualClientBase {
    int value = 5;
  };
  int32_t blocks = MIVBrokerTestLiveBlocks();
  auto* o = new Object();
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks + 1);
  delete o;
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
  // The failure is set up after the first object is gone, so that it hits the allocation made by
  // the next new.
  MIVBrokerTestFailAllocations(1);
  EXPECT_THROW(new Object(), std::bad_alloc);
}

TEST_F(Strings, SharedBuffersGiveTheMemoryBackWhenTheyCannotBeMade) {
  // A lambda without captures converts to a plain function pointer but cannot carry a counter, so
  // the counter is a static. It is set to 0 again for repeated runs in one process.
  static int released = 0;
  released = 0;
  char memory[16];
  auto release = [](void*) { ++released; };
  MIVSharedBufferHandle b = MIVNewSharedBuffer(16, memory, release, 0);
  ASSERT_NE(b, nullptr);
  BrokerProc<MIVSharedBuffReleaseProc>("MIVSharedBuffInterface", "Release",
                                       "MIVSharedBuffReleaseProc")(b);
  EXPECT_EQ(released, 1);

  MIVBrokerTestFailProc("MIVSharedBuffNewBufferV2Proc", "", "", 0);
  EXPECT_THROW(MIVNewSharedBuffer(16, memory, release, 0), std::bad_alloc);
  // The failed call has run the release itself, so its caller must not free the memory again.
  EXPECT_EQ(released, 2);
  MIVBrokerTestClearFailures();

  MIVBrokerTestUnregister("MIVSharedBuffInterface");
  try {
    MIVNewSharedBuffer(16, memory, release, 0);
    FAIL();
  } catch (const CMIVError& e) {
    // After start-up a missing proc is the broker client's empty-message error.
    EXPECT_TRUE(e.Matches("MIV", 0));
  }
  EXPECT_EQ(released, 3);
  MIVBrokerTestReregister("MIVSharedBuffInterface");
}

class CountingProgress : public MIV_T_NMT::MIVClientProgress {
 public:
  static inline int destroyed = 0;
  static inline bool fail = false;
  ~CountingProgress() override { ++destroyed; }
  bool Update(float fraction, int32_t, int32_t) override {
    if (fail) throw KSTException("progress failed");
    return fraction >= 1.0f;
  }
};

TEST_F(Strings, ProgressReachesTheProgramAndItsFailuresNeverStopTheEngine) {
  auto update = BrokerProc<MIVProgressUpdateProc>("MIVProgressInterface", "Update",
                                                  "MIVProgressUpdateProc");
  CountingProgress::destroyed = 0;
  {
    MIV_T_NMT::CMIVProgress progress(new CountingProgress());
    EXPECT_EQ(update(progress.Handle(), 0.5f, 0, 0), 0);
    EXPECT_EQ(update(progress.Handle(), 1.0f, 0, 0), 1);
    CountingProgress::fail = true;
    // A failed Update answers 0, the same as the 0.5 call, and not the 1 that this fraction gives
    // otherwise. The exception does not reach the caller of the proc.
    EXPECT_EQ(update(progress.Handle(), 1.0f, 0, 0), 0);
    CountingProgress::fail = false;
  }
  EXPECT_EQ(CountingProgress::destroyed, 1);

  MIVBrokerTestFailProc("MIVProgressNewClientProgressProc", "", "", 0);
  try {
    MIV_T_NMT::CMIVProgress refused(new CountingProgress());
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "couldn't construct CMIVProgress");
  }
  // The progress object is given away with the constructor call, so it is destroyed once even
  // though no wrapper came into being.
  EXPECT_EQ(CountingProgress::destroyed, 2);
}

}  // namespace
