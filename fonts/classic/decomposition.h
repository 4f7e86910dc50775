// The client's own compatibility decomposition of single 16-bit characters, and the Unicode
// kinds of the predefined encodings it applies to.
#pragma once

#include <cstdint>

namespace tl_classic {

constexpr int kDecompositionRows = 91;
constexpr int kDecompositionRowBytes = 15;
extern const uint8_t DecompositionTable[kDecompositionRows][kDecompositionRowBytes];

// Kinds 8, 9, 12 and 13.
bool IsUnicodeEncodingKind(int32_t kind) noexcept;
// Kinds 9 and 13 keep each 16-bit unit low byte first; the others high byte first.
bool IsLowByteFirstEncodingKind(int32_t kind) noexcept;

// The row of code, or null.
const uint8_t* FindDecomposition(uint16_t code) noexcept;

// codes holds one 16-bit code (2 bytes, in the kind's byte order) in a buffer of *length bytes.
// A code with a row: its units replace it and *length becomes their bytes (true), or *length
// gets the bytes needed (false) when the buffer is too small. A code without one: *length 0,
// true, buffer untouched.
bool DecomposeCode(int32_t kind, uint32_t* length, uint8_t* codes) noexcept;

}  // namespace tl_classic
