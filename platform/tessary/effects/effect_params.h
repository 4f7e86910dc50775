// The parameters of the export effects as the project file gives them ("params" of an effect).
//
// "KRVN Path Text": {"text": "...", "font": "DejaVu Sans", "style": "", "size": 24,
//   "mode": "fill" | "stroke" | "fill_over_stroke" | "stroke_over_fill", "fill": colour,
//   "fill_alpha": 0..255, "stroke": colour, "stroke_alpha": 0..255, "stroke_width": pixels,
//   "path": [[x, y], ...] (the characters' baseline, a polyline in layer pixels),
//   "vertical": false, "rotated": false (see PathWriting), "options": 0, "composite_on_original": false,
//   "opacity": 0..1, "handshake": 1}
// "KRVN AudWave" and "KRVN AudSpect": {"audio_layer": layer name (default: the effect's own
//   layer), "start": [x, y], "end": [x, y], "points": 32 (waveform) / "bands": 16 (spectrum),
//   "height": pixels, "window": seconds, "color": colour, "alpha": 0..255, "width": pixels,
//   "handshake": 1}
// A handshake answer other than 1 is what an effect of another version answers.
#pragma once

#include <string>
#include <vector>

#include "platform/tessary/model/project.h"

namespace tessary::effects {

struct PathTextParams {
  std::string text;
  model::TextDocument document;   // font, style, size of the text
  int16_t mode = 1;
  uint8_t fill[4] = {255, 255, 255, 255}, stroke[4] = {255, 0, 0, 0};   // alpha, red, green, blue
  double stroke_width = 1;
  std::vector<model::Vec2> path{{0, 0}, {1000, 0}};
  bool vertical = false, rotated = false;
  int32_t options = 0;
  bool composite_on_original = false;
  float opacity = 1;
  int16_t handshake = 1;
};

struct AudioParams {
  std::string audio_layer;
  model::Vec2 start{0, 0}, end{100, 0};
  int32_t count = 32;
  double height = 20, window = 0.05;
  uint8_t color[4] = {255, 255, 255, 255};
  double width = 1;
  int16_t handshake = 1;
};

// Throw model::LoadError naming the parameter that is wrong.
PathTextParams ReadPathTextParams(const model::Effect& effect);
AudioParams ReadAudioParams(const model::Effect& effect, bool spectrum);

}  // namespace tessary::effects
