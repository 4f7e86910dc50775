// A plain reading of an uncompressed SWF file for the exporter's tests: header fields and the
// top-level tags with their bodies. The strict checks are the walker's (tests/tools).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelagon::testing {

struct SwfTagBody {
  uint16_t code = 0;
  std::vector<uint8_t> body;
};

struct SwfFileInfo {
  bool valid = false;
  uint32_t length = 0;     // the header's file length
  uint16_t frame_count = 0;
  std::vector<SwfTagBody> tags;
  size_t file_size = 0;
  // The codes in order, e.g. "9 1 1 12 1 0".
  std::string Codes() const;
  int Count(uint16_t code) const;
};

SwfFileInfo ReadSwf(const std::string& path);

// A PlaceObject2 that places a character: its depth and the character's id.
struct PlacedCharacter {
  uint16_t depth = 0, character = 0;
};
std::vector<PlacedCharacter> CharacterPlacements(const std::vector<SwfTagBody>& tags);

// The tags inside a DefineSprite body (after its id and frame count).
std::vector<SwfTagBody> SpriteTags(const std::vector<uint8_t>& body);

}  // namespace pelagon::testing
