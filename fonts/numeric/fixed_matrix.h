// 16.16 fixed and float 2x3 matrices: conversions, arithmetic and transforms. A float matrix is
// {a, b, c, d, tx, ty}; a point (x, y) maps to (a x + c y + tx, b x + d y + ty).
#pragma once

#include <cstdint>

// x + 0.5 rounded by the x87 unit in its current mode (floor(x + 0.5) inside the guard the
// font client uses); an overflowing result becomes -2147483647 or 2147483647 by x's sign.
int32_t RoundFloatToInt32(float x);
// x rounded by the x87 unit in its current mode, saturating like RoundFloatToInt32.
int32_t X87FloatToInt32(float x);

// False (out untouched) unless every element lies strictly between -32768 and 32768.
bool FixedMatrixFromFloat(const float* in, int32_t* out);
void FloatMatrixFromFixed(const int32_t* in, float* out);
// x in 16.16, rounded half away from zero, clamped to -32767.0 .. 32767.0 (NaN: 32767.0).
int32_t FixedFromFloat(float x);

// A singular matrix (determinant exactly 0) is left unchanged.
void InvertMatrix(float* m);
// out := m1 followed by m2; out may be m1 or m2.
float* ConcatMatrix(const float* m1, const float* m2, float* out);
float* ConcatMatrixInPlace(float* m1, const float* m2);
void TransformPoint(const float* m, float* point);
// The point's 16.16 values mapped through m; returns the new y.
int32_t TransformFixedPoint(const float* m, int32_t* point);
// Without the translation.
void TransformVector(const float* m, float* vector);
// {x0, y0, x1, y1} becomes the bounds of its four mapped corners.
void TransformRect(const float* m, float* rect);
// Integer rectangle to the integer bounds of its mapped corners (rounded outward).
void TransformIntRectBounds(const float* m, int32_t* rect);
