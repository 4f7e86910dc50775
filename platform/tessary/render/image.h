// A rendered frame: 8-bit ARGB, colour premultiplied by alpha (Cairo's ARGB32: one native-endian
// 32-bit word per pixel, alpha in the top byte), rows `stride` bytes apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary::render {

struct Image {
  int32_t width = 0, height = 0;
  int32_t stride = 0;             // bytes per row
  std::vector<uint8_t> pixels;    // stride * height bytes
  uint32_t Pixel(int32_t x, int32_t y) const;  // the premultiplied word of (x, y)
};

// Straight colour over an opaque background: what a viewer of the frame sees.
Image FlattenOver(const Image& image, double red, double green, double blue);

// Writes the image as a PNG file (straight alpha, as PNG keeps it), beside a file it replaces and
// put in place only when whole (platform/files); false with *error set on failure, naming the
// file and the system's reason ("cannot write "f.png": no space left on device").
bool WritePng(const Image& image, const std::string& path, std::string* error);

// Reads a PNG file (any colour type Cairo reads); false with *error set when it cannot.
bool ReadPng(const std::string& path, Image* image, std::string* error);

}  // namespace tessary::render
