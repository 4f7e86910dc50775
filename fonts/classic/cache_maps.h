// The four cache maps of the font client (FontNameCache, StringCache, TranslatorCache and
// FontSetSyncCache, kept from TL4CLInit to TL4CLTerminate): their key orders, insertion with
// replacement, interned texts and the translators of code pages.
#pragma once

#include <cstdint>

#include "engines/core/miv_string.h"
#include "fonts/client/font_client_state.h"

namespace tl_classic {

// Key orders (negative, 0, positive), on nodes of each map.
int StringKeyOrder(const void* a, const void* b);
int FontNameKeyOrder(const void* a, const void* b);
int TranslatorKeyOrder(const void* a, const void* b);
int FontSetSyncKeyOrder(const void* a, const void* b);

// Lookups: the node or null (also when the client has no maps).
tl_client::StringNode* FindStringNode(const char* text) noexcept;
tl_client::FontNameNode* FindFontNameNode(uintptr_t kind, MIVContainerHandle fontSet,
                                          intptr_t index) noexcept;
tl_client::TranslatorNode* FindTranslatorNode(int32_t codePage) noexcept;
tl_client::FontSetSyncNode* FindFontSetSyncNode(MIVContainerHandle fontSet) noexcept;

// Insertions of a new node with these contents (the node takes over the references given, and
// takes one of its own on the font set);
// an equal key replaces the old node, which releases what it held. std::bad_alloc when the
// node cannot be allocated (the references given are then released), or when the client has no
// maps.
tl_client::FontNameNode* InsertFontName(uintptr_t kind, MIVContainerHandle fontSet,
                                        intptr_t index, MIVContainerHandle family,
                                        const char* name);
tl_client::FontSetSyncNode* InsertFontSetSync(MIVContainerHandle fontSet, uintptr_t count);
// Frees every node of FontNameCache (their families and font sets released); StringCache is
// left alone, so names handed out stay valid.
void FreeFontNameCacheNodes() noexcept;

// The text of an equal string kept in StringCache (added when new); 0 for a string without an
// atom. Pointers stay valid until the caches are freed. Lets exceptions pass.
const char* InternString(const MIVString& string);
// InternString of a temporary string of text; 0 for null text and on any failure.
const char* InternCString(const char* text) noexcept;

// The translator slot of code page's TranslatorCache node (added when new, with a translator
// from the code page's encoding to no font, or null when one cannot be made). Null only when
// the client has no maps or no node can be allocated.
MIVContainerHandle* GetCodePageTranslator(int32_t codePage);

}  // namespace tl_classic
