// Flattening settings and the flattening port. The port records what is drawn into it; ShowPageB
// replays the recording into the destination without transparency where transparency meets
// other artwork. What is drawn with constant alpha (with the alpha of enclosing groups) over
// nothing drawn before it keeps its transparency: a constant colour as that colour with an alpha
// channel, any other paint, shading or image with the alpha set around it. Where it may cover
// something drawn before it (their bounds meet), its constant and shading colours are baked as
// the colour over white; images, patterns and colours that do not convert keep their alpha (set
// around them). Blending modes are dropped (over nothing a blend shows the colour itself),
// transparency groups are drawn inline (a save and a restore in their place), soft masks pass
// unchanged.
//
// The settings' flags and values are kept as given: this flattener has one way of working, so
// they change nothing of its result.
#include <algorithm>
#include <cmath>

#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {
namespace {

struct FlatSettingsPayload : Payload {
  uint32_t flags = 0;
  float values[5] = {};
  bool complexRegions = false;
  int32_t threshold = 0;
  bool clip = false;
  uint32_t planarMap = 0;
};

struct FlatPortPayload : RecordingPortPayload {
  float bounds[4] = {};  // left, top, right, bottom
  ContainerRef settings;
  ContainerRef space;

  // A clip to a rectangle holding the whole page clips nothing of it; it is the caller's page
  // frame and stays out of the recording.
  bool ClipsNothing() const {
    if (path.size() != 5 || path[0].kind != Segment::kMove || path[4].kind != Segment::kClose)
      return false;
    float l = path[0].p[0], r = l, t = path[0].p[1], b = t;
    for (int i = 1; i < 4; ++i) {
      if (path[static_cast<size_t>(i)].kind != Segment::kLine) return false;
      l = std::min(l, path[static_cast<size_t>(i)].p[0]);
      r = std::max(r, path[static_cast<size_t>(i)].p[0]);
      t = std::min(t, path[static_cast<size_t>(i)].p[1]);
      b = std::max(b, path[static_cast<size_t>(i)].p[1]);
    }
    for (int i = 0; i < 4; ++i) {
      const Segment& s = path[static_cast<size_t>(i)];
      const Segment& n = path[static_cast<size_t>((i + 1) % 4)];
      if (s.p[0] != n.p[0] && s.p[1] != n.p[1]) return false;  // not axis-aligned
    }
    return l <= bounds[0] && t <= bounds[1] && r >= bounds[2] && b >= bounds[3];
  }

  MIVErrorHandle Paint(MIVContainerHandle self, const DrawOp& op) override {
    if ((op.op == Op::kClip || op.op == Op::kEOClip) && ClipsNothing()) return nullptr;
    return RecordingPortPayload::Paint(self, op);
  }
};

MIVErrorHandle NewSettings(uint32_t flags, float f1, float f2, float f3, float f4, float f5,
                           MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the settings", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVFlatSettingsNewSettingsProc")) return FailureError(*f);
  auto s = std::make_unique<FlatSettingsPayload>();
  s->flags = flags;
  const float v[5] = {f1, f2, f3, f4, f5};
  std::copy(v, v + 5, s->values);
  return CreateBuiltInContainer(out, "GRVFlatSettings", std::move(s));
}

MIVErrorHandle SetUseComplexRegions(MIVContainerHandle c, uint8_t use, int32_t threshold,
                                    uint8_t clip) {
  auto* s = PayloadOf<FlatSettingsPayload>(c);
  if (s == nullptr) return MakeError("not flattening settings", "GRV", 4);
  s->complexRegions = use != 0;
  s->threshold = threshold;
  s->clip = clip != 0;
  return nullptr;
}

MIVErrorHandle SetPlanarMapOptions(MIVContainerHandle c, uint32_t value) {
  auto* s = PayloadOf<FlatSettingsPayload>(c);
  if (s == nullptr) return MakeError("not flattening settings", "GRV", 4);
  s->planarMap = value;
  return nullptr;
}

MIVErrorHandle NewFlatPort(MIVContainerHandle settings, MIVContainerHandle colorSpace,
                           const float* bounds, MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the port", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVFlatteningPortNewPortProc")) return FailureError(*f);
  if (PayloadOf<FlatSettingsPayload>(settings) == nullptr)
    return MakeError("a flattening port needs flattening settings", "GRV", 4);
  if (FamilyOf(colorSpace) != kGRVCsRGB)
    return MakeError("the flattening colour space must be RGB", "GRV", 3);
  if (bounds == nullptr) return MakeError("no page bounds", "GRV", 3);
  auto port = std::make_unique<FlatPortPayload>();
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(bounds[i])) return MakeError("invalid page bounds", "GRV", 3);
    port->bounds[i] = bounds[i];
  }
  port->settings = ContainerRef(settings);
  port->space = ContainerRef(colorSpace);
  return NewPortContainer(out, "GRVFlatteningPort", std::move(port));
}

// Device-space bounds of what an operation paints, to tell whether it may cover earlier paint.
// Larger than the paint is safe: an operation then counts as covering, and is baked.
struct Bounds {
  float l = 0, t = 0, r = 0, b = 0;
  bool everywhere = false;
  bool Meets(const Bounds& o) const {
    if (everywhere || o.everywhere) return true;
    return l < o.r && o.l < r && t < o.b && o.t < b;
  }
};

// The bounds of the current path's points (curve controls included, which hold the curve), or
// false for an empty path.
bool PathBounds(const std::vector<Segment>& path, Bounds* out) {
  bool any = false;
  for (const Segment& s : path) {
    const int points = s.kind == Segment::kCurve ? 3 : s.kind == Segment::kClose ? 0 : 1;
    for (int i = 0; i < points; ++i) {
      const float x = s.p[2 * i], y = s.p[2 * i + 1];
      if (!std::isfinite(x) || !std::isfinite(y)) out->everywhere = true;
      if (!any) {
        *out = Bounds{x, y, x, y, out->everywhere};
        any = true;
      }
      out->l = std::min(out->l, x);
      out->r = std::max(out->r, x);
      out->t = std::min(out->t, y);
      out->b = std::max(out->b, y);
    }
  }
  return any;
}

// What op paints in the port's state before it, or false when it paints nothing. Text, images
// and shading fills count as painting everywhere.
bool PaintedBounds(const PortPayload& state, const DrawOp& op, Bounds* out) {
  switch (op.op) {
    case Op::kFill:
    case Op::kEOFill: return PathBounds(state.path, out);
    case Op::kStroke: {
      if (!PathBounds(state.path, out)) return false;
      // Half the width through the matrix, times what a square cap or, where segments meet, a
      // miter join can add.
      const GState& g = state.states.back();
      const auto& m = g.ctm;
      const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
      const bool joins = std::count_if(state.path.begin(), state.path.end(),
                                       [](const Segment& s) { return s.kind != Segment::kMove; }) > 1;
      const float reach = std::max(joins && g.join == 0 ? g.miterLimit : 0.0f, std::sqrt(2.0f));
      const float pad = 0.5f * std::fabs(g.lineWidth) * scale * reach;
      if (!std::isfinite(pad)) {
        out->everywhere = true;
        return true;
      }
      out->l -= pad;
      out->t -= pad;
      out->r += pad;
      out->b += pad;
      return true;
    }
    case Op::kShow:
    case Op::kImage:
    case Op::kShadingFill: out->everywhere = true; return true;
    default: return false;
  }
}

// Colour over white at alpha a, per channel.
float OverWhite(float c, float a) { return a * c + (1 - a); }

// The paint to draw with at alpha a: the paint itself when opaque, else a new one with baked
// colours (in RGB); null paint is the default black. *baked is false for a paint whose colours
// cannot be baked (patterns, colours that do not convert): it keeps its alpha.
MIVErrorHandle Baked(MIVContainerHandle paint, float a, MIVContainerHandle rgb, ContainerRef* out,
                     bool* baked) {
  const PaintPayload* p = PaintOf(paint);
  *baked = true;
  if (a >= 1.0f) {
    *out = ContainerRef(paint);
    return nullptr;
  }
  *baked = false;
  MIVContainerHandle made = nullptr;
  if (p == nullptr || p->type == kGRVConstantPaintServer) {
    float c[3] = {0, 0, 0};
    if (p != nullptr && !ToRGB(p->colorSpace.Get(), p->values.data(), c)) {
      *out = ContainerRef(paint);  // a colour this engine cannot convert stays as it is
      return nullptr;
    }
    for (float& v : c) v = OverWhite(v, a);
    if (MIVErrorHandle e = NewConstantPaint(&made, rgb, c)) return e;
    *baked = true;
  } else if (p->type == kGRVAxialShadingPaintServer || p->type == kGRVRadialShadingPaintServer) {
    auto copy = std::make_unique<PaintPayload>(*p);
    const int32_t n = ColorComponentsOf(p->colorSpace.Get());
    copy->stops.clear();
    for (int32_t i = 0; i < p->stopCount; ++i) {
      const float* stop = &p->stops[static_cast<size_t>(i) * static_cast<size_t>(n + 1)];
      float c[3] = {0, 0, 0};
      ToRGB(p->colorSpace.Get(), stop + 1, c);
      copy->stops.push_back(stop[0]);
      for (float v : c) copy->stops.push_back(OverWhite(v, a));
    }
    copy->colorSpace = ContainerRef(rgb);
    if (MIVErrorHandle e = NewPaintContainer(&made, std::move(copy))) return e;
    *baked = true;
  } else {
    *out = ContainerRef(paint);
    return nullptr;
  }
  *out = ContainerRef(made);
  ReleaseContainer(made);
  return nullptr;
}

// The constant colour of paint (null: the default black) with alpha a in its alpha channel, in
// RGB; *made is false when the colour does not convert.
MIVErrorHandle WithAlphaChannel(MIVContainerHandle paint, float a, MIVContainerHandle rgba,
                                ContainerRef* out, bool* made) {
  const PaintPayload* p = PaintOf(paint);
  *made = false;
  if (p != nullptr && p->type != kGRVConstantPaintServer) return nullptr;
  float c[4] = {0, 0, 0, a};
  if (p != nullptr && !ToRGB(p->colorSpace.Get(), p->values.data(), c)) return nullptr;
  MIVContainerHandle server = nullptr;
  if (MIVErrorHandle e = NewConstantPaint(&server, rgba, c)) return e;
  *out = ContainerRef(server);
  ReleaseContainer(server);
  *made = true;
  return nullptr;
}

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

MIVErrorHandle ShowPageB(MIVContainerHandle port, MIVContainerHandle destination,
                         MIVProgressHandle progress) {
  if (const Failure* f = ArmedFailure("GRVFlatteningPortShowPageBProcV2")) return FailureError(*f);
  auto* flat = PayloadOf<FlatPortPayload>(port);
  if (flat == nullptr) return MakeError("not a flattening port", "GRV", 4);
  if (LiveContainer(destination) == nullptr) return MakeError("invalid destination port", "GRV", 4);
  const std::vector<DrawOp> ops = flat->recording->ops;
  const ContainerRef keep(destination);
  MIVContainerHandle rgbaSpace = nullptr;
  if (MIVErrorHandle e = NewDeviceColorSpace(&rgbaSpace, kGRVCsRGB, 0x3)) return e;
  const ContainerRef rgba(rgbaSpace);
  ReleaseContainer(rgbaSpace);
  PortPayload sim;  // the state the recording builds, read for alpha and colour
  std::vector<Bounds> painted;  // what the page holds so far
  const size_t n = ops.size();
  const size_t every = std::max<size_t>(1, n / 50);
  for (size_t i = 0; i < n; ++i) {
    if (i % every == 0 && UpdateProgress(progress, static_cast<float>(i) / static_cast<float>(n)))
      return nullptr;
    const DrawOp& op = ops[i];
    const GState before = sim.Top();
    Bounds bounds;
    const bool paints = PaintedBounds(sim, op, &bounds);
    bool overNothing = false;
    if (paints) {
      overNothing = std::none_of(painted.begin(), painted.end(),
                                 [&](const Bounds& b) { return b.Meets(bounds); });
      painted.push_back(bounds);
    }
    if (MIVErrorHandle e = sim.Apply(nullptr, op)) return e;
    const float a = std::clamp(before.alpha * before.groupAlpha, 0.0f, 1.0f);
    // Transparency over nothing stays; a soft mask is the destination's to apply either way.
    const bool keepAlpha = a < 1.0f && overNothing && before.alphaServer.Get() == nullptr;
    MIVErrorHandle e = nullptr;
    switch (op.op) {
      case Op::kSetAlpha:
      case Op::kSetBlendingMode:
      case Op::kSetColorServer: break;  // baked into the paints below
      case Op::kStartGroup: e = CallPortMethod(destination, Simple(Op::kGSave)); break;
      case Op::kEndGroup: e = CallPortMethod(destination, Simple(Op::kGRestore)); break;
      case Op::kFill:
      case Op::kEOFill:
      case Op::kStroke:
      case Op::kShow: {
        DrawOp set = Simple(Op::kSetColorServer);
        bool baked = true;
        if (keepAlpha) {
          if ((e = WithAlphaChannel(before.colorServer.Get(), a, rgba.Get(), &set.object, &baked))) break;
          if (!baked) set.object = before.colorServer;
        } else if ((e = Baked(before.colorServer.Get(), a, flat->space.Get(), &set.object, &baked))) {
          break;
        }
        if ((e = CallPortMethod(destination, set))) break;
        e = WithAlpha(destination, baked ? 1.0f : a, op);
        break;
      }
      case Op::kShadingFill: {
        DrawOp fill = op;
        bool baked = false;
        if (!keepAlpha && (e = Baked(op.object.Get(), a, flat->space.Get(), &fill.object, &baked))) break;
        e = WithAlpha(destination, baked ? 1.0f : a, fill);
        break;
      }
      case Op::kImage: e = WithAlpha(destination, a, op); break;
      // Comments (layer markers among them) stay in the flattened page.
      default: e = CallPortMethod(destination, op); break;
    }
    if (e != nullptr) return e;
  }
  UpdateProgress(progress, 1.0f);
  return nullptr;
}

int32_t IsFlatteningPort(MIVContainerHandle c) { return PayloadOf<FlatPortPayload>(c) != nullptr ? 1 : 0; }

MIVErrorHandle GetCompositeColorSpace(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  const auto* port = PayloadOf<FlatPortPayload>(c);
  if (port == nullptr) return MakeError("not a flattening port", "GRV", 4);
  *out = port->space.Get();
  return nullptr;
}

MIVErrorHandle GetSettings(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the settings", "GRV", 2);
  *out = nullptr;
  const auto* port = PayloadOf<FlatPortPayload>(c);
  if (port == nullptr) return MakeError("not a flattening port", "GRV", 4);
  *out = port->settings.Get();
  return nullptr;
}

}  // namespace

void RegisterGraphicsEngineFlattening() {
  RegisterPortClass("GRVFlatteningPort");
  const char* s = "GRVFlatSettingsInterface";
  Register(s, "NewSettings", "GRVFlatSettingsNewSettingsProc", P(&NewSettings));
  Register(s, "SetUseComplexRegions", "GRVFlatSettingsSetUseComplexRegionsProc",
           P(&SetUseComplexRegions));
  Register(s, "SetPlanarMapOptions", "GRVFlatSettingsSetPlanarMapOptionsProc",
           P(&SetPlanarMapOptions));
  const char* f = "GRVFlatteningPortInterface";
  Register(f, "NewFlatPort", "GRVFlatteningPortNewPortProc", P(&NewFlatPort));
  Register(f, "ShowPageB", "GRVFlatteningPortShowPageBProcV2", P(&ShowPageB));
  Register(f, "IsFlatteningPort", "GRVFlatteningPortIsFlatteningPortProc", P(&IsFlatteningPort));
  Register(f, "GetCompositeColorSpace", "GRVFlatteningPortGetCompositeColorSpaceProc",
           P(&GetCompositeColorSpace));
  Register(f, "GetSettings", "GRVFlatteningPortGetSettingsProc", P(&GetSettings));
}

}  // namespace miv_broker
