#include "fonts/classic/cache_map.h"

namespace tl_classic {
namespace {

CacheNodeLinks* L(void* node) { return static_cast<CacheNodeLinks*>(node); }
bool IsRed(void* node) { return node != nullptr && L(node)->colour == kCacheRed; }

// Addresses of the words that point to the node being examined, its parent and grandparent;
// the head's root word counts as a link.
struct CacheMapCursor {
  void** link;
  void** parent;
  void** grand;
};

// The child at childLink takes the place of its parent at parentLink; returns parentLink, which
// now holds the child.
void** CacheMapRotate(void** childLink, void** parentLink) {
  void* child = *childLink;
  void* parent = *parentLink;
  *parentLink = child;
  L(child)->parent = L(parent)->parent;
  if (L(parent)->left == child) {
    L(parent)->left = L(child)->right;
    if (L(parent)->left) L(L(parent)->left)->parent = parent;
    L(child)->right = parent;
  } else {
    L(parent)->right = L(child)->left;
    if (L(parent)->right) L(L(parent)->right)->parent = parent;
    L(child)->left = parent;
  }
  L(parent)->parent = child;
  return parentLink;
}

void CacheMapSplit(CacheMapCursor& c) {
  void* node = *c.link;
  L(node)->colour = kCacheRed;
  if (L(node)->left) L(L(node)->left)->colour = kCacheBlack;
  if (L(node)->right) L(L(node)->right)->colour = kCacheBlack;
  if (c.grand == nullptr || !IsRed(*c.parent)) return;
  void* parent = *c.parent;
  void* grand = *c.grand;
  L(grand)->colour = kCacheRed;
  const bool nodeIsLeft = L(parent)->left == node;
  const bool parentIsLeft = L(grand)->left == parent;
  if (nodeIsLeft != parentIsLeft) CacheMapRotate(c.link, c.parent);
  c.link = CacheMapRotate(c.parent, c.grand);
  L(*c.link)->colour = kCacheBlack;
}

}  // namespace

void* CacheMapLookup(const CacheMapHead& head, const void* key, CacheKeyOrder order) noexcept {
  void* node = head.root;
  while (node) {
    const int o = order(node, key);
    if (o == 0) return node;
    node = o > 0 ? L(node)->left : L(node)->right;
  }
  return nullptr;
}

void* CacheMapInsert(CacheMapHead& head, void* node, CacheKeyOrder order,
                     CacheNodeFree freeNode) noexcept {
  CacheMapCursor c{&head.root, nullptr, nullptr};
  while (*c.link) {
    void* at = *c.link;
    if (IsRed(L(at)->left) && IsRed(L(at)->right)) CacheMapSplit(c);
    at = *c.link;
    const int o = order(node, at);
    if (o == 0) {
      // The new node takes the old one's place, links and colour; the shape stays.
      *c.link = node;
      L(node)->colour = L(at)->colour == kCacheRed ? kCacheRed : kCacheBlack;
      L(node)->parent = L(at)->parent;
      L(node)->left = L(at)->left;
      L(node)->right = L(at)->right;
      if (L(node)->left) L(L(node)->left)->parent = node;
      if (L(node)->right) L(L(node)->right)->parent = node;
      freeNode(at);
      return node;
    }
    c.grand = c.parent;
    c.parent = c.link;
    c.link = o < 0 ? &L(at)->left : &L(at)->right;
  }
  *c.link = node;
  L(node)->parent = c.parent ? *c.parent : nullptr;
  CacheMapSplit(c);
  L(head.root)->colour = kCacheBlack;
  return node;
}

}  // namespace tl_classic
