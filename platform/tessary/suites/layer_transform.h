// A layer's transform at a layer time: anchor, then scale, rotation and position.
#pragma once

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/project.h"

namespace tessary::suites {

QXGP_Matrix4 LayerToWorld(const model::Layer& layer, const Z_Time& layer_time);

}  // namespace tessary::suites
