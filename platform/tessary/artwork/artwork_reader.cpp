// The artwork reader: every operation checked against its keys, value ranges and nesting before
// anything is drawn, with bounded sizes, so a bad file is refused with the place of the fault.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/tessary/artwork/artwork.h"
#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/json_reader.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/model/media_probe.h"
#include "platform/tessary/render/image.h"

namespace tessary::artwork {
namespace {

using model::JsonNode;

// 8,388,608 bytes. The messages spell these limits out in their own text, so a changed constant
// needs its message changed too.
constexpr size_t kMaxFileBytes = 8u << 20;
// Operations inside pattern cells count as well, because the one Context carries the tally through
// the recursion.
constexpr size_t kMaxOps = 100000;
constexpr int kMaxCellDepth = 3;
// Applies to both signs. Values are stored as float, which near this limit still resolves steps of
// 1/16 of a unit.
constexpr double kMaxCoordinate = 1e6;
constexpr int32_t kMaxImageSide = 4096;

// Passed by reference through the whole recursion of one parse. folder is empty or ends with a
// slash, so a relative image name can simply be appended to it.
struct Context {
  std::string file;
  std::string folder;
  size_t ops = 0;
};


// Demands exactly count numbers, each from low to high, and leaves the rest of the N slots at 0.
// count must not exceed N: the loop writes out[i] without a check of its own.
template <size_t N>
std::array<float, N> Numbers(const JsonNode& n, size_t count, double low, double high) {
  if (!n.IsArray() || n.Size() != count) n.Fail("expected " + std::to_string(count) + " numbers");
  std::array<float, N> out{};
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(n.At(i).NumberIn(low, high));
  return out;
}

// Reads the colour straight out of the keys of n, which may also hold the caller's own keys
// (extraKeys), such as "offset" in a gradient stop. Unused components of v keep their default
// values.
Color ReadColor(const JsonNode& n, const char* const* extraKeys, size_t extraCount) {
  int found = 0;
  Color c;
  const struct {
    const char* key;
    Color::Space space;
    size_t count;
  } kinds[] = {{"gray", Color::Space::kGray, 1}, {"rgb", Color::Space::kRGB, 3},
               {"cmyk", Color::Space::kCMYK, 4}};
  for (const auto& k : kinds) {
    if (auto v = n.Find(k.key)) {
      ++found;
      c.space = k.space;
      if (k.count == 1) {
        c.v[0] = static_cast<float>(v->NumberIn(0, 1));
      } else {
        const auto values = Numbers<4>(*v, k.count, 0, 1);
        std::copy(values.begin(), values.begin() + static_cast<long>(k.count), c.v.begin());
      }
    }
  }
  // Counting the matches catches both no colour and two at once: {"gray": 1, "rgb": [1, 0, 0]}
  // gives found == 2 and is refused.
  if (found != 1) n.Fail("expected exactly one colour: \"gray\", \"rgb\" or \"cmyk\"");
  // The key check is made here and not by the caller, so an object holding a colour needs no
  // AllowOnly of its own.
  for (const auto& key : n.value().items()) {
    bool known = key.key() == "gray" || key.key() == "rgb" || key.key() == "cmyk";
    for (size_t i = 0; i < extraCount; ++i) known = known || key.key() == extraKeys[i];
    if (!known) n.Fail("unknown key \"" + key.key() + "\"");
  }
  return c;
}

// The result is the name's position in the list ("screen" gives 2), so reordering the list changes
// the stored values. The function ends on Fail without a return, relying on Fail not to come back.
int32_t BlendMode(const JsonNode& n) {
  const std::string name = n.String();
  const char* names[] = {"normal", "multiply", "screen", "overlay", "darken", "lighten", "difference"};
  for (int32_t i = 0; i < 7; ++i)
    if (name == names[i]) return i;
  n.Fail("unknown blending mode \"" + name +
         "\" (normal, multiply, screen, overlay, darken, lighten or difference)");
}

std::shared_ptr<const Pixels> ReadImage(const JsonNode& n, const Context& ctx) {
  std::string path = n.NonEmptyString();
  // Relative names are taken from the artwork file's folder, not from the working directory.
  if (path[0] != '/') path = ctx.folder + path;
  // The header first: a file that is no PNG, or a PNG too large, is refused before it is decoded.
  const std::string problem = model::NotAFileReason(path);
  if (!problem.empty()) n.Fail("the image \"" + path + "\" cannot be read: it " + problem);
  model::ImageInfo info;
  // The probe's own exception is turned into a failure at this node, so the message points to the
  // place in the artwork file that names the image.
  try {
    info = model::ProbeImage(path);
  } catch (const std::runtime_error& e) {
    n.Fail("the image \"" + path + "\" " + e.what());
  }
  if (info.file_type != QXGP_FileType_PNG) n.Fail("the image \"" + path + "\" is a JPEG file; artwork images are PNG");
  if (info.width > kMaxImageSide || info.height > kMaxImageSide)
    n.Fail("the image must be 1 to 4096 pixels wide and high");
  render::Image image;
  std::string error;
  if (!render::ReadPng(path, &image, &error)) n.Fail("the image \"" + path + "\" cannot be read: " + error);
  // Checked again on the decoded image, since the buffer size and the pixel loop below depend on
  // these numbers and not on the header's.
  if (image.width < 1 || image.height < 1 || image.width > kMaxImageSide || image.height > kMaxImageSide)
    n.Fail("the image must be 1 to 4096 pixels wide and high");
  auto px = std::make_shared<Pixels>();
  px->width = image.width;
  px->height = image.height;
  px->rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      // The word holds alpha in its top byte, then red, green and blue, with the colours
      // premultiplied. The output is R, G, B, A bytes with straight alpha, rows packed without
      // padding.
      const uint32_t w = image.Pixel(x, y);
      const uint32_t a = w >> 24;
      uint8_t* out = &px->rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      for (int i = 0; i < 3; ++i) {
        const uint32_t c = (w >> (16 - 8 * i)) & 0xFF;
        // Divides the alpha out with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
        // Alpha 0 would divide by zero, so it gives black, and the min holds a colour larger than
        // its alpha to 255.
        out[i] = static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      }
      out[3] = static_cast<uint8_t>(a);
    }
  return px;
}

// Declared ahead because the two functions call each other: a pattern operation reads its cell as
// a list of operations.
std::vector<Op> ReadOps(const JsonNode& list, Context& ctx, int depth);

// Checks one operation by itself and fills only the fields its kind uses. Whether it fits the
// operations before it, such as a restore after a save, is left to ReadOps. depth is 0 for the
// artwork's own list and one more for each pattern cell around it.
Op ReadOp(const JsonNode& n, Context& ctx, int depth) {
  if (!n.IsObject()) n.Fail("expected an operation object");
  const std::string kind = n.Get("op").String();
  Op op;
  auto only = [&](std::initializer_list<const char*> keys) { n.AllowOnly(keys); };
  // Puts a point into v[at] and v[at + 1], so a curve fills slots 0 to 5 in the order c1, c2, to.
  auto point = [&](const char* key, int at) {
    const auto p = Numbers<2>(n.Get(key), 2, -kMaxCoordinate, kMaxCoordinate);
    op.v[static_cast<size_t>(at)] = p[0];
    op.v[static_cast<size_t>(at + 1)] = p[1];
  };
  using K = Op::Kind;
  // Operations without arguments; any key besides "op" is refused for them.
  const struct {
    const char* name;
    K kind;
  } plain[] = {{"save", K::kSave},         {"restore", K::kRestore},    {"close", K::kClose},
               {"fill", K::kFill},         {"eofill", K::kEOFill},      {"clip", K::kClip},
               {"eoclip", K::kEOClip},     {"group_begin", K::kGroupBegin},
               {"group_end", K::kGroupEnd}, {"layer_end", K::kLayerEnd}};
  for (const auto& p : plain)
    if (kind == p.name) {
      only({"op"});
      op.kind = p.kind;
      return op;
    }
  if (kind == "concat") {
    only({"op", "matrix"});
    op.kind = K::kConcat;
    op.v = Numbers<6>(n.Get("matrix"), 6, -kMaxCoordinate, kMaxCoordinate);
  } else if (kind == "color") {
    const char* extra[] = {"op"};
    auto paint = std::make_shared<Paint>();
    paint->color = ReadColor(n, extra, 1);
    op.kind = K::kPaint;
    op.paint = paint;
  } else if (kind == "gradient") {
    only({"op", "kind", "coords", "stops", "extend"});
    auto paint = std::make_shared<Paint>();
    const std::string type = n.Get("kind").String();
    if (type == "axial") {
      paint->kind = Paint::Kind::kAxial;
      const auto c = Numbers<4>(n.Get("coords"), 4, -kMaxCoordinate, kMaxCoordinate);
      std::copy(c.begin(), c.end(), paint->coords.begin());
    } else if (type == "radial") {
      paint->kind = Paint::Kind::kRadial;
      paint->coords = Numbers<6>(n.Get("coords"), 6, -kMaxCoordinate, kMaxCoordinate);
      // In the radial layout slots 2 and 5 are the radii; the other four may be negative.
      if (paint->coords[2] < 0 || paint->coords[5] < 0) n.Get("coords").Fail("a radius cannot be negative");
    } else {
      n.Get("kind").Fail("unknown gradient kind \"" + type + "\" (axial or radial)");
    }
    const JsonNode stops = n.Get("stops");
    if (!stops.IsArray() || stops.Size() < 2 || stops.Size() > 64) stops.Fail("expected 2 to 64 stops");
    const char* extra[] = {"offset"};
    for (size_t i = 0; i < stops.Size(); ++i) {
      const JsonNode s = stops.At(i);
      if (!s.IsObject()) s.Fail("expected a stop object");
      Stop stop;
      stop.offset = static_cast<float>(s.Get("offset").NumberIn(0, 1));
      stop.color = ReadColor(s, extra, 1);
      // Equal offsets pass, which allows a hard edge: 0, 0.5, 0.5, 1 is accepted, while 0.6
      // followed by 0.5 is refused.
      if (!paint->stops.empty() && stop.offset < paint->stops.back().offset)
        s.Get("offset").Fail("stop offsets must not fall");
      // Comparing with the first stop is enough, as each stop already kept has passed the same
      // test.
      if (!paint->stops.empty() && stop.color.space != paint->stops.front().color.space)
        s.Fail("every stop of a gradient is in one colour space");
      paint->stops.push_back(stop);
    }
    paint->extend = n.OptBool("extend", true);
    op.kind = K::kPaint;
    op.paint = paint;
  } else if (kind == "pattern") {
    only({"op", "step", "cell"});
    // Tested before the cell is read, which bounds the recursion: cells are read at depths 1, 2
    // and 3, and a pattern inside a cell at depth 3 is refused.
    if (depth >= kMaxCellDepth) n.Fail("patterns nest at most 3 deep");
    auto paint = std::make_shared<Paint>();
    paint->kind = Paint::Kind::kPattern;
    const auto step = Numbers<2>(n.Get("step"), 2, 0, 10000);
    // The range above lets 0 through, and a tiny positive number can become 0 when narrowed to
    // float, so the stored values are tested.
    if (!(step[0] > 0) || !(step[1] > 0)) n.Get("step").Fail("pattern steps must be positive");
    paint->step = step;
    paint->cell = ReadOps(n.Get("cell"), ctx, depth + 1);
    op.kind = K::kPaint;
    op.paint = paint;
  } else if (kind == "move" || kind == "line") {
    only({"op", "to"});
    op.kind = kind == "move" ? K::kMove : K::kLine;
    point("to", 0);
  } else if (kind == "curve") {
    only({"op", "c1", "c2", "to"});
    op.kind = K::kCurve;
    point("c1", 0);
    point("c2", 2);
    point("to", 4);
  } else if (kind == "rect") {
    only({"op", "rect"});
    op.kind = K::kRect;
    const auto r = Numbers<4>(n.Get("rect"), 4, -kMaxCoordinate, kMaxCoordinate);
    std::copy(r.begin(), r.end(), op.v.begin());
  } else if (kind == "stroke") {
    only({"op", "width", "dash", "phase"});
    op.kind = K::kStroke;
    if (auto w = n.Find("width")) op.width = static_cast<float>(w->NumberIn(0, 10000));
    if (auto d = n.Find("dash")) {
      if (!d->IsArray() || d->Size() > 16) d->Fail("expected up to 16 dash lengths");
      // Tells "dash": [] from a missing key: both leave the list empty, but only the first sets
      // the flag.
      op.setDash = true;
      double total = 0;
      for (size_t i = 0; i < d->Size(); ++i) {
        op.dash.push_back(static_cast<float>(d->At(i).NumberIn(0, 10000)));
        total += op.dash.back();
      }
      // Sums the lengths as stored in float, so lengths that narrowed to 0 count as 0. An empty
      // list is let through.
      if (!op.dash.empty() && total <= 0) d->Fail("dash lengths cannot all be 0");
    }
    if (auto p = n.Find("phase")) op.phase = static_cast<float>(p->NumberIn(0, 10000));
  } else if (kind == "alpha") {
    only({"op", "value"});
    op.kind = K::kAlpha;
    op.v[0] = static_cast<float>(n.Get("value").NumberIn(0, 1));
  } else if (kind == "blend") {
    only({"op", "mode"});
    op.kind = K::kBlend;
    op.blend = BlendMode(n.Get("mode"));
  } else if (kind == "image") {
    only({"op", "file", "rect"});
    op.kind = K::kImage;
    const auto r = Numbers<4>(n.Get("rect"), 4, -kMaxCoordinate, kMaxCoordinate);
    std::copy(r.begin(), r.end(), op.v.begin());
    op.image = ReadImage(n.Get("file"), ctx);
  } else if (kind == "text") {
    only({"op", "text", "at", "size", "font"});
    op.kind = K::kText;
    op.text = n.Get("text").NonEmptyString();
    // Counts bytes, so text with multi-byte UTF-8 characters reaches the limit with fewer than
    // 1000 characters.
    if (op.text.size() > 1000) n.Get("text").Fail("a text has at most 1000 bytes");
    point("at", 0);
    if (auto s = n.Find("size")) op.size = static_cast<float>(s->NumberIn(0.01, 1000));
    op.font = n.OptString("font", "");
  } else if (kind == "layer_begin") {
    only({"op", "name"});
    op.kind = K::kLayerBegin;
    // The layer's name shares the text field with the text operation; a missing name is kept as an
    // empty string.
    op.text = n.OptString("name", "");
  } else {
    n.Get("op").Fail("unknown operation \"" + kind + "\"");
  }
  return op;
}

// Reads a list in order and checks its nesting. The nesting state is local, so a pattern cell must
// balance by itself and cannot close a save opened outside it.
std::vector<Op> ReadOps(const JsonNode& list, Context& ctx, int depth) {
  if (!list.IsArray()) list.Fail("expected a list of operations");
  std::vector<Op> ops;
  // Used as a stack. After save, group_begin the string is "SG", so a restore is refused until
  // group_end has removed the 'G'.
  std::string open;  // 'S' save, 'G' group, in nesting order
  bool inLayer = false;
  for (size_t i = 0; i < list.Size(); ++i) {
    const JsonNode n = list.At(i);
    // Counted before the operation is read, so a pattern is counted ahead of its cell: a pattern
    // with three plain operations in its cell adds 4.
    if (++ctx.ops > kMaxOps) n.Fail("an artwork has at most 100000 operations");
    Op op = ReadOp(n, ctx, depth);
    switch (op.kind) {
      case Op::Kind::kSave: open += 'S'; break;
      case Op::Kind::kGroupBegin: open += 'G'; break;
      case Op::Kind::kRestore:
        if (open.empty() || open.back() != 'S') n.Fail("\"restore\" without an open \"save\"");
        open.pop_back();
        break;
      case Op::Kind::kGroupEnd:
        if (open.empty() || open.back() != 'G') n.Fail("\"group_end\" without an open \"group_begin\"");
        open.pop_back();
        break;
      case Op::Kind::kLayerBegin:
        if (depth > 0) n.Fail("layers belong to the artwork, not to a pattern cell");
        if (inLayer) n.Fail("layers do not nest");
        inLayer = true;
        break;
      case Op::Kind::kLayerEnd:
        if (!inLayer) n.Fail("\"layer_end\" without a \"layer_begin\"");
        inLayer = false;
        break;
      default: break;
    }
    ops.push_back(std::move(op));
  }
  if (!open.empty()) list.Fail("a \"save\" or \"group_begin\" is not closed");
  if (inLayer) list.Fail("the last layer is not ended");
  return ops;
}

}  // namespace

// CMYK is converted by plain arithmetic, without a colour profile: (0, 0.5, 1, 0.2) leaves a
// factor of 0.8 and gives (0.8, 0.4, 0).
std::array<float, 3> Color::ToRGB() const {
  switch (space) {
    case Space::kGray: return {v[0], v[0], v[0]};
    case Space::kRGB: return {v[0], v[1], v[2]};
    case Space::kCMYK: {
      const float k = 1 - v[3];
      return {(1 - v[0]) * k, (1 - v[1]) * k, (1 - v[2]) * k};
    }
  }
  return {0, 0, 0};
}

std::string LayerBeginComment(const std::string& name) {
  return name.empty() ? "DF5_BeginLayer" : "DF5_BeginLayer " + name;
}

// baseFile names the file in messages and supplies the folder for relative image names; it is not
// opened here. Failures leave as exceptions, so a caller gets a whole artwork or none.
Artwork ParseArtwork(const std::string& text, const std::string& baseFile) {
  Context ctx;
  ctx.file = baseFile;
  const size_t slash = baseFile.rfind('/');
  ctx.folder = slash == std::string::npos ? "" : baseFile.substr(0, slash + 1);
  // Repeated here because text can come from a caller other than ReadArtwork. It stands before the
  // JSON parser so that oversized text is not parsed.
  if (text.size() > kMaxFileBytes) throw model::LoadError(baseFile, "/", "an artwork file has at most 8 MiB");
  const nlohmann::json doc = model::ParseJsonText(text, baseFile);
  const JsonNode root(doc, "", ctx.file);
  if (!root.IsObject()) root.Fail("expected an artwork object");
  root.AllowOnly({"drafton", "ops"});
  if (root.Get("drafton").Int(1, 1) != 1) root.Get("drafton").Fail("unknown version");
  Artwork art;
  art.ops = ReadOps(root.Get("ops"), ctx, 0);
  // The top-level list is enough, since ReadOps refuses layers in pattern cells.
  for (const Op& op : art.ops) art.layers += op.kind == Op::Kind::kLayerBegin ? 1 : 0;
  return art;
}

Artwork ReadArtwork(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw model::LoadError(path, "/", "the artwork file cannot be opened");
  std::string text;
  char buffer[65536];
  // The last block is usually short: read then reports failure but gcount is above 0, so its bytes
  // are still appended. The next read yields 0 and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Tested after each block, so a huge file is dropped at most 64 KiB past the limit instead of
    // being loaded whole.
    if (text.size() > kMaxFileBytes) throw model::LoadError(path, "/", "an artwork file has at most 8 MiB");
  }
  return ParseArtwork(text, path);
}

}  // namespace tessary::artwork
