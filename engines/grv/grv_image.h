// Engine images over the caller's pixel memory, described by an image record.
#pragma once

#include <cstdint>

#include "engines/core/container.h"
#include "platform/broker/grv_procs.h"

struct GRVImageRecord {
  int16_t top = 0, left = 0, bottom = 0, right = 0;  // pixel bounds
  void* baseAddress = nullptr;  // the caller's pixels, may be null
  uint32_t rowBytes = 0;
  // Bits 0-1 colour kind (gray, RGB, CMYK, Lab); bit 3 must be clear; bit 4 alpha; bits 8-15
  // passed to the engine with the image.
  uint16_t flags = 0;
  int16_t depth = 0;  // bits per pixel
  uint32_t passThrough = 0;
  uint32_t paletteA = 0, paletteB = 0;  // an indexed space only when both are non-zero
};

// A new image container (the caller adopts it), or 0 when the record's colour kind is not 0 to
// 3 or the image interface is unavailable. The pixel memory stays the caller's and must outlive
// the image. The engine's errors are thrown; nothing the call made is left behind.
MIVContainerHandle GRVNewImageFromRecord(const GRVImageRecord& record,
                                         const MIV_T_NMT::MIVContainerBaseGeneric& profile,
                                         const MIV_T_NMT::MIVContainerBaseGeneric& extra);
