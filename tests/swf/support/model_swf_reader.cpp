/*
 * Parses an uncompressed SWF file held in memory into header fields and a list of tags, throwing
 * when the layout does not add up. ReadSwf works out where the header ends and hands the rest to
 * ReadTags, which calls itself for the body of a DefineSprite. Numbers are little-endian and
 * fetched with at(), so a read beyond the vector throws too.
 */
#include "model_swf_reader.h"

#include <stdexcept>

namespace modeltest {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// Reads tags from `at` up to and including an End tag; returns the position after it.
size_t ReadTags(const std::vector<uint8_t>& b, size_t at, size_t end, std::vector<ReadTag>& out) {
  while (true) {
    if (at + 2 > end) throw std::runtime_error("tag header past the end");
    uint16_t head = U16(b, at);
    ReadTag tag;
    tag.offset = static_cast<uint32_t>(at);
    tag.code = static_cast<uint16_t>(head >> 6);
    uint32_t length = head & 0x3F;
    at += 2;
    // The low six bits hold lengths up to 62; 0x3F says that four length bytes follow. Bytes 43 02
    // are 0x0243: code 9, length 3.
    if (length == 0x3F) {
      if (at + 4 > end) throw std::runtime_error("long tag header past the end");
      length = U32(b, at);
      at += 4;
    }
    if (at + length > end) throw std::runtime_error("tag body past the end");
    tag.body.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
    if (tag.code == 39) {
      if (length < 4) throw std::runtime_error("short DefineSprite");
      tag.spriteFrames = tag.U16(2);
      // Id and frame count fill the first four bytes. Nested offsets count from the start of this
      // body, not of the file.
      size_t after = ReadTags(tag.body, 4, tag.body.size(), tag.nested);
      if (after != tag.body.size()) throw std::runtime_error("bytes after a sprite's End");
    }
    at += length;
    bool isEnd = tag.code == 0;
    out.push_back(std::move(tag));
    if (isEnd) return at;
  }
}

}  // namespace

ReadMovie ReadSwf(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || b[0] != 'F' || b[1] != 'W' || b[2] != 'S') {
    throw std::runtime_error("not an uncompressed SWF file");
  }
  ReadMovie movie;
  movie.version = b[3];
  movie.fileLength = U32(b, 4);
  // RECT: 5 bits of width, then four fields of that width, padded to a byte.
  uint32_t nbits = b.at(8) >> 3;
  // Adding 7 rounds up to whole bytes: 15-bit fields need 65 bits, so 9 bytes.
  size_t rectBytes = (5 + 4 * nbits + 7) / 8;
  size_t at = 8 + rectBytes;
  movie.frameRate = U16(b, at);
  movie.frameCount = U16(b, at + 2);
  at += 4;
  movie.headerSize = static_cast<uint32_t>(at);
  size_t after = ReadTags(b, at, b.size(), movie.tags);
  if (after != b.size()) throw std::runtime_error("bytes after the End tag");
  return movie;
}

std::string Codes(const std::vector<ReadTag>& tags) {
  std::string s;
  for (const ReadTag& t : tags) {
    if (!s.empty()) s += ' ';
    s += std::to_string(t.code);
  }
  return s;
}

}  // namespace modeltest
