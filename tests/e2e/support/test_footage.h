// Footage for the footage tests: JPEG files of every colour layout, written with libjpeg; CMYK
// ink mixes with the colours a viewer shows for them, worked out by hand; flat images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <jpeglib.h>  // after the C headers it leans on

#include "platform/tessary/render/image.h"

namespace pelagon::testing {

struct JpegLayout {
  int components;
  J_COLOR_SPACE given;    // what the samples are
  J_COLOR_SPACE stored;   // what the file holds
  bool app14_marker;
};
// A JPEG of the highest quality, without subsampling except in YCCK, whose colour planes libjpeg
// keeps at half the resolution; sample(x, y, c) gives each component. False with *why.
bool WriteJpeg(const std::string& path, int width, int height, const JpegLayout& layout,
               const std::function<uint8_t(int, int, int)>& sample, std::string* why);

struct Rgb {
  int r, g, b;
};
// Four flat quadrants of 16 x 16 pixels (whole blocks, also for YCCK's subsampled planes), each
// of one ink mix (amounts: 0 none, 255 full), and the colour of that ink on white paper:
// red = (255 - C) x (255 - K) / 255, rounded, and so on.
struct InkPatch {
  uint8_t ink[4];  // C, M, Y, K
  Rgb shown;
};
extern const InkPatch kInkPatches[4];
// The patch at (x, y) of the 32 x 32 picture, and the centre of patch n.
int InkPatchAt(int x, int y);
int InkPatchCentreX(int n);
int InkPatchCentreY(int n);

// An opaque square of one colour, for WritePng.
tessary::render::Image FlatImage(int side, const Rgb& colour);
// Checks (with gtest) that the pixel at (x, y) is the colour, each channel within tolerance.
void ExpectColour(const tessary::render::Image& image, int x, int y, const Rgb& want, int tolerance);

}  // namespace pelagon::testing
