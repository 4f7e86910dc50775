// The host's JPEG file-format module at work: a frame as a baseline JFIF file. Colour is taken
// as it stands in the frame, premultiplied, which is the host's "matte mode 1" (colour over
// black); alpha is not stored. The file also carries an application segment naming the host
// and a comment, as the host's files always do.
#pragma once

#include <string>

#include "platform/tessary/render/image.h"

namespace tessary::render {

// quality: the host's JPEG quality 0 (smallest) to 10 (best). false with *error set when the
// file cannot be written; a partly written file is removed.
bool WriteJpeg(const Image& image, int32_t quality, const std::string& path, std::string* error);

// The libjpeg quality (1 to 100) that a host quality stands for.
int32_t LibjpegQuality(int32_t host_quality);

}  // namespace tessary::render
