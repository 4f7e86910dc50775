// Process-wide state of the font client, kept from TL4CLInit to TL4CLTerminate: four cache maps,
// one record per predefined-encoding slot, and the default font set. All null when not started.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/core/miv_string.h"
#include "fonts/client/tl_classic.h"

namespace tl_client {

// Head of a cache map: the root node (null when empty) and a word the filling calls define.
struct CacheMapHead {
  void* root;
  uintptr_t word;
};

// Tree links every node starts with.
struct CacheNodeLinks {
  void* left;
  void* right;
  void* parent;
  uintptr_t colour;
};

struct FontNameNode {
  CacheNodeLinks links;
  uintptr_t nameKind;
  MIVContainerHandle fontSet;
  uintptr_t familyIndex;
  MIVContainerHandle family;  // a reference of its own
  const char* name;
  // A reference of its own on fontSet (null when refused), so that no other set can take over
  // the handle while the node holds the names and families of this one.
  MIVContainerHandle setReference;
};

struct StringNode {
  CacheNodeLinks links;
  MIVString string;
};

struct TranslatorNode {
  CacheNodeLinks links;
  uintptr_t codePage;
  MIVContainerHandle translator;  // a reference of its own
};

struct FontSetSyncNode {
  CacheNodeLinks links;
  MIVContainerHandle fontSet;
  uintptr_t syncCount;
  MIVContainerHandle setReference;  // as in FontNameNode
};

struct DefaultFontSetHolder {
  MIVContainerHandle fontSet;
};

struct FontClientState {
  CacheMapHead* fontNameCache = nullptr;
  CacheMapHead* stringCache = nullptr;
  CacheMapHead* translatorCache = nullptr;
  CacheMapHead* fontSetSyncCache = nullptr;
  TLEncodingRecord* encodingSlots[7] = {};  // kinds 2/3, 1, 0, 8, 9, 12, 13
  DefaultFontSetHolder* defaultFontSet = nullptr;
  // Objects handed out without a reference whose only keeper (a temporary font set) is gone:
  // one reference each, released by TL4CLFreeCaches.
  std::vector<MIVContainerHandle>* keptObjects = nullptr;
  bool started = false;
};

FontClientState& ClientState() noexcept;

// The slot of a predefined kind, or null for a kind without one.
TLEncodingRecord** EncodingSlot(uint32_t kind) noexcept;

}  // namespace tl_client
