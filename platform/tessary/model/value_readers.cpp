/*
 * Turns the JSON nodes of a project file into the model's values, from single colours and vectors
 * up to a whole layer. ReadLayer fills a Layer that the caller owns and hands nested nodes to the
 * smaller readers; values that may be keyed go through ReadAnimated, which calls the reader of one
 * plain value for the constant or for each key. Optional keys left out keep the defaults of the
 * model's structs, unless a reader supplies its own. Bad input ends in Fail, which the readers
 * count on not to return: ReadNamed, for one, uses its iterator right after that check.
 */
#include "platform/tessary/model/value_readers.h"

#include <cstdlib>
#include <map>

#include "platform/tessary/gp_suites.h"

namespace tessary::model {
namespace {

// Decodes one UTF-8 sequence at a time into a code point and writes it as one or two UTF-16 units,
// the form in which Marker holds its texts.
std::u16string ToUtf16(const JsonNode& node) {
  const std::string s = node.String();
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t len;
    // The high bits of the first byte give the length of the sequence, and its low bits start the
    // code point. For the bytes C3 A9, len is 2 and cp starts at 3; the loop below makes it 3 << 6
    // | 0x29 = 0xE9.
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    // A sequence cut off by the end of the text has to fail here, before the loop below would
    // index past the string.
    if (i + len > s.size()) node.Fail("the text is not valid UTF-8");
    for (size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600: its upper
    // bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// Accepts a number or a name. The bounds apply to numbers alone; a name yields whatever its table
// holds, even outside low to high, which the track matte in ReadLayer relies on.
int32_t ReadNamed(const JsonNode& node, const std::map<std::string, int32_t>& names, int32_t low, int32_t high) {
  if (node.IsNumber()) return node.Int(low, high);
  const std::string s = node.String();
  auto it = names.find(s);
  if (it == names.end()) {
    // The message lists the accepted names, in alphabetical order because the table is a std::map.
    std::string all;
    for (const auto& [k, v] : names) all += (all.empty() ? "" : ", ") + k;
    node.Fail("unknown value \"" + s + "\" (" + all + ", or a number)");
  }
  return it->second;
}

const std::map<std::string, int32_t> kTransferModes = {
    {"copy", QXGP_Xfer_COPY},           {"behind", QXGP_Xfer_BEHIND},
    {"normal", QXGP_Xfer_NORMAL},       {"dissolve", QXGP_Xfer_DISSOLVE},
    {"add", QXGP_Xfer_ADD},             {"multiply", QXGP_Xfer_MULTIPLY},
    {"screen", QXGP_Xfer_SCREEN},       {"overlay", QXGP_Xfer_OVERLAY},
    {"soft_light", QXGP_Xfer_SOFT_LIGHT}, {"hard_light", QXGP_Xfer_HARD_LIGHT},
    {"darken", QXGP_Xfer_DARKEN},       {"lighten", QXGP_Xfer_LIGHTEN},
    {"difference", QXGP_Xfer_DIFFERENCE}, {"hue", QXGP_Xfer_HUE},
    {"saturation", QXGP_Xfer_SATURATION}, {"color", QXGP_Xfer_COLOR},
    {"luminosity", QXGP_Xfer_LUMINOSITY}, {"alpha_matte", QXGP_Xfer_ALPHA_MATTE},
    {"alpha_inverted_matte", QXGP_Xfer_ALPHA_INVERTED_MATTE}, {"luma_matte", QXGP_Xfer_LUMA_MATTE},
    {"luma_inverted_matte", QXGP_Xfer_LUMA_INVERTED_MATTE}};

// A mode may also be given as a number from 0 to 6; see ReadMask.
const std::map<std::string, int32_t> kMaskModes = {
    {"none", QXGP_MaskMode_NONE},         {"add", QXGP_MaskMode_ADD},       {"subtract", QXGP_MaskMode_SUBTRACT},
    {"intersect", QXGP_MaskMode_INTERSECT}, {"lighten", QXGP_MaskMode_LIGHTEN}, {"darken", QXGP_MaskMode_DARKEN},
    {"difference", QXGP_MaskMode_DIFFERENCE}};

const std::map<std::string, int32_t> kLayerTypes = {{"av", QXGP_ObjectType_AV},
                                                    {"light", QXGP_ObjectType_LIGHT},
                                                    {"camera", QXGP_ObjectType_CAMERA},
                                                    {"text", QXGP_ObjectType_TEXT},
                                                    {"shape", QXGP_ObjectType_SHAPE}};

const std::map<std::string, int32_t> kQualities = {
    {"wireframe", QXGP_Quality_WIREFRAME}, {"draft", QXGP_Quality_DRAFT}, {"best", QXGP_Quality_BEST}};

// Wraps Number in the form ReadAnimated takes. It sets no range, so a rotation may run over
// several turns and a mask's expansion may be negative.
double ReadDouble(const JsonNode& n) { return n.Number(); }

// Serves the opacity of layers and masks alike, both held as 0 to 100 rather than 0 to 1.
double ReadPercent(const JsonNode& n) { return n.NumberIn(0, 100); }

// One number feathers both axes alike, so 5 becomes {5, 5}; a pair sets them apart. ReadVec2 also
// takes negative numbers, hence the check of the pair afterwards.
Vec2 ReadFeather(const JsonNode& n) {
  if (n.IsNumber()) {
    const double d = n.NumberIn(0, 1000);
    return {d, d};
  }
  Vec2 v = ReadVec2(n);
  if (v[0] < 0 || v[1] < 0) n.Fail("a feather is 0 or more");
  return v;
}

// The short form [x, y] sets the position alone and leaves in and out as MaskVertex starts them.
// The object form can set either of the two without the other.
MaskVertex ReadVertex(const JsonNode& n) {
  MaskVertex v;
  if (n.IsArray()) {
    const Vec2 p = ReadVec2(n);
    v.x = p[0];
    v.y = p[1];
    return v;
  }
  n.AllowOnly({"x", "y", "in", "out"});
  v.x = n.Get("x").Number();
  v.y = n.Get("y").Number();
  if (auto t = n.Find("in")) {
    const Vec2 p = ReadVec2(*t);
    v.in_x = p[0];
    v.in_y = p[1];
  }
  if (auto t = n.Find("out")) {
    const Vec2 p = ReadVec2(*t);
    v.out_x = p[0];
    v.out_y = p[1];
  }
  return v;
}

// Keys left out keep TextAnimator's neutral values (no offset or turn, 100 percent scale and
// opacity, no blur), and without a range the animator covers the whole text.
TextAnimator ReadTextAnimator(const JsonNode& n) {
  n.AllowOnly({"range", "offset", "rotation", "scale", "opacity", "blur"});
  TextAnimator a;
  if (auto v = n.Find("range")) {
    // The second number is exclusive: [2, 5] covers the characters 2, 3 and 4, and [2, -1] runs
    // from 2 to the end.
    if (v->Size() != 2) v->Fail("a range is [first, last]");
    a.first = v->At(0).Int(0, 1 << 20);
    a.last = v->At(1).Int(-1, 1 << 20);
  }
  if (auto v = n.Find("offset")) a.offset = ReadVec2(*v);
  if (auto v = n.Find("rotation")) a.rotation = v->NumberIn(-36000, 36000);
  if (auto v = n.Find("scale")) a.scale = v->NumberIn(0, 10000);
  if (auto v = n.Find("opacity")) a.opacity = v->NumberIn(0, 100);
  if (auto v = n.Find("blur")) a.blur = v->IsNumber() ? Vec2{v->NumberIn(0, 1000), v->NumberIn(0, 1000)} : ReadVec2(*v);
  return a;
}

// A plain string is the short form: it sets the text and leaves the rest at TextDocument's
// defaults, such as size 36 and a white fill.
TextDocument ReadTextDocument(const JsonNode& n) {
  TextDocument d;
  if (n.IsString()) {
    d.text = n.String();
    return d;
  }
  n.AllowOnly({"text", "font", "style", "size", "tracking", "fill", "fill_alpha", "stroke", "stroke_alpha",
               "stroke_width", "stroke_over_fill", "justification", "animator"});
  d.text = n.Get("text").String();
  d.font = n.OptString("font", d.font);
  d.style = n.OptString("style", d.style);
  if (auto v = n.Find("tracking")) d.tracking = v->NumberIn(-1000, 10000);
  if (auto v = n.Find("animator")) {
    // The key's presence alone switches the animator on, even when its object is empty and changes
    // nothing.
    d.has_animator = true;
    d.animator = ReadTextAnimator(*v);
  }
  if (auto v = n.Find("size")) d.size = v->NumberIn(0.1, 10000);
  if (auto v = n.Find("fill")) d.fill = ReadColor(*v);
  if (auto v = n.Find("fill_alpha")) d.fill_alpha = v->NumberIn(0, 1);
  if (auto v = n.Find("stroke")) d.stroke = ReadColor(*v);
  if (auto v = n.Find("stroke_alpha")) d.stroke_alpha = v->NumberIn(0, 1);
  if (auto v = n.Find("stroke_width")) d.stroke_width = v->NumberIn(0, 1000);
  d.stroke_over_fill = n.OptBool("stroke_over_fill", d.stroke_over_fill);
  if (auto v = n.Find("justification"))
    d.justification = ReadNamed(*v, {{"left", 0}, {"center", 1}, {"right", 2}}, 0, 2);
  return d;
}

// The index serves only the default name, counted from 1: the mask at index 0 becomes "Mask 1".
Mask ReadMask(const JsonNode& n, size_t index) {
  n.AllowOnly({"name", "mode", "inverted", "path", "opacity", "feather", "expansion"});
  Mask m;
  m.name = n.OptString("name", "Mask " + std::to_string(index + 1));
  if (auto v = n.Find("mode")) m.mode = ReadNamed(*v, kMaskModes, 0, 6);
  m.inverted = n.OptBool("inverted", false);
  m.path = ReadAnimated<MaskPath>(n.Get("path"), ReadMaskPath);
  // Equal counts give each vertex a counterpart in the neighbouring keys. A constant path has no
  // keys, so the loop body, and with it front(), is not reached.
  for (const auto& k : m.path.keys)
    if (k.value.vertices.size() != m.path.keys.front().value.vertices.size() ||
        k.value.closed != m.path.keys.front().value.closed)
      n.Get("path").Fail("every key of a mask path has the same number of vertices and the same closedness");
  if (auto v = n.Find("opacity")) m.opacity = ReadAnimated<double>(*v, ReadPercent);
  if (auto v = n.Find("feather")) m.feather = ReadAnimated<Vec2>(*v, ReadFeather);
  if (auto v = n.Find("expansion")) m.expansion = ReadAnimated<double>(*v, ReadDouble);
  return m;
}

Effect ReadEffect(const JsonNode& n) {
  n.AllowOnly({"match_name", "name", "active", "audio_only", "params"});
  Effect e;
  e.match_name = n.Get("match_name").NonEmptyString();
  // The limit counts bytes, not characters, and the strict bound leaves room for a terminating
  // zero in a buffer of that size.
  if (e.match_name.size() >= QXGP_MAX_EFFECT_MATCH_NAME_SIZE)
    n.Get("match_name").Fail("a match name is shorter than " + std::to_string(QXGP_MAX_EFFECT_MATCH_NAME_SIZE) + " bytes");
  e.name = n.OptString("name", e.match_name);
  // Cleared because Effect starts with flags 1; the bits are to come from the two keys below
  // alone, so that "active": false can leave the active bit unset.
  e.flags = 0;
  if (n.OptBool("active", true)) e.flags |= QXGP_EffectFlag_ACTIVE;
  if (n.OptBool("audio_only", false)) e.flags |= QXGP_EffectFlag_AUDIO_ONLY;
  if (auto p = n.Find("params")) {
    if (!p->IsObject()) p->Fail("the parameters of an effect are an object");
    // The parameters stay JSON text and are not interpreted here. Without the key the text is
    // "{}", so params_json holds an object either way.
    e.params_json = p->value().dump();
  } else {
    e.params_json = "{}";
  }
  return e;
}

Marker ReadMarker(const JsonNode& n) {
  n.AllowOnly({"time", "comment", "url", "target"});
  Marker m;
  m.time = n.Get("time").Time();
  if (auto v = n.Find("comment")) m.comment = ToUtf16(*v);
  if (auto v = n.Find("url")) m.url = ToUtf16(*v);
  if (auto v = n.Find("target")) m.target = ToUtf16(*v);
  return m;
}

// A property left out keeps the default in Layer, such as 100 percent scale. Only opacity is given
// a range here.
void ReadTransform(const JsonNode& n, Layer& layer) {
  n.AllowOnly({"anchor", "position", "scale", "rotation", "opacity"});
  if (auto v = n.Find("anchor")) layer.anchor = ReadAnimated<Vec2>(*v, ReadVec2);
  if (auto v = n.Find("position")) layer.position = ReadAnimated<Vec2>(*v, ReadVec2);
  if (auto v = n.Find("scale")) layer.scale = ReadAnimated<Vec2>(*v, ReadVec2);
  if (auto v = n.Find("rotation")) layer.rotation = ReadAnimated<double>(*v, ReadDouble);
  if (auto v = n.Find("opacity")) layer.opacity = ReadAnimated<double>(*v, ReadPercent);
}

}  // namespace

Color ReadColor(const JsonNode& n) {
  if (n.IsString()) {
    const std::string s = n.String();
    char* end = nullptr;
    // strtoul runs only on text of the right shape; otherwise end stays null and the next line
    // refuses it. It also refuses "#12g456", where parsing stops at the g. "#ff8000" gives red 255
    // / 255 = 1, green 128 / 255 (about 0.502) and blue 0.
    const unsigned long v = s.size() == 7 && s[0] == '#' ? std::strtoul(s.c_str() + 1, &end, 16) : 0;
    if (s.size() != 7 || s[0] != '#' || !end || *end) n.Fail("expected a colour \"#rrggbb\" or [red, green, blue]");
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
  }
  if (n.Size() != 3) n.Fail("a colour is [red, green, blue], each from 0 to 1");
  return {n.At(0).NumberIn(0, 1), n.At(1).NumberIn(0, 1), n.At(2).NumberIn(0, 1)};
}

// Takes exactly two numbers and sets no range; a caller that needs one checks the result itself,
// as ReadFeather does.
Vec2 ReadVec2(const JsonNode& n) {
  if (n.Size() != 2) n.Fail("expected [x, y]");
  return {n.At(0).Number(), n.At(1).Number()};
}

MaskPath ReadMaskPath(const JsonNode& n) {
  n.AllowOnly({"closed", "vertices"});
  MaskPath p;
  p.closed = n.OptBool("closed", true);
  // Both limits are checked before any vertex is read, so a path that is returned holds 1 to
  // 100000 vertices.
  const JsonNode vs = n.Get("vertices");
  if (vs.Size() == 0) vs.Fail("a mask path needs at least one vertex");
  if (vs.Size() > 100000) vs.Fail("a mask path holds at most 100000 vertices");
  for (size_t i = 0; i < vs.Size(); ++i) p.vertices.push_back(ReadVertex(vs.At(i)));
  return p;
}

// Expects a freshly made layer, since absent keys leave fields untouched and masks, effects and
// markers are appended. comp must already have its duration, the default out point. The layer's
// parent is not set here.
void ReadLayer(const JsonNode& n, Layer& layer, const Composition& comp, const ItemResolver& resolve) {
  n.AllowOnly({"name", "type", "source", "in", "out", "start", "video", "audio", "audio_level", "3d", "adjustment", "motion_blur",
               "guide", "effects_active", "track_matte", "transfer_mode", "quality", "transform", "masks", "effects",
               "markers", "text"});
  layer.name = n.OptString("name", "");
  if (layer.name.size() >= QXGP_MAX_LAYER_NAME_SIZE)
    n.Get("name").Fail("a layer name is shorter than " + std::to_string(QXGP_MAX_LAYER_NAME_SIZE) + " bytes");
  // Read before "source" and "text", because the type decides which of the two is required and
  // which is refused.
  if (auto v = n.Find("type")) layer.object_type = ReadNamed(*v, kLayerTypes, 0, 4);
  if (auto v = n.Find("source")) {
    if (layer.object_type != QXGP_ObjectType_AV) v->Fail("only an \"av\" layer has a source");
    layer.source = resolve(*v);
  } else if (layer.object_type == QXGP_ObjectType_AV) {
    n.Fail("an \"av\" layer needs a \"source\" (the id of an item)");
  }
  layer.in_point = n.Find("in") ? n.Get("in").Time() : Z_Time{0, 1};
  layer.out_point = n.Find("out") ? n.Get("out").Time() : comp.duration;
  // An empty span is refused too. In a composition of 10 seconds, a layer with "in" at 12 and no
  // "out" fails here, as its out point defaults to 10.
  if (CompareTimes(layer.out_point, layer.in_point) <= 0) n.Fail("the layer's out point is not after its in point");
  // Independent of the in point: with "in" at 2 seconds and no "start", the layer first shows at
  // its layer time 2, not 0.
  layer.start_time = n.Find("start") ? n.Get("start").Time() : Z_Time{0, 1};
  layer.video = n.OptBool("video", true);
  layer.audio = n.OptBool("audio", true);
  if (auto v = n.Find("audio_level")) layer.audio_level = v->NumberIn(-96.0, 24.0);
  layer.three_d = n.OptBool("3d", false);
  layer.adjustment = n.OptBool("adjustment", false);
  layer.motion_blur = n.OptBool("motion_blur", false);
  layer.guide = n.OptBool("guide", false);
  layer.effects_active = n.OptBool("effects_active", true);
  if (auto v = n.Find("track_matte")) {
    // With both bounds 0, the only number accepted is 0 (no matte); a matte has to be given by
    // name.
    const int32_t matte = ReadNamed(*v, {{"none", 0}, {"alpha", QXGP_Xfer_ALPHA_MATTE},
                                         {"alpha_inverted", QXGP_Xfer_ALPHA_INVERTED_MATTE},
                                         {"luma", QXGP_Xfer_LUMA_MATTE}, {"luma_inverted", QXGP_Xfer_LUMA_INVERTED_MATTE}},
                                    0, 0);
    layer.track_matte = matte != 0;
    if (layer.track_matte) layer.transfer_mode = matte;
  }
  // Has to follow the matte, which is kept in transfer_mode as well: an explicit mode would
  // overwrite it, so the two together are refused. A matte of "none" leaves the mode free.
  if (auto v = n.Find("transfer_mode")) {
    if (layer.track_matte) v->Fail("a layer with a track matte takes its transfer mode from the matte");
    layer.transfer_mode = ReadNamed(*v, kTransferModes, 0, 0x7F);
  }
  if (auto v = n.Find("quality")) layer.quality = ReadNamed(*v, kQualities, 0, 2);
  if (auto v = n.Find("transform")) ReadTransform(*v, layer);
  if (auto v = n.Find("masks"))
    for (size_t i = 0; i < v->Size(); ++i) layer.masks.push_back(ReadMask(v->At(i), i));
  if (auto v = n.Find("effects"))
    for (size_t i = 0; i < v->Size(); ++i) layer.effects.push_back(ReadEffect(v->At(i)));
  if (auto v = n.Find("markers")) {
    for (size_t i = 0; i < v->Size(); ++i) layer.markers.push_back(ReadMarker(v->At(i)));
    // Layer promises markers in time order, while the file may list them in any. The stable sort
    // keeps markers of equal time in the file's order.
    std::stable_sort(layer.markers.begin(), layer.markers.end(),
                     [](const Marker& a, const Marker& b) { return CompareTimes(a.time, b.time) < 0; });
  }
  if (auto v = n.Find("text")) {
    if (layer.object_type != QXGP_ObjectType_TEXT) v->Fail("only a \"text\" layer has a text");
    layer.text = ReadAnimated<TextDocument>(*v, ReadTextDocument);
    // ReadAnimated makes keys linear unless told otherwise, but one text document cannot blend
    // into the next, so each key is forced to hold, whatever the file says.
    for (auto& k : layer.text.keys) k.interpolation = Interpolation::kHold;
  } else if (layer.object_type == QXGP_ObjectType_TEXT) {
    n.Fail("a \"text\" layer needs a \"text\"");
  }
}

}  // namespace tessary::model
