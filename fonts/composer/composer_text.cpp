#include "fonts/composer/composer_text.h"

#include <cstring>

#include "engines/tl/tl_factories.h"
#include "fonts/client/tl_holders.h"

namespace composer {

MIVContainerHandle NewGlyphText(MIVContainerHandle font, uint32_t glyph, const float matrix[6]) {
  // One record of the engine's glyph buffer: glyph id, then its x and y in ems.
  tl_client::TLSharedBuffer buffer(12);
  auto* bytes = static_cast<uint8_t*>(buffer.Memory());
  const float origin = 0;
  std::memcpy(bytes, &glyph, 4);
  std::memcpy(bytes + 4, &origin, 4);
  std::memcpy(bytes + 8, &origin, 4);
  TLObjectRef font_ref;
  font_ref.handle = font;
  TLSharedBufferRef glyphs;
  glyphs.handle = buffer.Handle();
  return TLNewText(font_ref, matrix, glyphs, TLObjectRef{}, 0, nullptr, 0, 0, TLSharedBufferRef{}, TLSharedBufferRef{},
                   2, TLRecord3{{0, 15, 0}});
}

}  // namespace composer
