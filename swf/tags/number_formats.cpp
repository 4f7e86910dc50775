/*
 * Converts floating-point values to the integer forms of the file format, raising an overflow
 * error where a plain cast would be undefined or wrap.
 */
#include "swf/tags/number_formats.h"

#include <cmath>

#include "swf/tags/swf_exception.h"

namespace {

// The upper bound is exclusive because 2147483648.0 is one past the largest int32_t. A NaN fails
// both comparisons.
bool InInt32Range(double v) { return v >= -2147483648.0 && v < 2147483648.0; }

}  // namespace

int32_t RoundHalfAway(double v) {
    const double a = std::fabs(v);
    double t = std::trunc(a);
    // a - t is exact, so the 0.5 comparison sees the true fraction.
    if (a - t >= 0.5) {
        t += 1.0;
    }
    const double r = v < 0 ? -t : t;
    // Tested after rounding, since rounding can leave the range: 2147483647.5 becomes 2147483648
    // and is refused.
    if (!InInt32Range(r)) {
        ThrowSwfOverflow("A coordinate does not fit a 32-bit integer.", nullptr);
    }
    return static_cast<int32_t>(r);
}

uint16_t ToFixed8_8(float v) {
    const double a = std::fabs(static_cast<double>(v));
    // Written as a negation so that a NaN is refused too.
    if (!(a < 256.0)) {
        ThrowSwfOverflow("A frame rate of 256 or more does not fit the 8.8 header field.", nullptr);
    }
    const double i = std::trunc(a);
    // For 12.5 the fraction is 128, giving 12 x 256 + 128 = 3200.
    const uint32_t f = static_cast<uint32_t>(std::trunc((a - i) * 256.0));
    uint32_t result = ((static_cast<uint32_t>(i) & 0xFFu) << 8) | f;
    if (v < 0) {
        // Unsigned wraparound yields the two's complement: -1.5 goes from 0x0180 to 0xFE80 in the
        // low 16 bits.
        result = 0u - result;
    }
    return static_cast<uint16_t>(result);
}

int32_t TruncateToInt32(double v) {
    const double t = std::trunc(v);
    if (!InInt32Range(t)) {
        ThrowSwfOverflow("A coordinate does not fit a 32-bit integer.", nullptr);
    }
    return static_cast<int32_t>(t);
}
