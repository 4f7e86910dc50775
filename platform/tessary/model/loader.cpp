/*
 * Builds a Project from JSON text in two passes over the same item array, then walks the result
 * for nesting. The first pass creates an Item for each entry, checks its media if asked, and
 * records its id; the second fills in compositions, whose layers look up their sources by those
 * ids. Entry i of the array and project.items[i] stay the same item throughout, and both the
 * second pass and the nesting check rely on that. Problems leave as a LoadError thrown from the
 * JSON node concerned, and the half-built project is freed as the exception passes. Two lookups
 * used once a project is loaded, by composition name and by sequence time, close the code.
 */
#include "platform/tessary/model/loader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/json_reader.h"
#include "platform/tessary/model/media_probe.h"
#include "platform/tessary/model/value_readers.h"

namespace tessary::model {

// The place is stored apart from the message so that a caller can use it without taking the text
// apart; the message itself reads like "p.json: at /items/2: unknown item type".
LoadError::LoadError(const std::string& file, const std::string& place, const std::string& what)
    : std::runtime_error(file + ": at " + place + ": " + what), place_(place) {}

namespace {

namespace fs = std::filesystem;

// State shared by the readers during one load. The pointers in by_id do not own their items; the
// Project does, and because each Item has its own heap allocation they stay valid while the items
// vector grows.
struct Context {
  std::string file;
  fs::path base;
  LoadOptions options;
  std::map<std::string, Item*> by_id;
};

// must_exist false: a file that may be absent (a missing frame of an artwork sequence).
std::string ResolveFile(const JsonNode& node, const Context& ctx, bool must_exist = true) {
  const std::string rel = node.NonEmptyString();
  fs::path p(rel);
  // An absolute path is kept, a relative one starts at the project file's folder: with base "/p",
  // "media/../a.png" becomes "/p/a.png".
  if (p.is_relative()) p = ctx.base / p;
  p = p.lexically_normal();
  if (ctx.options.probe_media) {
    // What is there is a file, also where it need not be there: a pipe would never be read to its end.
    const std::string problem = NotAFileReason(p.string());
    std::error_code ec;
    // With must_exist false a missing file passes, but a folder, device or pipe at that path is
    // still refused. The overload taking an error code keeps exists from throwing a filesystem
    // error here.
    if (!problem.empty() && (must_exist || fs::exists(p, ec)))
      node.Fail("the file \"" + p.string() + "\" " + problem);
  }
  return p.string();
}

void ReadSize(const JsonNode& n, Item& item) {
  item.width = n.Get("width").Int(1, 30000);
  item.height = n.Get("height").Int(1, 30000);
}

// Appends one image to the item and settles the item's size. It is called once for an image and
// once per file of a still sequence, so item.width, zero until the first call, tells whether an
// earlier image has set the size.
void ReadImageFile(const JsonNode& file_node, Item& item, const Context& ctx) {
  const std::string path = ResolveFile(file_node, ctx);
  item.files.push_back(path);
  // Without probing, the file is never opened and the item gets a made-up 64 x 64 size.
  if (!ctx.options.probe_media) {
    item.width = item.width ? item.width : 64;
    item.height = item.height ? item.height : 64;
    return;
  }
  try {
    const ImageInfo info = ProbeImage(path);
    item.image_type = info.file_type;
    // ProbeImage refuses sides below 1, so after the first image width is not zero and each later
    // one must match it: 800 x 600 followed by 800 x 601 fails at the second file.
    if (!item.width) {
      item.width = info.width;
      item.height = info.height;
    } else if (info.width != item.width || info.height != item.height) {
      file_node.Fail("the image \"" + path + "\" is not the size of the sequence's first image");
    }
  } catch (const std::runtime_error& e) {
    // LoadError is itself a runtime_error, so the size mismatch thrown above also lands here. It
    // is passed on unchanged; wrapping it would name the image twice.
    if (dynamic_cast<const LoadError*>(&e)) throw;
    // The probe's texts are written to follow the quoted path, as in: the image "a.png" cannot be
    // read.
    file_node.Fail("the image \"" + path + "\" " + e.what());
  }
}

std::string DefaultName(const std::string& path) { return fs::path(path).filename().string(); }

// Reads what an item can know without the other items. Each type lists its allowed keys before
// reading them, so a key that belongs to another type is reported. A new key has to be added to
// its type's list as well as read.
void ReadItem(const JsonNode& n, Item& item, const Context& ctx) {
  const std::string type = n.Get("type").String();
  item.id = n.Get("id").NonEmptyString();
  if (type == "solid") {
    n.AllowOnly({"id", "type", "name", "width", "height", "color"});
    item.kind = Item::Kind::kSolid;
    ReadSize(n, item);
    item.color = ReadColor(n.Get("color"));
    item.name = n.OptString("name", item.id);
  } else if (type == "image") {
    n.AllowOnly({"id", "type", "name", "file"});
    item.kind = Item::Kind::kImage;
    ReadImageFile(n.Get("file"), item, ctx);
    item.name = n.OptString("name", DefaultName(item.files[0]));
  } else if (type == "still_sequence") {
    n.AllowOnly({"id", "type", "name", "files", "frame_rate"});
    item.kind = Item::Kind::kStillSequence;
    const JsonNode files = n.Get("files");
    if (files.Size() == 0) files.Fail("a still sequence needs at least one file");
    for (size_t i = 0; i < files.Size(); ++i) ReadImageFile(files.At(i), item, ctx);
    // The rate is optional and defaults to 30 frames per second; SequenceFrameAt uses it to turn a
    // time into a file.
    item.sequence_rate = n.Find("frame_rate") ? n.Get("frame_rate").NumberIn(0.01, 1000) : 30.0;
    item.name = n.OptString("name", DefaultName(item.files[0]));
  } else if (type == "sound") {
    n.AllowOnly({"id", "type", "name", "file"});
    item.kind = Item::Kind::kSound;
    const JsonNode file = n.Get("file");
    item.files.push_back(ResolveFile(file, ctx));
    if (ctx.options.probe_media) {
      try {
        item.sound = ProbeSound(item.files[0]);
      } catch (const std::runtime_error& e) {
        file.Fail("the sound \"" + item.files[0] + "\" " + e.what());
      }
    } else {
      item.sound = {44100, 2, 44100};
    }
    item.name = n.OptString("name", DefaultName(item.files[0]));
  } else if (type == "artwork") {
    n.AllowOnly({"id", "type", "name", "file", "files", "frame_rate", "width", "height", "layers", "layer", "merged"});
    item.kind = Item::Kind::kArtwork;
    if (n.Find("files")) {
      if (n.Find("file")) n.Get("file").Fail("an artwork has a \"file\" or a sequence of \"files\", not both");
      const JsonNode files = n.Get("files");
      if (files.Size() == 0) files.Fail("an artwork sequence needs at least one file");
      // Missing files are allowed here, yet their paths are still stored, so a gap keeps its slot
      // and the later frames keep their numbers.
      for (size_t i = 0; i < files.Size(); ++i) item.files.push_back(ResolveFile(files.At(i), ctx, false));
      item.artwork_sequence = true;
      item.sequence_rate = n.Find("frame_rate") ? n.Get("frame_rate").NumberIn(0.01, 1000) : 30.0;
    } else {
      if (n.Find("frame_rate")) n.Get("frame_rate").Fail("only an artwork sequence (\"files\") has a frame rate");
      item.files.push_back(ResolveFile(n.Get("file"), ctx));
    }
    ReadSize(n, item);
    item.artwork_layers = n.Find("layers") ? n.Get("layers").Int(1, 10000) : 1;
    // Layers count from 0, so the count has to be read first: with 3 layers, 0 to 2 are accepted.
    // Without the key artwork_layer keeps its default.
    if (n.Find("layer")) item.artwork_layer = n.Get("layer").Int(0, item.artwork_layers - 1);
    item.artwork_merged = n.OptBool("merged", false);
    item.name = n.OptString("name", DefaultName(item.files[0]));
  } else if (type == "composition") {
    // The list covers the keys that ReadComposition reads later, since the keys are checked only
    // here.
    n.AllowOnly({"id", "type", "name", "width", "height", "frame_rate", "duration", "work_area", "background",
                 "display_start", "flags", "shutter_angle", "shutter_phase", "motion_blur_samples", "layers"});
    item.kind = Item::Kind::kComposition;
    ReadSize(n, item);
    item.name = n.OptString("name", item.id);
    item.comp = std::make_unique<Composition>();
    // The back pointer holds because the Item lives on the heap and is not moved when its
    // unique_ptr goes into the project.
    item.comp->item = &item;
  } else {
    n.Get("type").Fail("unknown item type \"" + type +
                       "\" (solid, image, still_sequence, sound, artwork or composition)");
  }
}

// Second-pass reader for an item whose comp was created by ReadItem. It needs ctx.by_id to be
// complete, because a layer may name an item that comes later in the file.
void ReadComposition(const JsonNode& n, Item& item, Context& ctx) {
  Composition& comp = *item.comp;
  comp.frame_rate = n.Get("frame_rate").NumberIn(0.01, 1000);
  comp.duration = n.Get("duration").Time(false);
  if (comp.duration.value == 0) n.Get("duration").Fail("a composition lasts longer than 0 seconds");
  // Without a work_area the whole composition is the work area.
  comp.work_start = {0, 1};
  comp.work_duration = comp.duration;
  if (auto wa = n.Find("work_area")) {
    wa->AllowOnly({"start", "duration"});
    comp.work_start = wa->Get("start").Time(false);
    comp.work_duration = wa->Get("duration").Time(false);
    // The work area lies inside the composition: start + duration <= duration of the comp.
    const Z_Time& s = comp.work_start;
    const Z_Time& d = comp.work_duration;
    const double end = static_cast<double>(s.value) / s.scale + static_cast<double>(d.value) / d.scale;
    // The sum is made in floating point, so a small slack keeps exact fits from failing on
    // rounding: start 1/3 and duration 2/3 fill a composition of 1 second and must pass.
    if (end > static_cast<double>(comp.duration.value) / comp.duration.scale + 1e-9)
      wa->Fail("the work area ends after the composition");
  }
  if (auto bg = n.Find("background")) comp.background = ReadColor(*bg);
  if (auto ds = n.Find("display_start")) comp.display_start = ds->Time();
  if (auto flags = n.Find("flags")) {
    flags->AllowOnly({"motion_blur", "frame_blending"});
    // Flags are only ever added, so a missing or false entry leaves the default as it is.
    if (flags->OptBool("motion_blur", false)) comp.flags |= QXGP_CompFlag_ENABLE_MOTION_BLUR;
    if (flags->OptBool("frame_blending", false)) comp.flags |= QXGP_CompFlag_ENABLE_FRAME_BLENDING;
  }
  if (auto angle = n.Find("shutter_angle")) comp.shutter_angle = angle->NumberIn(0, 720);
  if (auto phase = n.Find("shutter_phase")) comp.shutter_phase = phase->NumberIn(-360, 360);
  if (auto samples = n.Find("motion_blur_samples")) comp.motion_blur_samples = samples->Int(2, 64);
  const JsonNode layers = n.Get("layers");
  for (size_t i = 0; i < layers.Size(); ++i) {
    auto layer = std::make_unique<Layer>();
    layer->parent = &comp;
    // ReadLayer calls this to turn a source id into an item. It catches only a composition naming
    // itself directly; longer loops, such as A holding B holding A, need all layers read and are
    // left to CheckNesting.
    ReadLayer(layers.At(i), *layer, comp, [&](const JsonNode& src) -> Item* {
      const std::string id = src.NonEmptyString();
      auto it = ctx.by_id.find(id);
      if (it == ctx.by_id.end()) src.Fail("no item has the id \"" + id + "\"");
      if (it->second == &item) src.Fail("a composition cannot hold itself");
      return it->second;
    });
    comp.layers.push_back(std::move(layer));
  }
}

// A composition nested in itself, directly or through others, could never be rendered, nor one
// nested deeper than the host draws. The walk keeps its own stack and visits each composition
// once, so that a long chain of nested compositions cannot exhaust the call stack, nor one shared
// many times take exponential time; it works out, for each, the levels it makes with the
// compositions below it and the one it holds that makes the most.
void CheckNesting(const Project& project, const JsonNode& items) {
  // kOnPath means the composition is on the current stack, kDone that its levels are final. kNew
  // must stay the first enumerator: marks[...] creates missing entries with value zero, which has
  // to mean not visited yet.
  enum class Mark { kNew, kOnPath, kDone };
  std::map<const Item*, Mark> marks;
  std::map<const Item*, size_t> index_of;
  std::map<const Item*, std::pair<int32_t, const Item*>> levels;  // levels, and the deepest it holds
  // Lets a failure found in the model be reported at the item's place in the JSON.
  for (size_t i = 0; i < project.items.size(); ++i) index_of[project.items[i].get()] = i;
  // One stack entry, standing in for a recursive call: next_layer is where to resume, below the
  // most levels found so far among the compositions it holds.
  struct Step {
    const Item* comp;
    size_t next_layer;
    int32_t below = 0;
    const Item* deepest = nullptr;
  };
  // The comparison is strict, so among equally deep compositions the first layer's one is kept for
  // the error text.
  auto held = [](Step& step, int32_t levels_of, const Item* comp) {
    if (levels_of > step.below) {
      step.below = levels_of;
      step.deepest = comp;
    }
  };
  std::vector<Step> path;
  // Every composition is tried as a start, because some may not be reachable from the first one.
  for (const auto& start : project.items) {
    if (!start->comp || marks[start.get()] != Mark::kNew) continue;
    marks[start.get()] = Mark::kOnPath;
    path.push_back({start.get(), 0});
    while (!path.empty()) {
      Step& step = path.back();
      const auto& layers = step.comp->comp->layers;
      if (step.next_layer == layers.size()) {
        const Item* done = step.comp;
        // One level for itself plus the deepest below: if A holds B and B holds C, then C makes 1,
        // B 2 and A 3.
        const int32_t made = step.below + 1;
        marks[done] = Mark::kDone;
        levels[done] = {made, step.deepest};
        path.pop_back();
        // Compositions finish from the innermost outwards and the first excess throws, so the one
        // named here is just one level over the limit. Its levels entry is already stored, which
        // the chain below needs as its starting link.
        if (made > kMaxCompositionLevels) {
          std::string chain;
          for (const Item* c = done; c; c = levels[c].second) chain += (chain.empty() ? "\"" : " > \"") + c->id + "\"";
          items.At(index_of[done]).Fail("the composition \"" + done->id + "\" holds compositions " +
                                        std::to_string(made) + " levels deep (" + chain +
                                        "); compositions nest at most " + std::to_string(kMaxCompositionLevels) +
                                        " levels deep");
        }
        // The finished composition reports its levels to the one that holds it, now on top of the
        // stack.
        if (!path.empty()) held(path.back(), made, done);
        continue;
      }
      // The index moves on before anything is pushed, so the walk resumes at the next layer when
      // it comes back to this step.
      const Item* source = layers[step.next_layer++]->source;
      if (!source || !source->comp) continue;
      Mark& mark = marks[source];
      if (mark == Mark::kOnPath)
        items.At(index_of[source]).Fail("the composition \"" + source->id + "\" contains itself through its layers");
      // A composition already worked out is not walked again; its stored levels are enough.
      if (mark == Mark::kDone) held(step, levels[source].first, source);
      if (mark == Mark::kNew) {
        mark = Mark::kOnPath;
        // The push may move the vector's storage and leave step dangling, so nothing may use step
        // after it in this round.
        path.push_back({source, 0});
      }
    }
  }
}

std::unique_ptr<Project> Load(const nlohmann::json& doc, const std::string& file, const LoadOptions& options) {
  Context ctx{file, fs::path(file).parent_path(), options, {}};
  // A bare file name such as "p.json" has no parent folder, so relative media paths start at the
  // current one.
  if (ctx.base.empty()) ctx.base = ".";
  const JsonNode root(doc, "", ctx.file);
  if (!root.IsObject()) root.Fail("a project file holds one object");
  root.AllowOnly({"project", "items"});
  auto project = std::make_unique<Project>();
  project->name = root.Get("project").NonEmptyString();
  std::error_code ec;
  const fs::path abs = fs::absolute(file, ec);
  project->file = ec ? file : abs.lexically_normal().string();

  const JsonNode items = root.Get("items");
  if (items.Size() == 0) items.Fail("a project needs at least one item");
  for (size_t i = 0; i < items.Size(); ++i) {
    auto item = std::make_unique<Item>();
    const JsonNode n = items.At(i);
    ReadItem(n, *item, ctx);
    // The emplace does not replace an existing entry, so a repeated id is noticed and the error
    // points at the later item.
    if (!ctx.by_id.emplace(item->id, item.get()).second)
      n.Get("id").Fail("the id \"" + item->id + "\" is used by an earlier item");
    project->items.push_back(std::move(item));
  }
  // Layers may use items listed after their composition, so they are read once all items exist.
  bool any_comp = false;
  for (size_t i = 0; i < items.Size(); ++i) {
    Item& item = *project->items[i];
    if (!item.comp) continue;
    any_comp = true;
    ReadComposition(items.At(i), item, ctx);
  }
  if (!any_comp) items.Fail("a project needs at least one composition");
  CheckNesting(*project, items);
  return project;
}

}  // namespace

// The nodes made during loading only refer to doc, so doc has to outlive Load; the project
// returned does not need it.
std::unique_ptr<Project> LoadProjectText(const std::string& text, const std::string& file, const LoadOptions& options) {
  const nlohmann::json doc = ParseJsonText(text, file);
  try {
    return Load(doc, file, options);
  } catch (const LoadError&) {
    throw;
  } catch (const nlohmann::json::exception& e) {
    // Turns an exception of the JSON library into a LoadError, so callers meet one type for bad
    // content.
    throw LoadError(file, "/", std::string("unreadable value (") + e.what() + ")");
  }
}

std::unique_ptr<Project> LoadProjectFile(const std::string& path, const LoadOptions& options) {
  // Binary mode hands the parser the file's bytes without line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(path, "/", "the file cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw LoadError(path, "/", "the file cannot be read");
  return LoadProjectText(text.str(), path, options);
}

// An empty name picks the first composition in file order. Names, unlike ids, need not be unique,
// and the first match wins. The project keeps ownership of the result, which is null if nothing
// fits.
const Item* Project::FindComposition(const std::string& wanted) const {
  for (const auto& item : items)
    if (item->comp && (wanted.empty() || item->name == wanted)) return item.get();
  return nullptr;
}

uint32_t Item::file_type() const {
  switch (kind) {
    case Kind::kSolid: return QXGP_FileType_SOLID;
    case Kind::kArtwork: return QXGP_FileType_DRAFTON;
    case Kind::kSound: return QXGP_FileType_WAVE;
    case Kind::kStillSequence: return QXGP_FileType_STILL_SEQUENCE;
    // image_type is filled in only when media is probed; while it is zero the image counts as PNG.
    case Kind::kImage: return image_type ? image_type : QXGP_FileType_PNG;
    case Kind::kComposition: return 0;
  }
  return 0;
}

// Maps a time to an index into files, holding the first frame before the start and the last one
// after the end. At 30 frames per second, 1/10 s gives 1 x 30 / 10 = 3; with 10 files, 5/2 s gives
// 75 and is held at 9.
size_t Item::SequenceFrameAt(const Z_Time& source_time) const {
  if (files.empty() || source_time.scale == 0) return 0;
  // value x rate / scale rather than seconds x rate: a time on a frame boundary stays on it.
  const double frame = std::floor(static_cast<double>(source_time.value) * sequence_rate / source_time.scale);
  // Written as a negated test so that a NaN also gives frame 0 and never reaches the cast.
  if (!(frame > 0)) return 0;
  return frame >= static_cast<double>(files.size() - 1) ? files.size() - 1 : static_cast<size_t>(frame);
}

}  // namespace tessary::model
