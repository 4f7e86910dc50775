// Readers of the project file's values: colours, animated values, masks, effects, markers, text
// documents and layers. Each reports a bad value at its own place in the file.
#pragma once

#include <functional>

#include "platform/tessary/model/json_reader.h"
#include "platform/tessary/model/project.h"

namespace tessary::model {

Color ReadColor(const JsonNode& node);   // [r, g, b] from 0 to 1, or "#rrggbb"
Vec2 ReadVec2(const JsonNode& node);     // [x, y]
MaskPath ReadMaskPath(const JsonNode& node);

// A value, or {"keys": [{"time": T, "value": V, "interpolation": "linear" | "hold"}, ...]}.
template <class V>
Animated<V> ReadAnimated(const JsonNode& node, const std::function<V(const JsonNode&)>& read_value) {
  Animated<V> out;
  if (!node.IsObject() || !node.Has("keys")) {
    out.constant = read_value(node);
    return out;
  }
  node.AllowOnly({"keys"});
  const JsonNode keys = node.Get("keys");
  if (keys.Size() == 0) keys.Fail("an animated value needs at least one key");
  for (size_t i = 0; i < keys.Size(); ++i) {
    const JsonNode k = keys.At(i);
    k.AllowOnly({"time", "value", "interpolation"});
    Keyframe<V> key;
    key.time = k.Get("time").Time();
    key.value = read_value(k.Get("value"));
    const std::string interp = k.OptString("interpolation", "linear");
    if (interp == "hold") key.interpolation = Interpolation::kHold;
    else if (interp != "linear") k.Get("interpolation").Fail("expected \"linear\" or \"hold\"");
    if (!out.keys.empty() && CompareTimes(key.time, out.keys.back().time) <= 0)
      k.Get("time").Fail("key times must increase");
    out.keys.push_back(std::move(key));
  }
  out.constant = out.keys.front().value;
  return out;
}

using ItemResolver = std::function<Item*(const JsonNode& source)>;
void ReadLayer(const JsonNode& node, Layer& layer, const Composition& comp, const ItemResolver& resolve);

}  // namespace tessary::model
