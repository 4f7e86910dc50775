// Engine helpers of the composer: a constant-colour paint client and the glyphs of a text
// object as a shared buffer.
#pragma once

#include <cstdint>

#include "engines/grv/grv_clients.h"

namespace composer {

// A constant-colour paint server of colour space with values, held with the reference the
// engine handed out; the engine's errors are thrown. Empty when the paint interface is missing.
class CGRVConstantPaint : public MIV_T_NMT::CGRVPaint {
 public:
  CGRVConstantPaint(MIVContainerHandle color_space, const float* values);
};

// One reference on a shared buffer with its memory and size.
struct SharedBufferHolder {
  MIVSharedBufferHandle handle = nullptr;
  void* data = nullptr;
  uint32_t size = 0;
  SharedBufferHolder() = default;
  SharedBufferHolder(const SharedBufferHolder&) = delete;
  SharedBufferHolder& operator=(const SharedBufferHolder&) = delete;
  ~SharedBufferHolder();
  void Reset() noexcept;  // releases the buffer (when both it and the release proc exist)
};

// A text object of the font engine with its methods.
class TLTextRef {
 public:
  // Takes a reference; "invalid container" when the text has no text methods.
  explicit TLTextRef(MIVContainerHandle text);
  // The text's glyph buffer replaces the holder's (12 bytes per glyph: id, x, y); a text
  // without glyphs leaves the holder empty. The previous buffer is released. Engine errors are
  // thrown.
  void GetGlyphs(SharedBufferHolder* holder) const;

 private:
  MIV_T_NMT::MIVContainerBaseGeneric text_;
  MIV_T_NMT::MIVVTabRef methods_;
};

}  // namespace composer
