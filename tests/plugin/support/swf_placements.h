// The display-list and shape-style fields of an exported movie, read bit by bit as the file
// format lays them out: placements per frame, and the styles at the head of a DefineShape3.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {

struct Placement {
  bool move = false;
  int depth = -1;
  int character = -1;
  int clip_depth = -1;
  int alpha_multiplier = -1;  // 256 when the transform has no multiply terms; -1 without transform
  bool has_scale = false;
  double scale_x = 1, scale_y = 1;  // 16.16 terms
  int32_t translate_x = 0, translate_y = 0;  // twips
};
Placement ReadPlacement(const std::vector<uint8_t>& body);

// The tags of each frame (ShowFrame ends one); they point into swf.
std::vector<std::vector<const SwfTagBody*>> Frames(const SwfFileInfo& swf);
std::vector<Placement> PlacementsOf(const std::vector<const SwfTagBody*>& frame);
int CountIn(const std::vector<const SwfTagBody*>& frame, uint16_t code);

struct ShapeStyles {
  int id = 0;
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;   // twips
  std::vector<uint32_t> fills;                      // solid fills as 0xRRGGBBAA
  struct Line {
    int width;                                      // twips
    uint32_t rgba;
  };
  std::vector<Line> lines;
};
// The styles of a DefineShape3 body (solid fills only).
ShapeStyles ReadShapeStyles(const std::vector<uint8_t>& body);

}  // namespace pelagon::testing
