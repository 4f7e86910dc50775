#pragma once
// Hex notation with bytes grouped freely: "0A2A BE05" and "0A 2A BE 05" are the same four bytes,
// so expected layouts can be grouped by field.
#include <cstdint>
#include <string>
#include <vector>

namespace swftest {

std::vector<uint8_t> HexPairs(const std::string& text);

}  // namespace swftest
