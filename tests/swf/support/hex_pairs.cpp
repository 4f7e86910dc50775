/*
 * Parses hex text into bytes, skipping white space and throwing std::invalid_argument on other
 * characters or an odd number of digits.
 */
#include "tests/swf/support/hex_pairs.h"

#include <cctype>
#include <stdexcept>

namespace swftest {

std::vector<uint8_t> HexPairs(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits.push_back(c);
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      throw std::invalid_argument("not a hex digit in expected bytes: " + text);
    }
  }
  if (digits.size() % 2 != 0) throw std::invalid_argument("odd number of hex digits: " + text);
  std::vector<uint8_t> out;
  // Pairs are cut after the spaces are gone, so "0 A2 A" also reads as 0A 2A.
  for (size_t i = 0; i < digits.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace swftest
