#pragma once

#include <cstdint>

// SwfException codes raised by the movie model. 1, 4 and 5 are shared with the rest of the
// writer; the others mark limits of the SWF format that would otherwise give a wrong file.
namespace swf_model_error {
inline constexpr int32_t kOutOfMemory = 1;
inline constexpr int32_t kOutputFailed = 4;
inline constexpr int32_t kUndefinedCharacter = 5;
// Character ids are 16 bits and never reused.
inline constexpr int32_t kCharacterIdsExhausted = 20;
// Frame counts are 16 bits (header, DefineSprite).
inline constexpr int32_t kTooManyFrames = 21;
// File positions and the header's length are 32 bits.
inline constexpr int32_t kFileTooLarge = 22;
}  // namespace swf_model_error
