// Shortest decimal texts of doubles, in the style of the classic font interface's values.
#pragma once

#include <cstdint>

// Writes v with at most digits significant digits into buffer (room for 32 characters) and
// returns the text's length (without the ending zero byte).
int32_t DoubleToDecimal(char* buffer, double v, int32_t digits);
int32_t FormatDoubleDecimal(char* buffer, double v);  // 14 digits
int32_t FormatFloatDecimal(char* buffer, float v);    // 6 digits
// x to the power n by repeated squaring.
double PowInt(double x, int32_t n);
