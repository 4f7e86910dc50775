// TL4CLInit, TL4CLTerminate and TL4CLFreeCaches.
#include "fonts/client/font_client_state.h"

#include <new>

#include "engines/core/miv_client.h"
#include "engines/core/miv_memory.h"
#include "fonts/client/tl_holders.h"

namespace tl_client {
namespace {

// Frees every node below node (post-order), letting dispose release what the node holds.
template <typename Node, typename Dispose>
void FreeNodes(void* node, Dispose&& dispose) noexcept {
  if (node == nullptr) return;
  auto* n = static_cast<Node*>(node);
  FreeNodes<Node>(n->links.left, dispose);
  FreeNodes<Node>(n->links.right, dispose);
  // MIVFreeBlock runs no destructor, so dispose must release everything the node owns. Both
  // children are freed first because their links are read from this node.
  dispose(*n);
  MIVFreeBlock(n);
}

// Clearing the caller's pointer makes a second call harmless and lets TL4CLInit see that the map
// is gone.
template <typename Node, typename Dispose>
void FreeMap(CacheMapHead*& head, Dispose&& dispose) noexcept {
  if (head == nullptr) return;
  FreeNodes<Node>(head->root, dispose);
  MIVFreeBlock(head);
  head = nullptr;
}

// The block is raw memory, so both fields are set by hand; a null root is an empty tree. Throws
// when there is no memory.
CacheMapHead* NewHead() {
  auto* head = static_cast<CacheMapHead*>(MIVAllocOrThrow(sizeof(CacheMapHead)));
  head->root = nullptr;
  head->word = 0;
  return head;
}

}  // namespace

FontClientState& ClientState() noexcept {
  static FontClientState state;
  return state;
}

// Gives the address of the slot, so a caller can fill it as well as read it. Kinds 2 and 3 share
// one slot; a kind without a slot gives null.
TLEncodingRecord** EncodingSlot(uint32_t kind) noexcept {
  TLEncodingRecord** slots = ClientState().encodingSlots;
  switch (kind) {
    case 2: case 3: return &slots[0];
    case 1: return &slots[1];
    case 0: return &slots[2];
    case 8: return &slots[3];
    case 9: return &slots[4];
    case 12: return &slots[5];
    case 13: return &slots[6];
    default: return nullptr;
  }
}

}  // namespace tl_client

using namespace tl_client;

int32_t TL4CLInit(MIVGetProcPtr getProc) noexcept {
  if (MIVStartup(getProc) == 0) return 0;
  FontClientState& s = ClientState();
  // A second start-up keeps the caches it finds: making new heads would lose the old maps.
  if (s.fontNameCache != nullptr) return 1;
  // If the third head cannot be allocated, the first two are freed, the null ones are skipped, and
  // the start-up above is undone. That leaves fontNameCache null, so a later call can begin
  // afresh.
  try {
    s.fontNameCache = NewHead();
    s.stringCache = NewHead();
    s.translatorCache = NewHead();
    s.fontSetSyncCache = NewHead();
    s.started = true;
    return 1;
  } catch (...) {
    TL4CLFreeCaches();
    MIVShutdown();
    return 0;
  }
}

void TL4CLTerminate() noexcept {
  FontClientState& s = ClientState();
  // The caches go first, while the broker client that their releases and frees rely on is still
  // connected.
  TL4CLFreeCaches();
  // Without a start of its own the client must not disconnect the plug-in's broker client.
  if (!s.started) return;
  s.started = false;
  MIVShutdown();
}

void TL4CLFreeCaches() noexcept {
  FontClientState& s = ClientState();
  FreeMap<FontNameNode>(s.fontNameCache, [](FontNameNode& n) {
    TLRelease(n.family);
    TLRelease(n.setReference);
  });
  // The string lives inside a raw block, so its destructor is called explicitly before the block
  // is freed.
  FreeMap<StringNode>(s.stringCache, [](StringNode& n) { n.string.~MIVString(); });
  FreeMap<TranslatorNode>(s.translatorCache, [](TranslatorNode& n) { TLRelease(n.translator); });
  FreeMap<FontSetSyncNode>(s.fontSetSyncCache,
                           [](FontSetSyncNode& n) { TLRelease(n.setReference); });
  for (TLEncodingRecord*& record : s.encodingSlots) {
    if (record == nullptr) continue;
    // The record is emptied before its contents are released, so it never points at freed memory.
    MIVContainerHandle encoding = record->encoding;
    void* buffer = record->buffer;
    record->encoding = nullptr;
    record->buffer = nullptr;
    MIVFreeBlock(buffer);
    TLRelease(encoding);
    MIVFreeBlock(record);
    record = nullptr;
  }
  if (s.keptObjects) {
    // The objects are released before the list that names them is deleted.
    for (MIVContainerHandle object : *s.keptObjects) TLRelease(object);
    delete s.keptObjects;
    s.keptObjects = nullptr;
  }
  if (s.defaultFontSet) {
    TLRelease(s.defaultFontSet->fontSet);
    delete s.defaultFontSet;
  }
  s.defaultFontSet = nullptr;
}
