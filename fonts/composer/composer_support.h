// Graphics-engine helpers of the composer: a constant-colour paint client.
#pragma once

#include "engines/grv/grv_clients.h"

namespace composer {

// A constant-colour paint server of colour space with values, held with the reference the
// engine handed out; the engine's errors are thrown. Empty when the paint interface is missing.
class CGRVConstantPaint : public MIV_T_NMT::CGRVPaint {
 public:
  CGRVConstantPaint(MIVContainerHandle color_space, const float* values);
};

}  // namespace composer
