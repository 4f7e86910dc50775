/*
 * Turns a colour component into a byte, checking the range before rounding: 0.5 gives 127.5, then
 * 128.
 */
#include "swf/model/color_byte.h"

#include <cmath>

#include "swf/tags/number_formats.h"

uint8_t ColorByte(float component) {
    const double scaled = static_cast<double>(component) * 255.0;
    if (!(scaled > 0.0)) return 0;  // also NaN
    if (scaled >= 255.0) return 255;
    return static_cast<uint8_t>(RoundHalfAway(scaled));
}
