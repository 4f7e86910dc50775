// Reference objects the suites hand out and plug-ins give back: effects, masks, streams and
// mask outline values. Each lives until its dispose call; the host refuses one it did not make.
#pragma once

#include "platform/tessary/host/host_state.h"

namespace tessary::suites {

struct EffectRef {
  const model::Layer* layer;
  const model::Effect* effect;
};

struct MaskRef {
  const model::Layer* layer;
  const model::Mask* mask;
};

struct StreamRef {
  const model::Layer* layer;   // the layer of a layer stream, or the mask's layer
  const model::Mask* mask;     // null for a layer stream
  int32_t which;               // QXGP_LayerStream_* or QXGP_MaskStream_*
};

struct OutlineValue {
  model::MaskPath path;
};

struct References {
  host::LiveSet<EffectRef> effects;
  host::LiveSet<MaskRef> masks;
  host::LiveSet<StreamRef> streams;
  host::LiveSet<OutlineValue> outlines;
};

References& Refs();

}  // namespace tessary::suites
