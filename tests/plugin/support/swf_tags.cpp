/*
 * Walks an uncompressed SWF file from its signature to the End tag and copies out each tag's code
 * and body. ReadSwf stops at the first thing that does not fit and returns what it has so far with
 * `valid` still false, so a test should look at `valid` before the rest. SpriteTags reads the same
 * record layout inside a sprite, and CharacterPlacements accepts the tags of either.
 */
#include "tests/plugin/support/swf_tags.h"

#include <fstream>
#include <iterator>

namespace pelagon::testing {
namespace {

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }

}  // namespace

std::string SwfFileInfo::Codes() const {
  std::string out;
  for (const auto& t : tags) out += (out.empty() ? "" : " ") + std::to_string(t.code);
  return out;
}

int SwfFileInfo::Count(uint16_t code) const {
  int n = 0;
  for (const auto& t : tags) n += t.code == code;
  return n;
}

SwfFileInfo ReadSwf(const std::string& path) {
  SwfFileInfo info;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  info.file_size = b.size();
  // A file that cannot be opened reads as empty and ends here too, with only file_size set.
  if (b.size() < 9 || b[0] != 'F' || b[1] != 'W' || b[2] != 'S') return info;
  info.length = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
  const int nbits = b[8] >> 3;
  // The frame rectangle is a five-bit width and four fields of that width, rounded up to bytes. A
  // width of 15 makes 65 bits, so 9 bytes, and pos becomes 17.
  size_t pos = 8 + (5 + 4 * nbits + 7) / 8;
  if (pos + 4 > b.size()) return info;
  pos += 2;  // frame rate
  info.frame_count = static_cast<uint16_t>(b[pos] | b[pos + 1] << 8);
  pos += 2;
  while (pos + 2 <= b.size()) {
    const uint16_t head = static_cast<uint16_t>(b[pos] | b[pos + 1] << 8);
    pos += 2;
    // The low six bits are the length and the upper ten the code: 0x0243 is code 9 with 3 bytes. A
    // length of 0x3F announces a 32-bit one.
    uint32_t length = head & 0x3F;
    if (length == 0x3F) {
      if (pos + 4 > b.size()) return info;
      length = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | static_cast<uint32_t>(b[pos + 3]) << 24;
      pos += 4;
    }
    if (pos + length > b.size()) return info;
    info.tags.push_back({static_cast<uint16_t>(head >> 6), {b.begin() + pos, b.begin() + pos + length}});
    pos += length;
    if (info.tags.back().code == 0) break;
  }
  // Bytes after the End tag, or no End tag at all, leave the file invalid.
  info.valid = pos == b.size() && !info.tags.empty() && info.tags.back().code == 0;
  return info;
}

std::vector<PlacedCharacter> CharacterPlacements(const std::vector<SwfTagBody>& tags) {
  std::vector<PlacedCharacter> out;
  for (const SwfTagBody& t : tags)
    if (t.code == 26 && (t.body.at(0) & 0x02)) out.push_back({U16(t.body, 1), U16(t.body, 3)});
  return out;
}

std::vector<SwfTagBody> SpriteTags(const std::vector<uint8_t>& body) {
  std::vector<SwfTagBody> out;
  size_t at = 4;
  // Runs to the end of the body, so the sprite's own End tag is in the result as code 0.
  while (at + 2 <= body.size()) {
    const uint16_t header = U16(body, at);
    at += 2;
    uint32_t length = header & 0x3F;
    if (length == 0x3F) {
      length = static_cast<uint32_t>(body.at(at) | body.at(at + 1) << 8 | body.at(at + 2) << 16 | body.at(at + 3) << 24);
      at += 4;
    }
    out.push_back({static_cast<uint16_t>(header >> 6), {body.begin() + at, body.begin() + at + length}});
    at += length;
  }
  return out;
}

}  // namespace pelagon::testing
