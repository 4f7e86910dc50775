/*
 * Builds expected byte vectors from bit strings and joins them.
 */
#include "tests/swf/support/geom_bits.h"

namespace geomtest {

std::vector<uint8_t> Bits(const std::string& bits) {
    std::vector<uint8_t> out;
    int used = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (used == 0) out.push_back(0);
        // The first digit of a byte lands in 0x80, so "0100 1000 1" gives 48 80; the spaces take
        // no bit.
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> used);
        used = (used + 1) % 8;
    }
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace geomtest
