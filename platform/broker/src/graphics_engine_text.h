// What raster ports call to draw a font-engine text object into their image's pixels
// (grv_text_procs.h describes the pixels and the modes).
#pragma once

#include "platform/broker/grv_text_procs.h"

namespace miv_broker::graphics_engine {

MIVErrorHandle PaintText(void* pixels, int32_t row_bytes, int32_t width, int32_t height, MIVContainerHandle text,
                         const float* matrix, int32_t mode, float line_width, const float* rgba);

}  // namespace miv_broker::graphics_engine
