// The glyph buffer a text object hands out through its GetGlyphs method, kept by the text.
#pragma once

#include "platform/broker/miv_types.h"

namespace miv_broker::font_engine {

struct TextGlyphBuffer {
  MIVSharedBufferHandle handle = nullptr;  // one reference of the text's own, or 0
  TextGlyphBuffer() = default;
  TextGlyphBuffer(const TextGlyphBuffer&) = delete;
  TextGlyphBuffer& operator=(const TextGlyphBuffer&) = delete;
  ~TextGlyphBuffer();
};

void RegisterTextGlyphs();

}  // namespace miv_broker::font_engine
