#pragma once
// Reads back what the movie wrote: the header fields and the tag list (nested DefineSprite
// tags included), so tests can check tag order and bodies without trusting the writer.
#include <cstdint>
#include <string>
#include <vector>

namespace modeltest {

struct ReadTag {
  uint16_t code = 0;
  uint32_t offset = 0;        // of the tag header in the file
  std::vector<uint8_t> body;
  std::vector<ReadTag> nested;  // DefineSprite: its own tags
  uint16_t spriteFrames = 0;

  uint16_t U16(size_t at) const { return static_cast<uint16_t>(body.at(at) | body.at(at + 1) << 8); }
  uint16_t CharacterId() const { return U16(0); }
};

struct ReadMovie {
  uint8_t version = 0;
  uint32_t fileLength = 0;
  uint16_t frameRate = 0;
  uint16_t frameCount = 0;
  uint32_t headerSize = 0;
  std::vector<ReadTag> tags;
};

// Throws std::runtime_error on anything malformed (bad signature, a tag past the end, no End
// tag last, bytes after End).
ReadMovie ReadSwf(const std::vector<uint8_t>& bytes);

// Tag codes in order, e.g. "9 24 32 26 1 0".
std::string Codes(const std::vector<ReadTag>& tags);

}  // namespace modeltest
