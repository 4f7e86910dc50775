// The stand-in font engine's Unicode support: conversion between UTF-8, UTF-16 and UTF-32 in
// the machine's byte order (platform/broker/tl_encoding_procs.h).
#include <cstring>
#include <vector>

#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Converts text between the three Unicode forms by way of single code points. ConvertUTF checks
// its arguments, then loops: DecodeOne reads one code point from the source, EncodeOne appends it
// to a growing byte vector, and the destination is written only at the end, once the whole result
// is known to fit. Lengths, positions and capacities count units of the form concerned (1, 2 or 4
// bytes), not bytes.
constexpr uint32_t kReplacement = 0xFFFD;

bool KnownForm(TLWord form) { return form == 8 || form == 16 || form == 32; }

// One code point from units[at..count) of form; its length in units, 0 when ill-formed or cut
// short (then one unit is skipped as bad).
size_t DecodeOne(TLWord form, const uint8_t* bytes, size_t at, size_t count, uint32_t* cp) {
  if (form == 32) {
    uint32_t u;
    // Copied with memcpy because the source may have no alignment for wider units.
    std::memcpy(&u, bytes + at * 4, 4);
    if (u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) return 0;
    *cp = u;
    return 1;
  }
  if (form == 16) {
    char16_t u, v;
    std::memcpy(&u, bytes + at * 2, 2);
    if (u < 0xD800 || u >= 0xE000) {
      *cp = u;
      return 1;
    }
    // A low surrogate cannot come first, and a high one needs another unit after it.
    if (u >= 0xDC00 || at + 1 >= count) return 0;
    std::memcpy(&v, bytes + (at + 1) * 2, 2);
    // Each half gives 10 bits: D83D DE00 is (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
    if (v < 0xDC00 || v >= 0xE000) return 0;
    *cp = 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (v - 0xDC00);
    return 2;
  }
  const uint8_t b = bytes[at];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  size_t n;
  uint32_t value, min;
  // Lead bytes C0 and C1 could only start overlong forms, and F5 upward would pass 0x10FFFF, so
  // they fall through to 0. The variable min is the smallest value that needs n bytes.
  if (b >= 0xC2 && b < 0xE0) { n = 2; value = b & 0x1F; min = 0x80; }
  else if (b >= 0xE0 && b < 0xF0) { n = 3; value = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b < 0xF5) { n = 4; value = b & 0x07; min = 0x10000; }
  else return 0;
  if (at + n > count) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((bytes[at + i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[at + i] & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80, which gives 0 although three bytes start at 0x800,
  // and surrogates written as UTF-8.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
  *cp = value;
  return n;
}

// Expects a valid code point, which DecodeOne and kReplacement both supply; it makes no checks of
// its own.
void EncodeOne(TLWord form, uint32_t cp, std::vector<uint8_t>& out) {
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  if (form == 32) {
    put(&cp, 4);
  } else if (form == 16) {
    if (cp < 0x10000) {
      const auto u = static_cast<char16_t>(cp);
      put(&u, 2);
    } else {
      // The reverse of the decoding sum: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and
      // lower bits 0x200 give D83D DE00.
      const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
      put(pair, 4);
    }
  } else if (cp < 0x80) {
    out.push_back(static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<uint8_t>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<uint8_t>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<uint8_t>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  }
}

MIVErrorHandle GetSupportedVersion(int32_t* version) {
  if (version == nullptr) return TLError("no result address", 3);
  *version = 0x00030002;
  return nullptr;
}

MIVErrorHandle ConvertUTF(int32_t* ok, TLWord from, TLWord to, TLWord sourceLength,
                          uint32_t* consumed, const void* source, void* destination,
                          TLWord capacity, uint32_t* produced, TLWord mode) {
  if (MIVErrorHandle e = Armed("TLUniSupportConvertUTFProc")) return e;
  if (ok == nullptr || consumed == nullptr || produced == nullptr)
    return TLError("no result address", 3);
  // Must precede the loop and the division by the unit size: DecodeOne and EncodeOne take any form
  // other than 32 and 16 as UTF-8.
  if (!KnownForm(from) || !KnownForm(to)) return TLError("unknown Unicode form", 2);
  if (source == nullptr && sourceLength != 0) return TLError("no source", 3);
  const auto* bytes = static_cast<const uint8_t*>(source);
  std::vector<uint8_t> out;
  size_t at = 0;
  bool stopped = false;
  while (at < sourceLength) {
    uint32_t cp = 0;
    const size_t n = DecodeOne(from, bytes, at, sourceLength, &cp);
    // Mode 2 stops at the first bad unit, so consumed tells its position; other modes put
    // kReplacement in its place and go on.
    if (n == 0 && mode == 2) {
      stopped = true;
      break;
    }
    EncodeOne(to, n == 0 ? kReplacement : cp, out);
    // A bad sequence advances by one unit only, so the UTF-8 bytes E2 82 41 give two replacements
    // and then the letter A.
    at += n == 0 ? 1 : n;
  }
  const size_t unit = to / 8;
  const size_t units = out.size() / unit;
  *consumed = static_cast<uint32_t>(at);
  *produced = static_cast<uint32_t>(units);
  *ok = 0;
  // Too little room, or no destination, leaves ok at 0 without an error, while produced already
  // tells the units needed, so a caller can ask for the size first.
  if (units > capacity || (destination == nullptr && units != 0)) return nullptr;
  // Empty output may come with a null destination, which memcpy must not be given.
  if (!out.empty()) std::memcpy(destination, out.data(), out.size());
  *ok = stopped ? 0 : 1;
  return nullptr;
}

}  // namespace

void RegisterUnicode() {
  const char* us = "TLUniSupportInterface";
  Register(us, "GetSupportedVersion", "TLUniSupportGetSupportedVersionProc",
           P(&GetSupportedVersion));
  Register(us, "ConvertUTF", "TLUniSupportConvertUTFProc", P(&ConvertUTF));
}

}  // namespace miv_broker::font_engine
