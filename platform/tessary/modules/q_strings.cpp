// Module Q: bounded string copies and multibyte (UTF-8) helpers.
#include <cstring>
#include <string>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_q.h"

namespace {

// Bytes of the well-formed UTF-8 character starting at p (0 when it is not one).
size_t CharLength(const unsigned char* p) {
  const unsigned char c = p[0];
  size_t n;
  if (c < 0x80) return 1;
  // Two-byte leads start at C2, since C0 and C1 could only spell ASCII in a longer form.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 0;
  // The loop stops at the first byte that is not a continuation. A terminator is not one either,
  // so a character cut off by the end of the text gives 0 without reading past it.
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return n;
}

// Appends src to dst[0..bound) after used bytes, cut at a character boundary.
QXErr Append(const char* src, int32_t bound, char* dst, size_t used) {
  if (bound <= 0 || static_cast<size_t>(bound) <= used) return QX_ERR_BUFFER;
  // One byte of the bound is kept for the terminator.
  const size_t room = static_cast<size_t>(bound) - 1 - used;
  const size_t len = std::strlen(src);
  size_t n = std::min(len, room);
  // src[n] is the first byte left out. While it is a continuation byte the cut lies inside a
  // character, so it moves back to that character's lead byte. With "a" and a two-byte character
  // in a bound of 3, n goes from 2 to 1 and only "a" is kept.
  if (n < len)
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  std::memmove(dst + used, src, n);
  dst[used + n] = 0;
  // A shortened text is still written and terminated; the error tells the caller that part is
  // missing.
  return n < len ? QX_ERR_BUFFER : QX_ERR_NONE;
}

// A localisation key "$$$/...=default" shows as its default text.
const char* KeyDefault(const char* z) {
  if (std::strncmp(z, "$$$/", 4) != 0) return z;
  // The first equals sign ends the key, so the default text may contain more of them. A key
  // without one shows whole.
  const char* eq = std::strchr(z, '=');
  return eq ? eq + 1 : z;
}

}  // namespace

QX_API QXErr Q_CopyString(const char* source, int32_t bound, char* destination) {
  if (!source || !destination || bound <= 0) return QX_ERR_PARAMETER;
  // Copying a string onto itself returns early, with no check that it fits the bound.
  if (source == destination) return QX_ERR_NONE;
  return Append(source, bound, destination, 0);
}

QX_API QXErr Q_ConcatString(const char* source, int32_t bound, char* destination) {
  if (!source || !destination || bound <= 0) return QX_ERR_PARAMETER;
  // The bound covers the whole destination, including the text already there. strnlen keeps the
  // search for its end inside that bound.
  const size_t used = strnlen(destination, static_cast<size_t>(bound));
  if (used >= static_cast<size_t>(bound)) return QX_ERR_PARAMETER;  // the destination is not terminated in bound
  return Append(source, bound, destination, used);
}

QX_API int32_t Q_strcmp(const char* a, const char* b) {
  // Null sorts before any string, and two nulls are equal.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return std::strcmp(a, b);
}

QX_API const char* Q_strstr(const char* text, const char* token) {
  if (!text || !token) return nullptr;
  return std::strstr(text, token);
}

QX_API int32_t Q_CharByte(const char* text, int32_t index) {
  if (!text || index < 0) return Q_CharKind_END;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int32_t i = 0;
  while (p[i]) {
    const size_t n = CharLength(p + i);
    if (n == 0) {
      if (i == index) return Q_CharKind_INVALID;
      // A malformed byte counts as one position, and the walk resumes at the next byte.
      ++i;
      continue;
    }
    // The index falls inside this character. For a two-byte character at 0, index 0 is the lead
    // and index 1 the trail.
    if (index < i + static_cast<int32_t>(n)) return n == 1 ? Q_CharKind_SINGLE : (index == i ? Q_CharKind_LEAD : Q_CharKind_TRAIL);
    i += static_cast<int32_t>(n);
  }
  return Q_CharKind_END;
}

QX_API QXErr Q_MakeDBCSSafeStr(const char* source, int32_t bound, char* destination, uint8_t* changed) {
  if (!source || !destination || bound <= 0) return QX_ERR_PARAMETER;
  // The result is gathered in a separate string, so the source may be the destination itself.
  std::string out;
  bool dropped = false;
  const auto* p = reinterpret_cast<const unsigned char*>(source);
  for (size_t i = 0; p[i];) {
    const size_t n = CharLength(p + i);
    if (n == 0) {
      dropped = true;
      ++i;
      continue;
    }
    out.append(reinterpret_cast<const char*>(p + i), n);
    i += n;
  }
  const QXErr err = Append(out.c_str(), bound, destination, 0);
  // The flag is set both for dropped bytes and for a text cut to fit the bound.
  if (changed) *changed = dropped || err != QX_ERR_NONE;
  return err;
}

QX_API QXErr Q_UTF16ToMBString(const char16_t* text, uint8_t, int32_t bound, char* out) {
  if (!text || !out || bound <= 0) return QX_ERR_PARAMETER;
  std::string s;
  for (size_t i = 0; text[i]; ++i) {
    uint32_t cp = text[i];
    // Reading text[i + 1] is within the string, since text[i] is not the terminator. The pair D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
    if (cp >= 0xD800 && cp <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | cp >> 6);
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | cp >> 12);
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | cp >> 18);
      s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return Append(s.c_str(), bound, out, 0);
}

QX_API QXErr Q_ZStringToMBString(const char* ztext, int32_t bound, char* out) {
  if (!ztext || !out || bound <= 0) return QX_ERR_PARAMETER;
  return Append(KeyDefault(ztext), bound, out, 0);
}

QX_API QXErr Q_ZStringToUTF16String(const char* ztext, int32_t bound, char16_t* out) {
  if (!ztext || !out || bound <= 0) return QX_ERR_PARAMETER;
  const auto* p = reinterpret_cast<const unsigned char*>(KeyDefault(ztext));
  int32_t n = 0;
  QXErr err = QX_ERR_NONE;
  for (size_t i = 0; p[i];) {
    size_t len = CharLength(p + i);
    uint32_t cp;
    if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    } else if (len == 1) {
      cp = p[i];
    } else {
      // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three and 0x07 for
      // four. Each continuation byte then adds six bits.
      cp = p[i] & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) cp = cp << 6 | (p[i + k] & 0x3F);
    }
    const int32_t units = cp >= 0x10000 ? 2 : 1;
    // The bound counts 16-bit units, with one kept for the terminator. A surrogate pair is written
    // whole or not at all.
    if (n + units > bound - 1) {
      err = QX_ERR_BUFFER;
      break;
    }
    if (units == 2) {
      out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(cp);
    }
    i += len;
  }
  out[n] = 0;
  return err;
}

QX_API int32_t Q_LongSwap(int32_t value) {
  // Unsigned shifts bring in zeros, where a negative value would bring in its sign. 0x11223344
  // becomes 0x44332211.
  const uint32_t v = static_cast<uint32_t>(value);
  return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24));
}
