#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/byte_stream.h"
#include "swf/tags/swf_tag.h"

// The sample movie: 550 x 400 pixels at 12 frames per second, version 3, white background, one
// red rectangle (tag 25 then DefineShape3) placed at depth 1, one frame.
void WriteSampleMovie(OSwfByteStream& stream);

// The DefineShape3 of the sample: a 350 x 200 pixel rectangle filled opaque red.
std::unique_ptr<SwfTag> MakeRedRectangleShapeTag(uint16_t characterId);
