// The effect calls now running, so that an effect reference the host did not hand out is refused.
#pragma once

#include "platform/tessary/effect_call_host.h"

namespace tessary {

struct EffectCallAccess {
  static EffectCall* Find(EF_EffectRef effect);
};

}  // namespace tessary
