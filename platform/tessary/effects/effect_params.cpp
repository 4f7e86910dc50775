/*
 * Turns the JSON parameters stored with an effect into the typed records for path text and for the
 * two audio effects, spectrum and waveform style. Both readers go through one helper that parses
 * the text and hands a node to a lambda, which lists the accepted keys and then overwrites
 * defaults with the keys that are present. A missing key therefore keeps its default, while a
 * value out of range is reported under the effect's name.
 */
#include "platform/tessary/effects/effect_params.h"

#include <cmath>

#include "platform/tessary/model/json_reader.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/model/value_readers.h"

namespace tessary::effects {
namespace {

void Bytes(const model::Color& c, uint8_t alpha, uint8_t out[4]) {
  out[0] = alpha;
  out[1] = static_cast<uint8_t>(std::lround(c.red * 255));
  out[2] = static_cast<uint8_t>(std::lround(c.green * 255));
  out[3] = static_cast<uint8_t>(std::lround(c.blue * 255));
}

// Empty parameters are read as an empty object, since parsing an empty string would throw. The
// document lives only for this call, so read must return a value that does not refer to the node.
template <class F>
auto WithParams(const model::Effect& effect, F&& read) {
  const nlohmann::json doc = effect.params_json.empty() ? nlohmann::json::object() : nlohmann::json::parse(effect.params_json);
  const std::string file = "effect \"" + effect.name + "\"";
  return read(model::JsonNode(doc, "/params", file));
}

}  // namespace

PathTextParams ReadPathTextParams(const model::Effect& effect) {
  return WithParams(effect, [](const model::JsonNode& n) {
    n.AllowOnly({"text", "font", "style", "size", "mode", "fill", "fill_alpha", "stroke", "stroke_alpha",
                 "stroke_width", "path", "vertical", "rotated", "options", "composite_on_original", "opacity",
                 "handshake"});
    PathTextParams p;
    p.text = n.OptString("text", "");
    p.document.text = p.text;
    p.document.font = n.OptString("font", p.document.font);
    p.document.style = n.OptString("style", "");
    if (auto v = n.Find("size")) p.document.size = v->NumberIn(0.5, 4000);
    if (auto v = n.Find("mode")) {
      const std::string mode = v->String();
      const char* const names[] = {"fill", "stroke", "fill_over_stroke", "stroke_over_fill"};
      // 0 marks "not found" during the search. Accepted modes are numbered from 1 in list order,
      // so "stroke" is 2.
      p.mode = 0;
      for (int16_t i = 0; i < 4; ++i)
        if (mode == names[i]) p.mode = static_cast<int16_t>(i + 1);
      if (!p.mode) v->Fail("a mode is fill, stroke, fill_over_stroke or stroke_over_fill");
    }
    const auto alpha = [&](const char* key) {
      auto v = n.Find(key);
      return static_cast<uint8_t>(v ? v->Int(0, 255) : 255);
    };
    // Without colour keys the fill is opaque white and the stroke opaque red; an alpha key works
    // even when its colour is missing.
    Bytes(n.Find("fill") ? model::ReadColor(n.Get("fill")) : model::Color{1, 1, 1}, alpha("fill_alpha"), p.fill);
    Bytes(n.Find("stroke") ? model::ReadColor(n.Get("stroke")) : model::Color{1, 0, 0}, alpha("stroke_alpha"), p.stroke);
    if (auto v = n.Find("stroke_width")) p.stroke_width = v->NumberIn(0, 1000);
    if (auto v = n.Find("path")) {
      if (v->Size() < 2) v->Fail("a path has at least two points");
      // The given points replace the default path instead of extending it.
      p.path.clear();
      for (size_t i = 0; i < v->Size(); ++i) p.path.push_back(model::ReadVec2(v->At(i)));
    }
    p.vertical = n.OptBool("vertical", false);
    p.rotated = n.OptBool("rotated", false);
    if (auto v = n.Find("options")) p.options = v->Int(INT32_MIN, INT32_MAX);
    p.composite_on_original = n.OptBool("composite_on_original", false);
    if (auto v = n.Find("opacity")) p.opacity = static_cast<float>(v->NumberIn(0, 1));
    if (auto v = n.Find("handshake")) p.handshake = static_cast<int16_t>(v->Int(-32768, 32767));
    return p;
  });
}

AudioParams ReadAudioParams(const model::Effect& effect, bool spectrum) {
  return WithParams(effect, [spectrum](const model::JsonNode& n) {
    // The count key depends on the effect: "bands" for a spectrum, "points" otherwise.
    n.AllowOnly({"audio_layer", "start", "end", spectrum ? "bands" : "points", "height", "window", "color", "alpha",
                 "width", "handshake"});
    AudioParams p;
    p.count = spectrum ? 16 : 32;
    p.audio_layer = n.OptString("audio_layer", "");
    if (auto v = n.Find("start")) p.start = model::ReadVec2(*v);
    if (auto v = n.Find("end")) p.end = model::ReadVec2(*v);
    // One band is enough for a spectrum, but the other form needs at least two points.
    if (auto v = n.Find(spectrum ? "bands" : "points")) p.count = v->Int(spectrum ? 1 : 2, 4096);
    if (auto v = n.Find("height")) p.height = v->NumberIn(0, 10000);
    if (auto v = n.Find("window")) p.window = v->NumberIn(0.001, 10);
    const auto a = n.Find("alpha");
    Bytes(n.Find("color") ? model::ReadColor(n.Get("color")) : model::Color{1, 1, 1},
          static_cast<uint8_t>(a ? a->Int(0, 255) : 255), p.color);
    if (auto v = n.Find("width")) p.width = v->NumberIn(0, 1000);
    if (auto v = n.Find("handshake")) p.handshake = static_cast<int16_t>(v->Int(-32768, 32767));
    return p;
  });
}

}  // namespace tessary::effects
