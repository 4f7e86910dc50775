// The host's effects that answer the export protocol (fx_export_protocol.h): "KRVN Path Text"
// lays a text along a path, "KRVN AudWave" and "KRVN AudSpect" draw a sound layer's waveform and
// spectrum as line segments. Each answers from its parameters in the project file.
#pragma once

#include "platform/tessary/model/project.h"

#include <functional>
#include <vector>

#include "platform/tessary/effects/effect_params.h"
#include "platform/tessary/mod_orb_text.h"

namespace tessary::effects {

// How a path text writes along its path. Horizontal: each character's baseline on the path.
// Vertical: a column whose downward direction is the path's, each upright character hung by its
// vertical origin on the path and followed by its vertical advance. Rotated (which wins over
// vertical): the same column with each character turned a quarter turn clockwise, so that it
// reads along the path, followed by its horizontal advance, its em box centred on the path.
enum class PathWriting { kHorizontal, kVertical, kRotated };
PathWriting WritingOf(const PathTextParams& params);

// One character of a path text: laid out at its size, standing on the path at (x, y) and turned
// by degrees (clockwise on screen) about that point; a vertical character is placed there by its
// vertical origin, a rotated one is drawn turned a further quarter turn clockwise.
struct PathChar {
  WRD_GridChar c;
  double x, y, degrees;
};
std::vector<PathChar> LayOutPathText(const PathTextParams& params);

// The segments a waveform or spectrum effect draws at a layer time, in order; a non-zero result
// of line stops the drawing and is returned.
using LineSink = std::function<QXErr(double x1, double y1, double x2, double y2)>;
QXErr AudioSegments(const model::Layer& layer, const AudioParams& params, const Z_Time& layer_time, bool spectrum,
                    const LineSink& line);

// QX_ERR_UNSUPPORTED for an effect that speaks no export protocol; QX_ERR_PARAMETER for
// parameters the effect cannot use or a command it does not know.
QXErr CallEffect(const model::Layer& layer, const model::Effect& effect, const Z_Time& layer_time, void* record);

}  // namespace tessary::effects
