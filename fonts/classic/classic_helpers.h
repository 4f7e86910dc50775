// Small functions the classic calls share: trivial callbacks, the current directory as UTF-16
// and UTF-8 text widened to UTF-16.
#pragma once

#include <cstdint>

namespace tl_classic {

inline uintptr_t PassThrough(uintptr_t value) noexcept { return value; }
inline bool AlwaysTrue() noexcept { return true; }

// The process's current directory, NUL-terminated, into buffer of length characters. False when
// it cannot be read or does not fit with its terminator (buffer then holds an empty text when
// length > 0), so no caller takes an unfilled buffer for a path.
bool CurrentDirectoryW(uint32_t length, char16_t* buffer) noexcept;

// utf8 (NUL-terminated) as UTF-16 with a terminator into at most capacity units; the units
// written including the NUL, or 0 when the text is ill-formed or does not fit.
int32_t WidenUTF8(const char* utf8, char16_t* buffer, int32_t capacity) noexcept;

}  // namespace tl_classic
