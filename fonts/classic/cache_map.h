// The red-black tree behind the font client's cache maps. Nodes start with CacheNodeLinks
// (colour 0 red, 1 black) and live in broker memory; each map gives its key order and what a
// node releases when it is freed. Insertion is single-pass top-down (no recursion, no second
// pass up the tree), so it stays logarithmic however the keys arrive.
#pragma once

#include "fonts/client/font_client_state.h"

namespace tl_classic {

using tl_client::CacheMapHead;
using tl_client::CacheNodeLinks;

// Order of two nodes' keys: negative, 0 or positive as a orders before, equal to or after b.
using CacheKeyOrder = int (*)(const void* a, const void* b);
// Releases what the node holds and frees the node.
using CacheNodeFree = void (*)(void* node);

enum : uintptr_t { kCacheRed = 0, kCacheBlack = 1 };

// The node whose key equals key's (a node-shaped record with only the key filled in), or null.
void* CacheMapLookup(const CacheMapHead& head, const void* key, CacheKeyOrder order) noexcept;

// Puts node (links all zero, key and value filled in) into the map; a node with an equal key is
// replaced by it and freed with freeNode. Returns node.
void* CacheMapInsert(CacheMapHead& head, void* node, CacheKeyOrder order,
                     CacheNodeFree freeNode) noexcept;

}  // namespace tl_classic
