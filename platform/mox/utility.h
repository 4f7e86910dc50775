// moxcore: text helpers and the library's error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace moxcore::utility {

std::u16string AsciiToUTF16(const char* text);          // bytes above 127 become U+FFFD
std::u16string UTF8ToUTF16(const std::string& text);
std::string UTF16ToUTF8(const std::u16string& text);
// The number with at most max_fraction digits after the point (trailing zeros dropped) and at
// least min_fraction; flags are reserved (0). 64.0 gives "64", 42.5 with (0, 0) gives "43".
std::u16string NumberToString(double value, int32_t max_fraction, int32_t min_fraction, uint32_t flags = 0);
// Replaces "@0" .. "@3" in format by the four texts.
std::u16string ReplaceInString(const std::u16string& format, const std::u16string& r0, const std::u16string& r1 = {},
                               const std::u16string& r2 = {}, const std::u16string& r3 = {});

}  // namespace moxcore::utility

namespace moxcore::config {

struct ReplacementValue {
  std::u16string text;
};

// The library's error: a level, a message (a localisation key text "$$$/...=default"), and two
// numbers that say where it was raised.
class Error : public std::runtime_error {
 public:
  Error(int32_t level, const std::string& message, int32_t where1, int32_t where2);
  int32_t level() const { return level_; }

 private:
  int32_t level_;
};

// Throws Error with the message's default text, the replacements put in for "^0" .. "^3".
[[noreturn]] void ThrowError(int32_t level, const char* message, int32_t where1, int32_t where2, bool report,
                             const ReplacementValue& r0, const ReplacementValue& r1, const ReplacementValue& r2,
                             const ReplacementValue& r3);

}  // namespace moxcore::config
