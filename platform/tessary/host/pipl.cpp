/*
 * Writes a plug-in's property list to bytes and reads it back. Both directions share one layout: a
 * ten-byte header, then properties of sixteen bytes of header followed by padded data. Numbers are
 * little-endian whatever the machine's byte order. Decoding checks each length against the bytes
 * left before it reads the data, and reports the first failure as text.
 */
#include "platform/tessary/pipl.h"

namespace tessary {
namespace {

void Put16(std::vector<unsigned char>& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void Property(std::vector<unsigned char>& out, uint32_t key, const std::vector<unsigned char>& data) {
  Put32(out, QXGP_PIPL_VENDOR);
  Put32(out, key);
  Put32(out, 0);
  // Data is filled with zeros to a multiple of four: 5 bytes become 8, and 8 stay 8. The padded
  // length is the one stored, so a reader reaches the next property by adding it alone.
  const size_t padded = (data.size() + 3) / 4 * 4;
  Put32(out, static_cast<uint32_t>(padded));
  out.insert(out.end(), data.begin(), data.end());
  out.resize(out.size() + padded - data.size(), 0);
}

std::vector<unsigned char> Word(uint32_t v) {
  std::vector<unsigned char> d;
  Put32(d, v);
  return d;
}

std::vector<unsigned char> PascalText(const std::string& s) {
  // The length has to fit in the one leading byte, so text beyond 255 bytes is cut.
  const size_t n = std::min<size_t>(s.size(), 255);
  std::vector<unsigned char> d(n + 1);
  d[0] = static_cast<unsigned char>(n);
  for (size_t i = 0; i < n; ++i) d[i + 1] = static_cast<unsigned char>(s[i]);
  return d;
}

uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<unsigned char> EncodePipl(const PiplInfo& info) {
  std::vector<unsigned char> out;
  Put16(out, 1);
  Put32(out, 0);
  // The count must equal the number of Property calls below, because DecodePipl reads exactly that
  // many.
  Put32(out, 6);
  Property(out, QXGP_PIPL_KIND, Word(info.kind));
  Property(out, QXGP_PIPL_NAME, PascalText(info.name));
  Property(out, QXGP_PIPL_CATEGORY, PascalText(info.category));
  Property(out, QXGP_PIPL_VERSION, Word(info.version));
  std::vector<unsigned char> entry(info.entry_point.begin(), info.entry_point.end());
  entry.push_back(0);
  Property(out, QXGP_PIPL_ENTRY_POINT, entry);
  Property(out, QXGP_PIPL_FLAGS, Word(info.flags));
  return out;
}

std::optional<PiplInfo> DecodePipl(const unsigned char* data, size_t size, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<PiplInfo> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Ten bytes are the header: two of version, four that are skipped, and four of count at offset
  // 6.
  if (!data || size < 10) return fail("the property list is too short");
  if ((data[0] | data[1] << 8) != 1) return fail("the property list has an unknown version");
  const uint32_t count = Get32(data + 6);
  size_t pos = 10;
  PiplInfo info;
  // A list without these properties then reads as 0 for both.
  info.kind = 0;
  info.version = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // pos never passes size, so the unsigned subtraction cannot wrap. Comparing the bytes left,
    // rather than adding length to pos, also keeps a huge length from overflowing.
    if (size - pos < 16) return fail("a property runs past the end of the list");
    const uint32_t key = Get32(data + pos + 4);
    const uint32_t length = Get32(data + pos + 12);
    pos += 16;
    if (length > size - pos) return fail("a property's data runs past the end of the list");
    const unsigned char* d = data + pos;
    auto text = [&]() {
      // The leading byte is limited to the data behind it: a count of 200 in an 8-byte property
      // gives 7 characters. Padding stays out because the count excludes it.
      const size_t n = length ? std::min<size_t>(d[0], length - 1) : 0;
      return std::string(reinterpret_cast<const char*>(d) + 1, n);
    };
    if (key == QXGP_PIPL_KIND && length >= 4) info.kind = Get32(d);
    else if (key == QXGP_PIPL_VERSION && length >= 4) info.version = Get32(d);
    else if (key == QXGP_PIPL_FLAGS && length >= 4) info.flags = Get32(d);
    else if (key == QXGP_PIPL_NAME) info.name = text();
    else if (key == QXGP_PIPL_CATEGORY) info.category = text();
    else if (key == QXGP_PIPL_ENTRY_POINT) {
      // The name ends at the first zero byte, so padding after the terminator is ignored.
      size_t n = 0;
      while (n < length && d[n]) ++n;
      if (n == length) return fail("the entry point's name is not terminated");
      info.entry_point.assign(reinterpret_cast<const char*>(d), n);
    }
    pos += length;
  }
  // The entry point is the one property that must be present; a name that is there but empty is
  // refused too.
  if (info.entry_point.empty()) return fail("the property list names no entry point");
  return info;
}

}  // namespace tessary
