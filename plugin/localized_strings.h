// The exporter's localised texts: an index into the keyed-text table registered with the host's
// string cache at start-up. Lookups give the host's language where the resource carries it.
#pragma once

#include <cstdint>

#include "platform/tessary/mod_q.h"

namespace pelagon {

inline constexpr int32_t kLStrCount = 206;
inline constexpr int32_t kLStrResourceId = 5031;

// Holds the table's address before registration and the host's cache while registered; its
// address is what Q_ZRegisterLStrCache and Q_ZUnregisterLStrCache take.
extern void* gStringCache;

const Q_LStrTable& BuiltInStringTable();

// The text of entry `index`, ready for display or Q_SubString; "" for an unknown index.
inline const char* LStr(int32_t index) { return Q_ZLookupLStrCache(gStringCache, index, 0, 0); }

// The number after the last "=" of an entry (strtol, base 0); 0 when there is none.
int32_t ReadLStrInteger(int32_t index);

}  // namespace pelagon
