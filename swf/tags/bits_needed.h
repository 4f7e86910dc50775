#pragma once
#include <cstdint>
#include <initializer_list>

// Significant bits of |value| (1 for 0, 1 and -1; at most 32). A signed field holding values up
// to m in magnitude takes BitsNeeded(m) + 1 bits.
uint32_t BitsNeeded(int32_t value);

// |value| as unsigned, so the most negative 32-bit value has a magnitude too.
inline uint32_t Magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Width of a signed field that must hold every one of the given values.
uint32_t SignedWidthFor(std::initializer_list<int32_t> values);
