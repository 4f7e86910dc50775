/*
 * Converts a double to 16.16 fixed point with the field width its magnitude needs, and writes such
 * values.
 */
#include "swf/tags/fixed_point.h"

#include <cmath>

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"
#include "swf/tags/swf_exception.h"

void SwfFixedPoint::Write(SwfBitWriter& writer) { writer.PutSignedFieldBits(value_, width_, this); }

SwfFixedPoint ToFixed16_16(double v) {
    const double a = std::fabs(v);
    // Negated so that NaN is refused too.
    if (!(a < 16384.0)) {
        ThrowSwfOverflow("A matrix term does not fit the 16.16 fields of a MATRIX record.", nullptr);
    }
    const double i = std::trunc(a);
    const uint32_t f = static_cast<uint32_t>(std::trunc((a - i) * 65536.0)) & 0xFFFFu;
    const int32_t magnitude = static_cast<int32_t>((static_cast<uint32_t>(i) << 16) | f);
    // One bit more for the sign: 1.5 gives magnitude 0x18000, which takes 17 bits, so the width is
    // 18.
    const uint8_t width = static_cast<uint8_t>(BitsNeeded(magnitude) + 1);
    return SwfFixedPoint(v < 0 ? -magnitude : magnitude, width);
}
