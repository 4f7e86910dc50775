// The host's effects that answer the export protocol (fx_export_protocol.h): "KRVN Path Text"
// lays a text along a path, "KRVN AudWave" and "KRVN AudSpect" draw a sound layer's waveform and
// spectrum as line segments. Each answers from its parameters in the project file.
#pragma once

#include "platform/tessary/model/project.h"

namespace tessary::effects {

// QX_ERR_UNSUPPORTED for an effect that speaks no export protocol; QX_ERR_PARAMETER for
// parameters the effect cannot use or a command it does not know.
QXErr CallEffect(const model::Layer& layer, const model::Effect& effect, const Z_Time& layer_time, void* record);

}  // namespace tessary::effects
