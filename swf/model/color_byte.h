#pragma once
#include <cstdint>

// A colour component of the model (0 to 1) as a record byte: scaled by 255, clamped to 0..255
// (a component above 1 is full intensity, not a wrapped-around dark value) and rounded half
// away from zero. A component that is not a number gives 0.
uint8_t ColorByte(float component);
