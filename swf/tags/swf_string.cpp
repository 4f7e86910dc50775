/*
 * Stores text cut at its first NUL and writes it with a terminator, so the stored length always
 * matches what a reader recovers.
 */
#include "swf/tags/swf_string.h"

#include <cstring>

#include "swf/tags/bit_writer.h"
#include "swf/tags/swf_exception.h"

void SwfString::Set(const char* chars, uint32_t n) {
    uint32_t len = 0;
    if (chars != nullptr) {
        // The bound is tested before the character is read, so a buffer of exactly n characters
        // needs no NUL. "ab", NUL, "cd" with n = 5 gives length 2.
        while (len < n && chars[len] != '\0') {
            ++len;
        }
    }
    SwfGuardAlloc(this, [&] { chars_.assign(chars != nullptr ? chars : "", len); });
}

void SwfString::Set(const std::string& s) {
    const size_t nul = s.find('\0');
    const size_t len = nul == std::string::npos ? s.size() : nul;
    SwfGuardAlloc(this, [&] { chars_.assign(s, 0, len); });
}

void SwfString::Set(const char* text) {
    const size_t len = text != nullptr ? std::strlen(text) : 0;
    SwfGuardAlloc(this, [&] { chars_.assign(text != nullptr ? text : "", len); });
}

// The body takes Length() + 1 bytes, since Length() leaves out the terminator.
void SwfString::Write(SwfBitWriter& writer) {
    writer.PutBytes(reinterpret_cast<const uint8_t*>(chars_.data()), static_cast<int64_t>(chars_.size()));
    writer.PutU8(0);
}
