#pragma once
#include <cstdint>
#include <string>

#include "swf/tags/primitive.h"

// A NUL-terminated string record: its characters and one 0 byte.
class SwfString : public SwfPrimitive {
public:
    SwfString() = default;
    explicit SwfString(const std::string& s) { Set(s); }

    // Takes at most n characters, stopping at an embedded NUL: a reader of the file would stop
    // there too, and every length field written from this string must agree with it.
    void Set(const char* chars, uint32_t n);
    // Same rule for a std::string holding a NUL.
    void Set(const std::string& s);
    // A NUL-terminated text (null counts as empty).
    void Set(const char* text);

    void Write(SwfBitWriter& writer) override;

    uint32_t Length() const { return static_cast<uint32_t>(chars_.size()); }
    const char* CStr() const { return chars_.c_str(); }
    const std::string& Str() const { return chars_; }

private:
    std::string chars_;
};
