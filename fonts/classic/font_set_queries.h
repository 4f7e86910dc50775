// Font-set, family and search procs of the font engine as the classic calls use them; each
// throws the proc's error. Handles found come without a reference unless a holder is returned.
#pragma once

#include <cstdint>
#include <cstring>

#include "fonts/classic/tl_object_ref.h"
#include "platform/broker/tl_font_set_procs.h"

namespace tl_classic {

// The given set, or a new one (flag 1) for 0; the holder releases it when the call ends.
TLFontSetRef SetOrTemporary(MIVContainerHandle fontSet);
// found, kept by the client until TL4CLFreeCaches when the set it came from was temporary
// (given is 0): the temporary set is released when the call ends.
MIVContainerHandle KeepIfTemporary(MIVContainerHandle given, MIVContainerHandle found);

// Grouping of a family list: 0 for exactly "familyname" (terminator included), 1 otherwise.
inline uint32_t GroupingOf(const char* key) {
  return key != nullptr && std::strcmp(key, "familyname") == 0 ? 0 : 1;
}

TLEncodingRef EncodingFromCMap(const TLCMapRef& cmap);
void AddDirectories(const TLFontSetRef& set, const TLDirectoryEntry* entries, int32_t count,
                    const char16_t* extra);

}  // namespace tl_classic
