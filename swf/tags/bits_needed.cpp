#include "swf/tags/bits_needed.h"

uint32_t BitsNeeded(int32_t value) {
    const uint64_t x = Magnitude(value);
    if (x < 2) {
        return 1;
    }
    uint32_t bits = 1;
    uint64_t limit = 2;
    while (bits < 32) {
        limit *= 2;
        ++bits;
        if (limit > x) {
            break;
        }
    }
    return bits;
}

uint32_t SignedWidthFor(std::initializer_list<int32_t> values) {
    uint32_t largest = 0;
    for (int32_t v : values) {
        const uint32_t m = Magnitude(v);
        if (m > largest) {
            largest = m;
        }
    }
    // BitsNeeded takes the magnitude as a signed value; 2^31 is the only magnitude that does not
    // fit, and it needs 32 bits like the most negative value it came from.
    const uint32_t bits = largest >= 0x80000000u ? 32u : BitsNeeded(static_cast<int32_t>(largest));
    return bits + 1;
}
