// Start-up and shut-down of the font client and what they do to the process-wide caches.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "engines/core/miv_memory.h"
#include "engines/core/miv_string.h"

#include "engines/core/miv_client.h"
#include "engines/generated/tl_tables.h"
#include "fonts/client/font_client_state.h"
#include "fonts/client/tl_classic.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

using tl_client::ClientState;

// True when the client holds nothing: all encoding slots, the four map heads and the default font
// set are null.
bool NoState() {
  const auto& s = ClientState();
  for (auto* slot : s.encodingSlots)
    if (slot) return false;
  return !s.fontNameCache && !s.stringCache && !s.translatorCache && !s.fontSetSyncCache &&
         !s.defaultFontSet;
}

bool Connected() { return GetTLBaseInterface() != nullptr; }

class FontClientStartup : public ::testing::Test {
 protected:
  void SetUp() override { before_ = ObjectCounts::Now(); }
  // Each test ends the client itself. This only disarms injected failures, then checks that no
  // state and no counted object is left behind.
  void TearDown() override {
    MIVBrokerTestClearFailures();
    EXPECT_TRUE(NoState());
    EXPECT_EQ(ObjectCounts::Now(), before_);
  }
  ObjectCounts before_{};
};

TEST_F(FontClientStartup, NullGetProcCreatesNothing) {
  EXPECT_EQ(TL4CLInit(nullptr), 0);
  EXPECT_TRUE(NoState());
  TL4CLTerminate();
}

TEST_F(FontClientStartup, InitCreatesFourEmptyHeadsAndTerminateFreesThem) {
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  const auto& s = ClientState();
  for (auto* head : {s.fontNameCache, s.stringCache, s.translatorCache, s.fontSetSyncCache}) {
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->root, nullptr);
    EXPECT_EQ(head->word, 0u);
  }
  EXPECT_EQ(s.encodingSlots[0], nullptr);
  EXPECT_EQ(s.defaultFontSet, nullptr);
  TL4CLTerminate();
  EXPECT_FALSE(Connected());
}

TEST_F(FontClientStartup, ASecondInitKeepsTheCachesItFinds) {
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  auto* head = ClientState().fontNameCache;
  TLEncodingRecord* record = TLGetPreDefEncoding(3);
  ASSERT_NE(record, nullptr);
  // Counted once the encoding exists, so a second start that made new heads would raise the
  // number. The single TL4CLTerminate below has to undo both starts, which TearDown checks.
  const int32_t blocks = MIVBrokerTestLiveBlocks();
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  EXPECT_EQ(ClientState().fontNameCache, head);
  EXPECT_EQ(TLGetPreDefEncoding(3), record);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
  TL4CLTerminate();
}

TEST_F(FontClientStartup, TerminateWithoutAStartLeavesThePlugInsConnectionAlone) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  // The test opened the connection itself through MIVStartup, so the client has no start of its
  // own to undo, and MIVShutdown closes the connection at the end.
  TL4CLTerminate();
  EXPECT_TRUE(Connected());
  TL4CLFreeCaches();
  TL4CLFreeCaches();
  MIVShutdown();
}

TEST_F(FontClientStartup, OutOfMemoryForTheHeadsUndoesTheStart) {
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);  // so the start-up itself allocates nothing
  MIVBrokerTestFailAllocations(1);
  EXPECT_EQ(TL4CLInit(&MIVBrokerGetProc), 0);
  EXPECT_TRUE(NoState());
  // The failed start also ends the connection that MIVStartup opened, so no shutdown follows here.
  EXPECT_FALSE(Connected());
}

TEST_F(FontClientStartup, TerminateReleasesPredefinedEncodingsAndANewStartMakesNewOnes) {
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  // Counted after the start, so the two encodings requested below are the only difference, with
  // one engine object each.
  const int32_t engineObjects = TLStandInTestLiveObjects();
  ASSERT_NE(TLGetPreDefEncoding(1), nullptr);
  ASSERT_NE(TLGetPreDefEncoding(2), nullptr);
  EXPECT_EQ(TLStandInTestLiveObjects(), engineObjects + 2);
  TL4CLTerminate();
  EXPECT_EQ(TLStandInTestLiveObjects(), engineObjects);
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  // Slots are filled on request, so after the new start slot 1 stays null until encoding 1 is
  // asked for again.
  EXPECT_EQ(ClientState().encodingSlots[1], nullptr);
  ASSERT_NE(TLGetPreDefEncoding(1), nullptr);
  EXPECT_EQ(TLStandInTestLiveObjects(), engineObjects + 1);
  TL4CLTerminate();
}

}  // namespace

namespace {

using tl_client::CacheMapHead;
using tl_client::FontNameNode;
using tl_client::StringNode;

// Nodes as the classic calls that fill the maps leave them: in broker memory, linked below the
// head, each holding its own reference.
template <typename Node>
Node* NewNode(void* parent) {
  // No constructor runs here. The bytes are zeroed, so links and handles start as null, and a
  // string member has to be built in place by the caller, who also links the node from its parent
  // or from the head.
  auto* n = static_cast<Node*>(MIVAllocOrThrow(sizeof(Node)));
  std::memset(static_cast<void*>(n), 0, sizeof(Node));
  n->links.parent = parent;
  return n;
}

// One tree has a left child and the other a right child, so freeing has to follow both links. It
// also meets a name node whose family is null.
TEST_F(FontClientStartup, FreeingTheCachesReleasesWhatEveryNodeHolds) {
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  CacheMapHead* names = ClientState().fontNameCache;
  auto* root = NewNode<FontNameNode>(nullptr);
  auto* left = NewNode<FontNameNode>(root);
  root->links.left = left;
  names->root = root;
  MIVContainerHandle family = nullptr;
  ASSERT_EQ(TLStandInNewFontFromName("DejaVu Sans", nullptr, &family), nullptr);
  // No further reference is taken and the test never releases family itself, so freeing the node
  // must drop the last one.
  left->family = family;  // the node's reference
  const int32_t atoms = MIVBrokerTestLiveAtoms();
  CacheMapHead* strings = ClientState().stringCache;
  auto* s1 = NewNode<StringNode>(nullptr);
  new (&s1->string) MIVString("Standard Font Family");
  auto* s2 = NewNode<StringNode>(s1);
  new (&s2->string) MIVString("Standard Font Style");
  s1->links.right = s2;
  strings->root = s1;
  EXPECT_EQ(MIVBrokerTestLiveAtoms(), atoms + 2);
  TL4CLFreeCaches();
  // The node held the last reference, so the expected answer is -1 rather than a count.
  EXPECT_EQ(MIVBrokerTestContainerRefs(family), -1);
  EXPECT_TRUE(NoState());
  TL4CLFreeCaches();  // a second time finds nothing to do
  TL4CLTerminate();
}

}  // namespace
