// What raster ports call to draw a font-engine text object into their image's pixels
// (grv_text_procs.h describes the pixels and the modes).
#pragma once

#include "platform/broker/grv_text_procs.h"

namespace miv_broker {

struct Coverage;

namespace graphics_engine {

// clip: coverage of the image's size that scales what is painted, or null.
MIVErrorHandle PaintText(void* pixels, int32_t row_bytes, int32_t width, int32_t height, MIVContainerHandle text,
                         const float* matrix, int32_t mode, float line_width, const float* rgba, const Coverage* clip);

}  // namespace graphics_engine

// ShowNoList on the raster ports (after their class is registered).
void RegisterGraphicsEngineText();

}  // namespace miv_broker
