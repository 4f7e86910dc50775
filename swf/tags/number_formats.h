#pragma once
#include <cstdint>

// Rounds half away from zero: 2.5 -> 3, -2.5 -> -3, 2.49 -> 2. A value outside the 32-bit range
// (or not a number) raises SwfException (field overflow) rather than wrapping.
int32_t RoundHalfAway(double v);

// 8.8 fixed point of the file header's frame rate, integer part and 1/256 fraction truncated
// toward zero; negative values as 16-bit two's complement. |v| of 256 or more does not fit the
// integer byte and raises SwfException (field overflow).
uint16_t ToFixed8_8(float v);

// Truncates toward zero into a signed 32-bit value, raising SwfException (field overflow) when
// the value does not fit.
int32_t TruncateToInt32(double v);
