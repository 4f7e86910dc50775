/*
 * Reads numbers that are stored inside localised texts, after the last equals sign.
 */
#include "plugin/localized_strings.h"

#include <cstdlib>
#include <cstring>

namespace pelagon {

int32_t ReadLStrInteger(int32_t index) {
  const char* text = LStr(index);
  const char* equals = std::strrchr(text, '=');
  if (!equals) return 0;
  const long value = std::strtol(equals + 1, nullptr, 0);
  // A long may be wider than 32 bits, so 3000000000 gives 0 instead of being cut.
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace pelagon
