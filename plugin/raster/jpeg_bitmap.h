// The two halves of the rasteriser that do not talk to the renderer: the alpha plane of a
// rendered frame and the JPEG file split into an SWF JPEG bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tessary/mod_orb_render.h"

class SwfFrame;
class SwfJPEGBitmap;

namespace pelagon {

// The first byte of every pixel, row after row (width x height bytes); empty when every byte is
// 255 (an opaque frame needs no alpha plane) or the world has no pixels.
std::vector<uint8_t> ExtractAlphaPlane(const PX_World& world);

// Splits the JPEG file's bytes into tables and image, compresses the alpha plane (when not
// empty) with zlib at level 9, and makes the bitmap in frame. 0 with *bitmap set; on failure 1
// with *message saying why for the user (a damaged JPEG file, the alpha compression) and no
// bitmap. The bitmap stays with the frame either way.
int32_t SplitJpegStream(const uint8_t* jpeg, size_t count, const std::vector<uint8_t>& alpha, SwfFrame* frame,
                        SwfJPEGBitmap** bitmap, std::string* message);

}  // namespace pelagon
