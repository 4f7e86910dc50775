/*
 * Converts text between ASCII, UTF-8 and UTF-16, formats numbers for display, and builds the
 * library's error. Two placeholder styles are in use: ReplaceInString fills "@0" to "@3", while
 * ThrowError first strips a localisation key and then fills "^0" to "^3".
 */
#include "platform/mox/utility.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace moxcore::utility {

std::u16string AsciiToUTF16(const char* text) {
  std::u16string out;
  // A null text is read as an empty one.
  for (const char* p = text ? text : ""; *p; ++p)
    out += static_cast<unsigned char>(*p) < 0x80 ? static_cast<char16_t>(*p) : u'\uFFFD';
  return out;
}

std::u16string UTF8ToUTF16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xE2 >> 4 is 14, so three bytes. A stray
    // continuation byte, or a sequence cut off by the end of the text, becomes U+FFFD, and reading
    // resumes one byte later.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For E2 82 AC it is 0x0F, leaving 2; the two
    // following bytes add six bits each and give U+20AC.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // Code points above U+FFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
      // splits into D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string UTF16ToUTF8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
      // The second unit is then skipped.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u16string NumberToString(double value, int32_t max_fraction, int32_t min_fraction, uint32_t) {
  if (!std::isfinite(value)) return u"?";
  max_fraction = max_fraction < 0 ? 0 : (max_fraction > 15 ? 15 : max_fraction);
  // min_fraction is limited after max_fraction, since it may not exceed the adjusted maximum.
  min_fraction = min_fraction < 0 ? 0 : (min_fraction > max_fraction ? max_fraction : min_fraction);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", max_fraction, value);
  std::string s = buf;
  // Trailing zeros go until min_fraction digits are left: 1.5 with (6, 0) is printed as "1.500000"
  // and cut to "1.5", while (6, 2) gives "1.50". If no digit is left after the point, the point
  // goes too, so "64.000000" becomes "64".
  if (const size_t point = s.find('.'); point != std::string::npos) {
    size_t keep = s.size();
    while (keep > point + 1 + static_cast<size_t>(min_fraction) && s[keep - 1] == '0') --keep;
    if (keep == point + 1) keep = point;
    s.resize(keep);
  }
  // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
  if (s == "-0") s = "0";
  return AsciiToUTF16(s.c_str());
}

std::u16string ReplaceInString(const std::u16string& format, const std::u16string& r0, const std::u16string& r1,
                               const std::u16string& r2, const std::u16string& r3) {
  const std::u16string* r[4] = {&r0, &r1, &r2, &r3};
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // Inserted texts are not scanned again, so an "@1" inside r0 stays as it is. An "@" without a
    // digit from 0 to 3 after it is copied unchanged.
    if (format[i] == u'@' && i + 1 < format.size() && format[i + 1] >= u'0' && format[i + 1] <= u'3') {
      out += *r[format[i + 1] - u'0'];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace moxcore::utility

namespace moxcore::config {

// The two numbers become part of what(): "Bad value" with 3 and 7 reads "Bad value (3/7)".
Error::Error(int32_t level, const std::string& message, int32_t where1, int32_t where2)
    : std::runtime_error(message + " (" + std::to_string(where1) + "/" + std::to_string(where2) + ")"), level_(level) {}

void ThrowError(int32_t level, const char* message, int32_t where1, int32_t where2, bool, const ReplacementValue& r0,
                const ReplacementValue& r1, const ReplacementValue& r2, const ReplacementValue& r3) {
  std::string text = message ? message : "";
  // "$$$/Key/Name=Some text" is cut to "Some text". Only the first "=" separates, so later ones
  // stay in the text; a key without "=" is kept whole.
  if (text.rfind("$$$/", 0) == 0)
    if (const size_t eq = text.find('='); eq != std::string::npos) text = text.substr(eq + 1);
  const ReplacementValue* r[4] = {&r0, &r1, &r2, &r3};
  for (int i = 0; i < 4; ++i) {
    const std::string token = "^" + std::to_string(i);
    for (size_t pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos))
      text.replace(pos, token.size(), utility::UTF16ToUTF8(r[i]->text));
  }
  throw Error(level, text, where1, where2);
}

}  // namespace moxcore::config
