// The host's project model: what a project file describes, held the way the suites answer from
// it. Handles given to plug-ins are the addresses of these objects; the host checks every
// handle it receives against the project before it uses it (handle_registry.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/tessary/model/animated.h"
#include "platform/tessary/qx_types.h"

namespace tessary::model {

struct Color {
  double red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};

// What a text animator does to a range of characters (grid indices first .. last - 1; last -1:
// to the end): each turns, scales and moves about its own origin and fades or blurs.
struct TextAnimator {
  int32_t first = 0, last = -1;
  Vec2 offset{0, 0};          // pixels
  double rotation = 0;        // degrees clockwise
  double scale = 100;         // percent
  double opacity = 100;       // percent
  Vec2 blur{0, 0};            // pixels
  bool operator==(const TextAnimator&) const = default;
};

struct TextDocument {
  std::string text;
  std::string font = "DejaVu Sans";
  std::string style;          // the font's style name; empty: the regular face
  double size = 36;
  double tracking = 0;        // thousandths of an em added after every character
  Color fill{1, 1, 1};
  double fill_alpha = 1;
  Color stroke{0, 0, 0};
  double stroke_alpha = 1;
  double stroke_width = 0;
  bool stroke_over_fill = true;
  int32_t justification = 0;  // 0 left, 1 centre, 2 right
  bool has_animator = false;
  TextAnimator animator;
  bool operator==(const TextDocument&) const = default;
};

struct Marker {
  Z_Time time{0, 1};          // layer time
  std::u16string comment, url, target;
};

struct Effect {
  std::string match_name;
  std::string name;           // display name
  int32_t flags = 1;          // QXGP_EffectFlag_*
  std::string params_json;    // the parameters as the project file gave them (a JSON object)
};

struct Mask {
  std::string name;
  int32_t mode = 1;           // QXGP_MaskMode_*
  bool inverted = false;
  Animated<MaskPath> path;
  Animated<double> opacity{100.0};
  Animated<Vec2> feather{Vec2{0, 0}};
  Animated<double> expansion{0.0};
};

struct Item;
struct Composition;

struct Layer {
  Composition* parent = nullptr;
  std::string name;
  Item* source = nullptr;     // null for a text layer
  int32_t object_type = 0;    // QXGP_ObjectType_*
  Z_Time in_point{0, 1}, out_point{0, 1};  // composition time
  Z_Time start_time{0, 1};    // composition time of layer time 0
  bool video = true, audio = true, three_d = false, adjustment = false, motion_blur = false, guide = false;
  bool effects_active = true;
  double audio_level = 0;     // dB added to the layer's sound
  bool track_matte = false;
  int32_t transfer_mode = 2;  // QXGP_Xfer_NORMAL
  int32_t quality = 2;        // QXGP_Quality_BEST
  Animated<Vec2> anchor{Vec2{0, 0}}, position{Vec2{0, 0}}, scale{Vec2{100, 100}};
  Animated<double> rotation{0.0}, opacity{100.0};
  std::vector<Mask> masks;
  std::vector<Effect> effects;
  std::vector<Marker> markers;   // sorted by time
  Animated<TextDocument> text;   // text layers: documents change by hold keyframes only
};

// A composition and the compositions nested in it, each holding the next, make at most this many
// levels (the outer one counting as one); the loader refuses more, and the renderer draws them all.
constexpr int32_t kMaxCompositionLevels = 32;

struct Composition {
  Item* item = nullptr;
  double frame_rate = 30;
  Z_Time duration{0, 1}, work_start{0, 1}, work_duration{0, 1}, display_start{0, 1};
  Color background{0, 0, 0};
  int32_t flags = 0;          // QXGP_CompFlag_*
  // Motion blur: the shutter opens shutter_phase degrees of a frame (360 degrees: one frame
  // duration) from the frame's time and stays open shutter_angle degrees; a blurred layer is
  // the average of motion_blur_samples poses taken over that time.
  double shutter_angle = 180, shutter_phase = -90;
  int32_t motion_blur_samples = 16;
  std::vector<std::unique_ptr<Layer>> layers;   // index 0 is the top layer
};

struct SoundInfo {
  int32_t sample_rate = 0, channels = 0;
  int64_t frames = 0;
};

struct Item {
  enum class Kind { kSolid, kImage, kStillSequence, kSound, kArtwork, kComposition };
  Kind kind = Kind::kSolid;
  std::string id, name;
  int32_t width = 0, height = 0;
  Color color;                      // solids
  std::vector<std::string> files;   // absolute paths: one for footage, every frame for a sequence
  double sequence_rate = 0;         // still sequences (and artwork sequences): frames per second
  SoundInfo sound;                  // sound footage
  int32_t artwork_layers = 1;       // artwork footage
  int32_t artwork_layer = -1;       // the visible layer it stands for, -1 for the whole artwork
  bool artwork_merged = false;      // drawn whole whatever layer it stands for
  bool artwork_sequence = false;    // artwork of one file per frame (files), which need not all be there
  uint32_t image_type = 0;          // images and sequences: QXGP_FileType_PNG or _JPEG
  std::unique_ptr<Composition> comp;
  uint32_t file_type() const;       // QXGP_FileType_*; 0 for a composition
  // Still and artwork sequences: the index in files of the frame shown at a source time,
  // floor(seconds x sequence_rate), held at the first file before the start and the last after
  // the end.
  size_t SequenceFrameAt(const Z_Time& source_time) const;
};

struct Project {
  std::string name;
  std::string file;                 // the project file's absolute path
  std::vector<std::unique_ptr<Item>> items;
  const Item* FindComposition(const std::string& name) const;   // null when none; empty name: the first
};

}  // namespace tessary::model
