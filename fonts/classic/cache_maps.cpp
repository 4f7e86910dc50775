/*
 * Keeps four caches as red-black trees: interned strings, font set names, code page translators
 * and font set counts. A lookup builds a node with only its key filled in and hands it to
 * CacheMapLookup; an insertion fills a zeroed node and gives it to the map, which frees an older
 * node with an equal key. The tree heads come from ClientState; without them lookups answer null
 * and insertions throw. Nodes own references, which their free functions drop.
 */
#include "fonts/classic/cache_maps.h"

#include <cstring>
#include <new>

#include "engines/core/miv_error.h"
#include "engines/core/miv_memory.h"
#include "fonts/classic/cache_map.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_holders.h"

namespace tl_classic {

using tl_client::ClientState;
using tl_client::FontNameNode;
using tl_client::FontSetSyncNode;
using tl_client::StringNode;
using tl_client::TranslatorNode;

namespace {

// Compares without subtracting, which could overflow: INT32_MIN against 1 gives -1 here.
template <typename T>
int Compare(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The block is raw broker memory, so the string is destroyed by hand before the block is freed.
void FreeStringNode(void* node) {
  auto* n = static_cast<StringNode*>(node);
  n->string.~MIVString();
  MIVFreeBlock(n);
}
// The name is left alone, because the node only borrows that pointer.
void FreeFontNameNode(void* node) {
  auto* n = static_cast<FontNameNode*>(node);
  tl_client::TLRelease(n->family);
  tl_client::TLRelease(n->setReference);
  MIVFreeBlock(n);
}
void FreeTranslatorNode(void* node) {
  auto* n = static_cast<TranslatorNode*>(node);
  tl_client::TLRelease(n->translator);
  MIVFreeBlock(n);
}
void FreeFontSetSyncNode(void* node) {
  tl_client::TLRelease(static_cast<FontSetSyncNode*>(node)->setReference);
  MIVFreeBlock(node);
}

// A zeroed node of type Node in broker memory.
template <typename Node>
Node* NewNode() {
  void* block = MIVAllocOrThrow(sizeof(Node));
  // CacheMapInsert needs null links, and colour 0 is red, the colour a new node starts with.
  std::memset(block, 0, sizeof(Node));
  return static_cast<Node*>(block);
}

CacheMapHead& RequireHead(CacheMapHead* head) {
  if (head == nullptr) ThrowBadAlloc();
  return *head;
}

}  // namespace

int StringKeyOrder(const void* a, const void* b) {
  // strcmp compares as unsigned bytes up to the first NUL.
  return std::strcmp(static_cast<const StringNode*>(a)->string.Text(),
                     static_cast<const StringNode*>(b)->string.Text());
}

int FontNameKeyOrder(const void* a, const void* b) {
  auto* x = static_cast<const FontNameNode*>(a);
  auto* y = static_cast<const FontNameNode*>(b);
  // Kinds count only as zero or nonzero: kinds 1 and 3 with the same set and index share one node.
  if (int o = Compare(x->nameKind != 0, y->nameKind != 0)) return o;
  if (int o = Compare(reinterpret_cast<uintptr_t>(x->fontSet),
                      reinterpret_cast<uintptr_t>(y->fontSet)))
    return o;
  // Compared as signed, so index -1, stored as all ones, sorts before 0.
  return Compare(static_cast<intptr_t>(x->familyIndex), static_cast<intptr_t>(y->familyIndex));
}

int TranslatorKeyOrder(const void* a, const void* b) {
  return Compare(static_cast<int32_t>(static_cast<const TranslatorNode*>(a)->codePage),
                 static_cast<int32_t>(static_cast<const TranslatorNode*>(b)->codePage));
}

int FontSetSyncKeyOrder(const void* a, const void* b) {
  return Compare(reinterpret_cast<uintptr_t>(static_cast<const FontSetSyncNode*>(a)->fontSet),
                 reinterpret_cast<uintptr_t>(static_cast<const FontSetSyncNode*>(b)->fontSet));
}

StringNode* FindStringNode(const char* text) noexcept {
  CacheMapHead* head = ClientState().stringCache;
  if (head == nullptr || text == nullptr) return nullptr;
  // A key-only node: the MIVString's text is read, its atom never touched.
  alignas(StringNode) unsigned char storage[sizeof(StringNode)] = {};
  auto* key = reinterpret_cast<StringNode*>(storage);
  struct Words {
    MIVStringAtom atom;
    const char* text;
  };
  // The copy below lays an atom and a text pointer over the string. Only the size is checked here,
  // so the order of Words must follow MIVString's own.
  static_assert(sizeof(MIVString) == sizeof(Words));
  Words words{nullptr, text};
  // The key lives in plain bytes, so no MIVString destructor runs on the borrowed text.
  std::memcpy(static_cast<void*>(&key->string), &words, sizeof words);
  return static_cast<StringNode*>(CacheMapLookup(*head, key, &StringKeyOrder));
}

FontNameNode* FindFontNameNode(uintptr_t kind, MIVContainerHandle fontSet,
                               intptr_t index) noexcept {
  CacheMapHead* head = ClientState().fontNameCache;
  if (head == nullptr) return nullptr;
  FontNameNode key{};
  key.nameKind = kind;
  key.fontSet = fontSet;
  key.familyIndex = static_cast<uintptr_t>(index);
  return static_cast<FontNameNode*>(CacheMapLookup(*head, &key, &FontNameKeyOrder));
}

TranslatorNode* FindTranslatorNode(int32_t codePage) noexcept {
  CacheMapHead* head = ClientState().translatorCache;
  if (head == nullptr) return nullptr;
  TranslatorNode key{};
  // Widened with its sign as in GetCodePageTranslator; the key order reads only the low 32 bits
  // back, so -1 stays -1.
  key.codePage = static_cast<uintptr_t>(static_cast<intptr_t>(codePage));
  return static_cast<TranslatorNode*>(CacheMapLookup(*head, &key, &TranslatorKeyOrder));
}

FontSetSyncNode* FindFontSetSyncNode(MIVContainerHandle fontSet) noexcept {
  CacheMapHead* head = ClientState().fontSetSyncCache;
  if (head == nullptr) return nullptr;
  FontSetSyncNode key{};
  key.fontSet = fontSet;
  return static_cast<FontSetSyncNode*>(CacheMapLookup(*head, &key, &FontSetSyncKeyOrder));
}

// Takes over the caller's reference on family even when it fails, hence the release in the catch.
// CacheMapInsert is noexcept, so that release cannot hit a family already in the map. The name is
// stored as a bare pointer and must outlive the node, as interned text does.
FontNameNode* InsertFontName(uintptr_t kind, MIVContainerHandle fontSet, intptr_t index,
                             MIVContainerHandle family, const char* name) {
  FontNameNode* node = nullptr;
  try {
    CacheMapHead& head = RequireHead(ClientState().fontNameCache);
    node = NewNode<FontNameNode>();
    node->nameKind = kind;
    node->fontSet = fontSet;
    node->setReference = tl_client::TLAddRef(fontSet);
    node->familyIndex = static_cast<uintptr_t>(index);
    node->family = family;
    node->name = name;
    return static_cast<FontNameNode*>(
        CacheMapInsert(head, node, &FontNameKeyOrder, &FreeFontNameNode));
  } catch (...) {
    tl_client::TLRelease(family);
    throw;
  }
}

FontSetSyncNode* InsertFontSetSync(MIVContainerHandle fontSet, uintptr_t count) {
  CacheMapHead& head = RequireHead(ClientState().fontSetSyncCache);
  auto* node = NewNode<FontSetSyncNode>();
  node->fontSet = fontSet;
  // The new reference is taken before the insertion frees an older node for the same set, so
  // replacing a count never drops the cache's last hold on the set.
  node->setReference = tl_client::TLAddRef(fontSet);
  node->syncCount = count;
  return static_cast<FontSetSyncNode*>(
      CacheMapInsert(head, node, &FontSetSyncKeyOrder, &FreeFontSetSyncNode));
}

namespace {
// Children go first, since their links are read from the node. The recursion stays shallow because
// the tree is balanced: a million nodes are at most about 40 levels deep.
void FreeFontNameTree(void* node) noexcept {
  if (node == nullptr) return;
  auto* n = static_cast<FontNameNode*>(node);
  FreeFontNameTree(n->links.left);
  FreeFontNameTree(n->links.right);
  FreeFontNameNode(n);
}
}  // namespace

void FreeFontNameCacheNodes() noexcept {
  CacheMapHead* head = ClientState().fontNameCache;
  if (head == nullptr) return;
  FreeFontNameTree(head->root);
  // The head stays in use, so the root must not point at freed nodes; the next insertion starts an
  // empty tree.
  head->root = nullptr;
}

const char* InternString(const MIVString& string) {
  if (string.Empty()) return nullptr;
  // This lookup must come first: inserting an equal string would free the old node and with it the
  // text pointers already handed out.
  if (StringNode* found = FindStringNode(string.Text())) return found->string.Text();
  CacheMapHead& head = RequireHead(ClientState().stringCache);
  auto* node = NewNode<StringNode>();
  new (&node->string) MIVString(string);
  CacheMapInsert(head, node, &StringKeyOrder, &FreeStringNode);
  return node->string.Text();
}

const char* InternCString(const char* text) noexcept {
  if (text == nullptr) return nullptr;
  try {
    MIVString temporary(text);
    // The result points into the cache node's string, not into the temporary, so it outlives this
    // call.
    return InternString(temporary);
  } catch (...) {
    return nullptr;
  }
}

// Returns the address of the slot, so a caller must still check the handle in it. A code page that
// failed once has a node holding null, and the next call finds that node and returns at once.
MIVContainerHandle* GetCodePageTranslator(int32_t codePage) {
  if (TranslatorNode* found = FindTranslatorNode(codePage)) return &found->translator;
  CacheMapHead& head = RequireHead(ClientState().translatorCache);
  MIVContainerHandle translator = nullptr;
  try {
    TLEncodingRef encoding = TLEncodingRef::FromCodePage(codePage);
    translator = TLTranslatorRef::New(encoding, TLFontDictRef()).Detach();
  } catch (...) {
    // Remembered as null, so the engine is not asked again for this code page.
    translator = nullptr;
  }
  TranslatorNode* node;
  // Until a node holds the translator nothing else would release it, so a failed allocation has to
  // do it here.
  try {
    node = NewNode<TranslatorNode>();
  } catch (...) {
    tl_client::TLRelease(translator);
    throw;
  }
  node->codePage = static_cast<uintptr_t>(static_cast<intptr_t>(codePage));
  node->translator = translator;
  CacheMapInsert(head, node, &TranslatorKeyOrder, &FreeTranslatorNode);
  return &node->translator;
}

}  // namespace tl_classic
