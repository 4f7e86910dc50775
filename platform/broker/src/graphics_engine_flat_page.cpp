#include "platform/broker/src/graphics_engine_flat_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/broker/src/graphics_engine_flat_areas.h"

namespace miv_broker {
namespace {

struct Slot;

// Paint on the page: the whole of a drawing operation as it came (original), or one part of it
// drawn as the polygons of its area.
struct Part {
  Slot* slot = nullptr;  // the operation it belongs to
  FlatArea area;
  float rgb[3] = {0, 0, 0};
  float alpha = 1;
  bool known = true;     // of one colour: rgb at alpha
  bool original = true;  // drawn by the operation itself (area is all it covers)
};

// One operation of the flattened page, in drawing order: passed on as it is, or drawing paint
// (its parts).
struct Slot {
  DrawOp op;
  bool paints = false;
  ContainerRef server;  // the colour server the operation drew with
  std::array<float, 6> ctm{};
  std::vector<std::unique_ptr<Part>> parts;
};

// What the page (or a group) holds where: a region and the premultiplied colour of all the paint
// on it, or no one colour.
struct Region {
  FlatArea area;
  float premultiplied[4] = {0, 0, 0, 0};  // r, g, b, alpha
  bool known = true;
};

// The page, or a group resolved on its own before it goes on the page with its alpha.
struct Layer {
  std::vector<Region> map;
  std::vector<Part*> drawn;  // its paint in drawing order
  bool disjoint = false;     // paint may not overlap: a group whose alpha still applies
  float alpha = 1;
};

DrawOp Simple(Op code) {
  DrawOp op;
  op.op = code;
  return op;
}

// op drawn at alpha a, which the destination then forgets again.
MIVErrorHandle WithAlpha(MIVContainerHandle destination, float a, const DrawOp& op) {
  if (a >= 1.0f) return CallPortMethod(destination, op);
  DrawOp alpha = Simple(Op::kSetAlpha);
  alpha.f[0] = a;
  if (MIVErrorHandle e = CallPortMethod(destination, alpha)) return e;
  if (MIVErrorHandle e = CallPortMethod(destination, op)) return e;
  alpha.f[0] = 1.0f;
  return CallPortMethod(destination, alpha);
}

// Premultiplied colour a over b; what is as good as opaque is opaque.
void Over(const float* a, const float* b, float* out) {
  for (int i = 0; i < 4; ++i) out[i] = a[i] + b[i] * (1 - a[3]);
  out[3] = out[3] > 1.0f - 1e-6f ? 1.0f : std::max(out[3], 0.0f);
}

bool DrawsPaint(Op op) {
  switch (op) {
    case Op::kFill:
    case Op::kEOFill:
    case Op::kStroke:
    case Op::kShow:
    case Op::kImage:
    case Op::kShadingFill: return true;
    default: return false;
  }
}

// Paint split into many parts costs a shape each where the page is drawn: beyond these the page
// stops splitting, and the rest of its paint is drawn as it came, with its own alpha over what
// lies beneath (which shows the same, but is not flat).
constexpr size_t kMostRegions = 4096;
constexpr size_t kMostSplitParts = 2048;

class Page {
 public:
  Page(MIVContainerHandle destination, MIVContainerHandle rgb, MIVContainerHandle rgba)
      : destination_(destination), rgb_(rgb), rgba_(rgba) {
    layers_.emplace_back();
  }

  MIVErrorHandle Add(const DrawOp& op);
  MIVErrorHandle Draw();

 private:
  std::unique_ptr<Part> PaintDrawnBy(const DrawOp& op, const GState& g);
  void Composite(Layer& layer, Part* part);
  void CutBeneath(Layer& layer, const FlatArea& area);
  MIVErrorHandle DrawSlot(const Slot& slot);
  MIVErrorHandle SetColor(MIVContainerHandle space, const float* values);

  MIVContainerHandle destination_;
  MIVContainerHandle rgb_, rgba_;
  PortPayload sim_;  // the state the operations build
  std::vector<std::optional<FlatArea>> clips_{std::optional<FlatArea>()};  // per state; none: the page
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<Layer> layers_;
  std::vector<bool> groupLayers_;  // per open group: whether it has a layer of its own
  size_t splitParts_ = 0;          // parts made by splitting paint or cutting it away
  bool tooComplex_ = false;        // past the limits above
};

// The paint an operation draws in the state g, over the area it covers (within the clip).
std::unique_ptr<Part> Page::PaintDrawnBy(const DrawOp& op, const GState& g) {
  auto part = std::make_unique<Part>();
  bool measured = false;
  if (op.op == Op::kFill || op.op == Op::kEOFill) measured = FillArea(sim_.path, op.op == Op::kEOFill, &part->area);
  else if (op.op == Op::kStroke) measured = StrokeArea(sim_.path, g, &part->area);
  if (!measured) part->area = WholePage();
  if (clips_.back()) part->area = Intersection(part->area, *clips_.back());
  part->alpha = std::clamp(g.alpha, 0.0f, 1.0f);
  part->known = measured && g.alphaServer.Get() == nullptr && (op.op != Op::kStroke || g.dash.empty());
  if (const PaintPayload* paint = PaintOf(g.colorServer.Get())) {
    if (paint->type != kGRVConstantPaintServer || !ToRGB(paint->colorSpace.Get(), paint->values.data(), part->rgb))
      part->known = false;
    else
      part->alpha *= ConstantAlphaOf(*paint);
  }  // none: the default black
  return part;
}

void Page::CutBeneath(Layer& layer, const FlatArea& area) {
  if (area.Empty()) return;
  for (Part* beneath : layer.drawn) {
    if (!beneath->known || Intersection(beneath->area, area).Empty()) continue;
    beneath->area = Difference(beneath->area, area);
    splitParts_ += beneath->original ? 1 : 0;
    beneath->original = false;
  }
}

// Puts part on layer: splits it by the layer's map where it is transparent over paint of one
// colour (or, in a group, wherever it covers paint), cuts away the paint it then stands for, and
// updates the map.
void Page::Composite(Layer& layer, Part* part) {
  tooComplex_ = tooComplex_ || layer.map.size() > kMostRegions || splitParts_ > kMostSplitParts;
  if (tooComplex_) {
    layer.drawn.push_back(part);
    return;
  }
  std::vector<Region> kept, covered;  // covered: the map's regions under the part, as they were
  for (Region& r : layer.map) {
    FlatArea under = Intersection(r.area, part->area);
    if (under.Empty()) {
      kept.push_back(std::move(r));
      continue;
    }
    FlatArea beside = Difference(r.area, part->area);
    covered.push_back(r);
    covered.back().area = std::move(under);
    if (!beside.Empty()) {
      r.area = std::move(beside);
      kept.push_back(std::move(r));
    }
  }
  layer.map = std::move(kept);
  const float a = part->alpha;
  const float own[4] = {part->rgb[0] * a, part->rgb[1] * a, part->rgb[2] * a, a};
  auto add = [&](FlatArea area, const float* premultiplied, bool known) {
    if (area.Empty()) return;
    Region r;
    r.area = std::move(area);
    std::copy(premultiplied, premultiplied + 4, r.premultiplied);
    r.known = known;
    layer.map.push_back(std::move(r));
  };
  const bool overOneColour = std::any_of(covered.begin(), covered.end(), [](const Region& r) { return r.known; });
  if (!part->known) {
    layer.drawn.push_back(part);
    add(part->area, own, false);
    return;
  }
  if (!overOneColour || (a >= 1.0f && !layer.disjoint)) {
    // Over nothing, over paint of no one colour, or opaque: the part is drawn as it is over what
    // lies beneath, which shows through it as it would.
    layer.drawn.push_back(part);
    if (a >= 1.0f) {
      add(part->area, own, true);
      return;
    }
    std::vector<const FlatArea*> under;
    for (const Region& r : covered) under.push_back(&r.area);
    FlatArea over = Union(under);
    add(Difference(part->area, over), own, true);
    add(std::move(over), own, false);
    return;
  }
  std::vector<const FlatArea*> under, blended, cut;
  std::vector<std::unique_ptr<Part>> parts;
  for (const Region& r : covered) {
    under.push_back(&r.area);
    if (!r.known) continue;
    blended.push_back(&r.area);
    // Where the stack stays transparent (in a group: wherever paint overlaps), what it stands for
    // may not show beneath it.
    if (layer.disjoint || r.premultiplied[3] < 1.0f) cut.push_back(&r.area);
    if (a >= 1.0f) continue;  // the part's own colour there
    auto p = std::make_unique<Part>();
    p->area = r.area;
    p->slot = part->slot;
    p->original = false;
    float stack[4];
    Over(own, r.premultiplied, stack);
    p->alpha = stack[3];
    for (int i = 0; i < 3; ++i) p->rgb[i] = stack[3] > 0 ? std::clamp(stack[i] / stack[3], 0.0f, 1.0f) : 0.0f;
    parts.push_back(std::move(p));
  }
  CutBeneath(layer, Union(cut));
  const FlatArea over_nothing = Difference(part->area, Union(under));
  for (const Region& r : covered) {
    if (r.known) {
      float stack[4];
      Over(own, r.premultiplied, stack);
      add(r.area, stack, true);
    } else {
      add(r.area, own, a >= 1.0f);
    }
  }
  add(over_nothing, own, true);
  if (!parts.empty()) {
    part->area = Difference(part->area, Union(blended));
    part->original = false;
    splitParts_ += parts.size() + 1;
  }
  layer.drawn.push_back(part);
  for (auto& p : parts) {
    layer.drawn.push_back(p.get());
    part->slot->parts.push_back(std::move(p));
  }
}

MIVErrorHandle Page::Add(const DrawOp& op) {
  const GState before = sim_.Top();
  std::unique_ptr<Part> paint;
  std::optional<FlatArea> clip;
  if (DrawsPaint(op.op)) paint = PaintDrawnBy(op, before);
  if (op.op == Op::kClip || op.op == Op::kEOClip) {
    FlatArea area;
    if (FillArea(sim_.path, op.op == Op::kEOClip, &area))
      clip = clips_.back() ? Intersection(area, *clips_.back()) : area;
  }
  if (MIVErrorHandle e = sim_.Apply(nullptr, op)) return e;
  while (clips_.size() < sim_.states.size()) clips_.push_back(clips_.back());
  while (clips_.size() > sim_.states.size()) clips_.pop_back();
  if (clip) clips_.back() = std::move(clip);

  auto slot = std::make_unique<Slot>();
  slot->op = op;
  switch (op.op) {
    case Op::kSetAlpha:
    case Op::kSetBlendingMode:
    case Op::kSetColorServer: return nullptr;  // in the paints' colours
    case Op::kStartGroup: {
      slot->op = Simple(Op::kGSave);
      const float alpha = std::clamp(before.alpha, 0.0f, 1.0f);
      groupLayers_.push_back(alpha < 1.0f);
      if (alpha < 1.0f) {
        layers_.emplace_back();
        layers_.back().disjoint = true;
        layers_.back().alpha = alpha;
      }
      break;
    }
    case Op::kEndGroup: {
      slot->op = Simple(Op::kGRestore);
      const bool own = !groupLayers_.empty() && groupLayers_.back();
      if (!groupLayers_.empty()) groupLayers_.pop_back();
      if (own && layers_.size() > 1) {
        Layer group = std::move(layers_.back());
        layers_.pop_back();
        for (Part* part : group.drawn) {
          part->alpha *= group.alpha;
          Composite(layers_.back(), part);
        }
      }
      break;
    }
    default:
      if (paint) {
        slot->paints = true;
        slot->server = before.colorServer;
        slot->ctm = before.ctm;
        Part* part = paint.get();
        part->slot = slot.get();
        slot->parts.push_back(std::move(paint));
        Composite(layers_.back(), part);
      }
      break;
  }
  slots_.push_back(std::move(slot));
  return nullptr;
}

MIVErrorHandle Page::SetColor(MIVContainerHandle space, const float* values) {
  MIVContainerHandle made = nullptr;
  if (MIVErrorHandle e = NewConstantPaint(&made, space, values)) return e;
  DrawOp set = Simple(Op::kSetColorServer);
  set.object = ContainerRef(made);
  ReleaseContainer(made);
  return CallPortMethod(destination_, set);
}

MIVErrorHandle Page::DrawSlot(const Slot& slot) {
  if (!slot.paints) return CallPortMethod(destination_, slot.op);
  const Part& first = *slot.parts.front();
  if (slot.parts.size() == 1 && first.original) {
    if (first.known && first.alpha < 1.0f) {
      const float rgba[4] = {first.rgb[0], first.rgb[1], first.rgb[2], first.alpha};
      if (MIVErrorHandle e = SetColor(rgba_, rgba)) return e;
      return CallPortMethod(destination_, slot.op);
    }
    if (slot.op.op != Op::kImage && slot.op.op != Op::kShadingFill) {
      DrawOp set = Simple(Op::kSetColorServer);
      set.object = slot.server;
      if (MIVErrorHandle e = CallPortMethod(destination_, set)) return e;
    }
    return WithAlpha(destination_, first.known ? 1.0f : first.alpha, slot.op);
  }
  // The parts' polygons in device units, drawn under the inverse of the operation's matrix; the
  // path the destination built for the operation is dropped.
  if (MIVErrorHandle e = CallPortMethod(destination_, Simple(Op::kNewPath))) return e;
  const auto& m = slot.ctm;
  const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
  bool any = false;
  for (const auto& p : slot.parts) any = any || !p->area.Empty();
  if (!any || !(std::fabs(det) > 1e-12)) return nullptr;
  if (MIVErrorHandle e = CallPortMethod(destination_, Simple(Op::kGSave))) return e;
  DrawOp inverse = Simple(Op::kConcat);
  const double inv[6] = {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det,
                         (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det};
  for (int i = 0; i < 6; ++i) inverse.f[i] = static_cast<float>(inv[i]);
  if (MIVErrorHandle e = CallPortMethod(destination_, inverse)) return e;
  for (const auto& p : slot.parts) {
    if (p->area.Empty()) continue;
    const float rgba[4] = {p->rgb[0], p->rgb[1], p->rgb[2], p->alpha};
    if (MIVErrorHandle e = SetColor(p->alpha < 1.0f ? rgba_ : rgb_, rgba)) return e;
    for (const auto& polygon : Outlines(p->area)) {
      for (size_t i = 0; i < polygon.size(); ++i) {
        DrawOp point = Simple(i == 0 ? Op::kMoveTo : Op::kLineTo);
        point.f[0] = polygon[i][0];
        point.f[1] = polygon[i][1];
        if (MIVErrorHandle e = CallPortMethod(destination_, point)) return e;
      }
      if (MIVErrorHandle e = CallPortMethod(destination_, Simple(Op::kClosePath))) return e;
    }
    if (MIVErrorHandle e = CallPortMethod(destination_, Simple(Op::kEOFill))) return e;
  }
  return CallPortMethod(destination_, Simple(Op::kGRestore));
}

MIVErrorHandle Page::Draw() {
  for (const auto& slot : slots_)
    if (MIVErrorHandle e = DrawSlot(*slot)) return e;
  return nullptr;
}

}  // namespace

MIVErrorHandle DrawFlattenedPage(const std::vector<DrawOp>& ops, MIVContainerHandle destination,
                                 MIVContainerHandle rgbSpace, MIVContainerHandle rgbaSpace,
                                 MIVProgressHandle progress) {
  try {
    Page page(destination, rgbSpace, rgbaSpace);
    const size_t n = ops.size();
    const size_t every = std::max<size_t>(1, n / 50);
    bool stopped = false;
    for (size_t i = 0; i < n && !stopped; ++i) {
      if (i % every == 0 && UpdateProgress(progress, static_cast<float>(i) / static_cast<float>(n))) {
        stopped = true;
        break;
      }
      if (MIVErrorHandle e = page.Add(ops[i])) return e;
    }
    if (MIVErrorHandle e = page.Draw()) return e;
    if (!stopped) UpdateProgress(progress, 1.0f);
    return nullptr;
  } catch (const ClipperLib::clipperException& e) {
    return MakeError(e.what(), "GRV", 4);
  }
}

}  // namespace miv_broker
