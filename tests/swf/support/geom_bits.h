#pragma once
// Hand-worked bit layouts: "0100 1000 1" -> bytes, most significant bit first, the last byte
// padded with 0 bits as the writer pads it.
#include <cstdint>
#include <string>
#include <vector>

namespace geomtest {

std::vector<uint8_t> Bits(const std::string& bits);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

}  // namespace geomtest
