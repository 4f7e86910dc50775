// The host's side of render options and checked-out frames, shared by ORB and the JPEG module.
#pragma once

#include <vector>

#include "platform/tessary/mod_orb_render.h"
#include "platform/tessary/model/project.h"

struct ORB_RenderOptionsOpaque {
  const tessary::model::Item* item = nullptr;
  Z_Time time{0, 1}, step{0, 1};
  uint8_t quality = 1;
  int32_t matte_mode = 0;
};

struct ORB_FrameOpaque {
  ORB_RenderOptionsOpaque options;
  PX_World world{};
  std::vector<uint8_t> pixels;  // A, R, G, B bytes
};

namespace tessary::host {

ORB_FrameOpaque* FindFrame(ORB_FrameH frame);
int LiveRenderObjects();  // options and frames not yet given back

}  // namespace tessary::host
