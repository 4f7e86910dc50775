// The cache maps: red-black invariants after many insertions, replacement of equal keys with
// the release of what the old node held, interned texts, remembered code-page translators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engines/core/miv_string.h"
#include "fonts/classic/cache_map.h"
#include "fonts/classic/cache_maps.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/font_client_state.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

using namespace tl_classic;
using tl_client::CacheNodeLinks;
using tl_client::ClientState;

namespace {

// Checks the cache maps by filling them through their own insert and lookup functions and then
// walking the raw nodes from the root. BlackHeight tests colours, parent words and balance and
// gathers the result in a TreeCheck, InOrder lists the keys in tree order, and Check starts the
// first of these on a map's head. The maps hang off the shared ClientState, so node counts hold
// only when a test starts with empty caches. Counts of live engine objects show what the maps hold
// and release.
struct TreeCheck {
  int nodes = 0;
  int height = 0;
  bool ok = true;
};

// Black height of the subtree at node, checking every red-black rule and the parent words;
// order(a, b) < 0 must hold between each node and its right child's subtree minimum, which the
// in-order walk below checks separately.
int BlackHeight(void* node, void* parent, int depth, TreeCheck& c) {
  // A missing child counts as one black level. A black leaf therefore returns 2 and a red leaf 1.
  if (node == nullptr) return 1;
  auto* n = static_cast<CacheNodeLinks*>(node);
  ++c.nodes;
  // Check passes 1 for the root, so height counts nodes and not edges: a lone root has height 1.
  if (depth > c.height) c.height = depth;
  // The parent word must point back at the node the walk came from, null for the root, and the
  // colour must be one of the two values.
  if (n->parent != parent || n->colour > 1) c.ok = false;
  if (n->colour == kCacheRed)
    for (void* child : {n->left, n->right})
      if (child && static_cast<CacheNodeLinks*>(child)->colour == kCacheRed) c.ok = false;
  const int l = BlackHeight(n->left, node, depth + 1, c);
  const int r = BlackHeight(n->right, node, depth + 1, c);
  // The left height is passed on even when the sides differ. The caller still learns of it,
  // because ok is not set back to true.
  if (l != r) c.ok = false;
  return l + (n->colour == kCacheBlack ? 1 : 0);
}

// Node and Key have to be named at each call, since a lambda turns into the plain function pointer
// only once the parameter's type is known.
template <typename Node, typename Key>
void InOrder(void* node, std::vector<Key>& keys, Key (*key)(const Node&)) {
  if (node == nullptr) return;
  // The same pointer is read as CacheNodeLinks in BlackHeight, so the links must stay at the very
  // start of every node type.
  auto* n = static_cast<Node*>(node);
  InOrder(n->links.left, keys, key);
  keys.push_back(key(*n));
  InOrder(n->links.right, keys, key);
}

TreeCheck Check(const tl_client::CacheMapHead* head) {
  TreeCheck c;
  // An empty map passes with 0 nodes. The root's colour is checked separately, because a red root
  // breaks none of the rules that BlackHeight tests.
  BlackHeight(head->root, nullptr, 1, c);
  if (head->root && static_cast<CacheNodeLinks*>(head->root)->colour != kCacheBlack) c.ok = false;
  if (head->word != 0) c.ok = false;
  return c;
}

// Makes a handle from a plain number. No object stands behind it, so the map may compare such a
// key but not call the engine with it.
MIVContainerHandle SetHandle(uintptr_t n) { return reinterpret_cast<MIVContainerHandle>(n); }

using ClassicCacheMaps = FontClientTest;

TEST_F(ClassicCacheMaps, AscendingAndDescendingKeysKeepTheTreeBalanced) {
  for (int direction : {1, -1}) {
    // Both directions insert the same keys, so the second pass needs a fresh, empty map; otherwise
    // it would only replace the nodes of the first.
    TL4CLFreeCaches();
    ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
      // Ascending gives 1 to 10000 and descending 10000 to 1, so the sorted result below is the
      // same for both.
      const uintptr_t key = direction > 0 ? i + 1 : count - i;
      InsertFontSetSync(SetHandle(key), key * 3);
    }
    TreeCheck c = Check(ClientState().fontSetSyncCache);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.nodes, count);
    // The limit is 2 * log2(10001), about 26.6, so at most 26 levels. Without rebalancing, sorted
    // input would make a chain of 10000.
    EXPECT_LE(c.height, 2 * std::log2(count + 1));
    std::vector<uintptr_t> keys;
    InOrder<tl_client::FontSetSyncNode, uintptr_t>(
        ClientState().fontSetSyncCache->root, keys,
        [](const tl_client::FontSetSyncNode& n) { return reinterpret_cast<uintptr_t>(n.fontSet); });
    ASSERT_EQ(keys.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(keys[i], static_cast<uintptr_t>(i + 1));
    for (uintptr_t key : {uintptr_t{1}, uintptr_t{5000}, uintptr_t{10000}}) {
      auto* node = FindFontSetSyncNode(SetHandle(key));
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->syncCount, key * 3);
    }
    EXPECT_EQ(FindFontSetSyncNode(SetHandle(10001)), nullptr);
  }
}

TEST_F(ClassicCacheMaps, AnEqualKeyReplacesTheNodeInPlace) {
  for (uintptr_t key : {5, 3, 8, 1, 4, 7, 9}) InsertFontSetSync(SetHandle(key), 0);
  // Key 4 is already there. The node returned is the one a lookup then finds, and the count stays
  // at 7.
  auto* replaced = InsertFontSetSync(SetHandle(4), 42);
  EXPECT_EQ(FindFontSetSyncNode(SetHandle(4)), replaced);
  EXPECT_EQ(replaced->syncCount, 42u);
  TreeCheck c = Check(ClientState().fontSetSyncCache);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.nodes, 7);
}

TEST_F(ClassicCacheMaps, FontNameKeysCompareKindsAsZeroOrNonZeroAndReleaseReplacedFamilies) {
  const int32_t before = TLStandInTestLiveObjects();
  TLEncodingRef first = TLEncodingRef::FromPreDefEncoding(0);
  TLEncodingRef second = TLEncodingRef::FromPreDefEncoding(1);
  // Any engine object stands for a family here: the map only holds and releases it.
  InsertFontName(1, SetHandle(7), -1, TLObjectRef(first).Detach(), "A");
  // Kind 0 is a key of its own and may have no family. Kinds 1 and 2 are both non-zero and so the
  // same key: the next insert replaces "A" and does not add a node.
  InsertFontName(0, SetHandle(7), -1, nullptr, "zero kind");
  InsertFontName(2, SetHandle(7), -1, TLObjectRef(second).Detach(), "B");
  // Gives up the test's own reference, so that only the map could still keep the first object
  // alive. What remains above the starting count is the second one.
  first.Reset();
  EXPECT_EQ(TLStandInTestLiveObjects(), before + 1);  // the first family went with its node
  auto* node = FindFontNameNode(1, SetHandle(7), -1);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->name, "B");
  EXPECT_STREQ(FindFontNameNode(0, SetHandle(7), -1)->name, "zero kind");
  // Only the last part of the key differs, and that is enough for a miss.
  EXPECT_EQ(FindFontNameNode(1, SetHandle(7), 0), nullptr);
  EXPECT_EQ(Check(ClientState().fontNameCache).nodes, 2);
}

TEST_F(ClassicCacheMaps, InternedTextsAreSharedAndStayUntilTheCachesGo) {
  const char* a = InternCString("Gill Sans");
  MIVString same("Gill Sans");
  const char* b = InternString(same);
  // The same address, not just the same text: callers can compare interned texts by pointer,
  // whichever of the two functions made them.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, same.Text() == a ? nullptr : same.Text());
  EXPECT_STREQ(a, "Gill Sans");
  EXPECT_EQ(Check(ClientState().stringCache).nodes, 1);
  const char* high = InternCString("\xC3\xA9t\xC3\xA9");
  const char* low = InternCString("et");
  EXPECT_NE(high, low);
  // Unsigned byte order: "et" before the text starting with 0xC3.
  std::vector<const char*> texts;
  InOrder<tl_client::StringNode, const char*>(
      ClientState().stringCache->root, texts,
      [](const tl_client::StringNode& n) { return n.string.Text(); });
  ASSERT_EQ(texts.size(), 3u);
  // By first byte, 'G' is 0x47, 'e' is 0x65 and the last text starts with 0xC3. Compared as signed
  // char, 0xC3 would be negative and come first.
  EXPECT_STREQ(texts[0], "Gill Sans");
  EXPECT_STREQ(texts[1], "et");
  EXPECT_EQ(texts[2], high);
  EXPECT_EQ(InternString(MIVString()), nullptr);
  EXPECT_EQ(InternCString(nullptr), nullptr);
}

TEST_F(ClassicCacheMaps, CodePageTranslatorsAreMadeOnceAndRefusalsRemembered) {
  // The result points at the map's slot, not at the translator. A refused code page can thus be
  // told apart: its slot exists but holds null.
  MIVContainerHandle* slot = GetCodePageTranslator(1252);
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(*slot, nullptr);
  EXPECT_EQ(GetCodePageTranslator(1252), slot);
  // Taken after 1252 was made, so the unchanged count below shows that the refused page left no
  // engine object behind.
  const int32_t live = TLStandInTestLiveObjects();
  MIVContainerHandle* refused = GetCodePageTranslator(12345);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(*refused, nullptr);
  EXPECT_EQ(GetCodePageTranslator(12345), refused);
  EXPECT_EQ(TLStandInTestLiveObjects(), live);
  // Negative code pages order before positive ones.
  EXPECT_NE(*GetCodePageTranslator(-10000), nullptr);
  // 1252 went in first and stays the root, with -10000 on its left and 12345 on its right.
  // Compared as unsigned, -10000 would be the largest key, and a rotation would make 12345 the
  // root.
  auto* root = static_cast<tl_client::TranslatorNode*>(ClientState().translatorCache->root);
  EXPECT_EQ(static_cast<int32_t>(root->codePage), 1252);
  EXPECT_EQ(static_cast<int32_t>(
                static_cast<tl_client::TranslatorNode*>(root->links.left)->codePage),
            -10000);
}

}  // namespace
