// Drafton artwork files as the host reads them: a JSON list of drawing operations
// (docs/project-format.md, "Artwork files"). The reader checks every operation and its limits
// and answers a list of values; the importer (artwork_import.h) and the renderer
// (render/artwork_cairo.h) draw from the same list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessary::artwork {

struct Color {
  enum class Space { kGray, kRGB, kCMYK } space = Space::kGray;
  std::array<float, 4> v{};
  int32_t Components() const { return space == Space::kGray ? 1 : space == Space::kRGB ? 3 : 4; }
  // Device RGB by the engine's formulas (CMYK: (1 - c)(1 - k) and so on).
  std::array<float, 3> ToRGB() const;
};

struct Stop {
  float offset = 0;
  Color color;
};

struct Op;

struct Paint {
  enum class Kind { kColor, kAxial, kRadial, kPattern } kind = Kind::kColor;
  Color color;
  std::array<float, 6> coords{};  // axial: x0 y0 x1 y1; radial: x0 y0 r0 x1 y1 r1
  std::vector<Stop> stops;         // one colour space for all stops
  bool extend = true;
  std::array<float, 2> step{};     // pattern
  std::vector<Op> cell;            // pattern
};

// Straight (not premultiplied) RGBA pixels of an image operation, row by row.
struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct Op {
  enum class Kind {
    kSave, kRestore, kConcat, kPaint, kMove, kLine, kCurve, kClose, kRect, kFill, kEOFill,
    kStroke, kAlpha, kBlend, kGroupBegin, kGroupEnd, kClip, kEOClip, kImage, kText,
    kLayerBegin, kLayerEnd
  } kind = Kind::kSave;
  std::array<float, 6> v{};  // matrix, point(s), rectangle (x y w h), alpha in v[0]
  std::shared_ptr<const Paint> paint;
  float width = -1;           // stroke: -1 keeps the current width
  bool setDash = false;       // stroke: dash given (empty: solid)
  std::vector<float> dash;
  float phase = 0;
  int32_t blend = 0;          // kGRVBlend...
  std::string text, font;     // text; the layer name in text for kLayerBegin
  float size = 12;
  std::shared_ptr<const Pixels> image;
};

struct Artwork {
  std::vector<Op> ops;
  int32_t layers = 0;  // layer_begin operations at the top level
};

// Reads the file; throws std::runtime_error "FILE: at PLACE: WHAT" for anything it cannot take.
Artwork ReadArtwork(const std::string& path);
// The same from text already read (images are found beside baseFile).
Artwork ParseArtwork(const std::string& text, const std::string& baseFile);

// Comment texts that mark the layers in the engine's display list.
std::string LayerBeginComment(const std::string& name);
inline const char* LayerEndComment() { return "DF5_EndLayer"; }

}  // namespace tessary::artwork
