// ShowNoList of the raster ports: a font-engine text object drawn through the port's current
// matrix, colour server, line width, alpha and clip into the port's image.
#include <algorithm>
#include <cmath>

#include "platform/broker/grv_stand_in.h"
#include "platform/broker/src/graphics_engine_internal.h"
#include "platform/broker/src/graphics_engine_rasterizer.h"
#include "platform/broker/src/graphics_engine_text.h"

namespace miv_broker {
namespace {

MIVErrorHandle ShowText(MIVContainerHandle c, MIVContainerHandle text, int32_t mode) {
  PortPayload* port = PortOf(c);
  if (!port) return MakeError("not a port", "GRV", 4);
  int32_t width = 0, height = 0, depth = 0;
  uint32_t row_bytes = 0;
  void* pixels = GRVStandInImagePixels(port->TargetImage(), &width, &height, &depth, &row_bytes);
  if (!pixels) return MakeError("the raster port's image is gone", "GRV", 4);
  if (depth != 32) return MakeError("text needs a 32-bit image", "GRV", 9);
  const GState& g = port->Top();
  float rgba[4] = {0, 0, 0, 1};  // no colour server: opaque black
  if (const PaintPayload* paint = PaintOf(g.colorServer.Get())) {
    if (paint->type != kGRVConstantPaintServer) return MakeError("text takes constant colours only", "GRV", 9);
    if (!ToRGB(paint->colorSpace.Get(), paint->values.data(), rgba)) return nullptr;  // nothing to paint with
  }
  rgba[3] = std::clamp(g.alpha * g.groupAlpha, 0.0f, 1.0f);
  const auto& m = g.ctm;
  const float scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
  return graphics_engine::PaintText(pixels, static_cast<int32_t>(row_bytes), width, height, text, m.data(), mode,
                                    g.lineWidth * scale, rgba, g.clip.get());
}

}  // namespace

void RegisterGraphicsEngineText() {
  Register("GRVRasterPort", "ShowNoList", "GRVPortShowNoListProcV5", P(&ShowText));
}

}  // namespace miv_broker
