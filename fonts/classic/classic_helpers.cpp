/*
 * Converts UTF-8 to UTF-16 strictly and uses that to give the current directory as UTF-16. Results
 * count the terminator, so empty text gives 1 and 0 can only mean failure.
 */
#include "fonts/classic/classic_helpers.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace tl_classic {

int32_t WidenUTF8(const char* utf8, char16_t* buffer, int32_t capacity) noexcept {
  if (utf8 == nullptr || buffer == nullptr || capacity <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  int32_t n = 0;
  auto put = [&](char16_t u) {
    if (n >= capacity) return false;
    buffer[n++] = u;
    return true;
  };
  while (*p) {
    uint32_t cp;
    int extra;
    if (*p < 0x80) { cp = *p; extra = 0; }
    else if (*p >= 0xC2 && *p < 0xE0) { cp = *p & 0x1F; extra = 1; }
    else if (*p >= 0xE0 && *p < 0xF0) { cp = *p & 0x0F; extra = 2; }
    else if (*p >= 0xF0 && *p < 0xF5) { cp = *p & 0x07; extra = 3; }
    else return 0;
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // A NUL fails this test too, so a cut-off sequence never reads past the terminator.
      if ((*p & 0xC0) != 0x80) return 0;
      cp = (cp << 6) | (*p & 0x3F);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as E0 80 80 for 0, and encoded surrogates.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    // U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
    bool fits = cp < 0x10000 ? put(static_cast<char16_t>(cp))
                             : put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10))) &&
                                   put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    if (!fits) return 0;
  }
  return put(u'\0') ? n : 0;
}

bool CurrentDirectoryW(uint32_t length, char16_t* buffer) noexcept {
  if (buffer == nullptr || length == 0) return false;
  buffer[0] = u'\0';
  char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) return false;
  const int32_t capacity = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
  if (WidenUTF8(path, buffer, capacity) == 0) {
    // A failed conversion may have left part of the path in the buffer.
    buffer[0] = u'\0';
    return false;
  }
  return true;
}

}  // namespace tl_classic
