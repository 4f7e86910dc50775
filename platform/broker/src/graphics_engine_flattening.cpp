// Flattening settings and the flattening port. The port records what is drawn into it; ShowPageB
// draws the recording into the destination with its transparency resolved against the
// artwork's own paint (graphics_engine_flat_page.h), and without the caller's page clip.
//
// The settings' flags and values are kept as given: this flattener has one way of working, so
// they change nothing of its result.
#include <algorithm>
#include <cmath>

#include "platform/broker/src/graphics_engine_flat_page.h"
#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {
namespace {

// NewSettings fills only the flags and values; the other fields keep these defaults until
// SetUseComplexRegions or SetPlanarMapOptions is called.
struct FlatSettingsPayload : Payload {
  uint32_t flags = 0;
  float values[5] = {};
  bool complexRegions = false;
  int32_t threshold = 0;
  bool clip = false;
  uint32_t planarMap = 0;
};

// A recording port that also carries what ShowPageB and the getters need later. Paint runs before
// Apply changes the state, so the path it looks at is still the one the clip is about to use.
struct FlatPortPayload : RecordingPortPayload {
  float bounds[4] = {};  // left, bottom, right, top: y grows upward on the page
  ContainerRef settings;
  ContainerRef space;

  // A clip to a rectangle holding the whole page clips nothing of it; it is the caller's page
  // frame and stays out of the recording.
  bool ClipsNothing() const {
    // Accepts exactly a move, three lines and a close. A rectangle with a fourth line back to its
    // start has six segments and is recorded like any other clip. The size test comes first, so an
    // empty path is never indexed.
    if (path.size() != 5 || path[0].kind != Segment::kMove || path[4].kind != Segment::kClose)
      return false;
    float l = path[0].p[0], r = l, low = path[0].p[1], high = low;
    for (int i = 1; i < 4; ++i) {
      if (path[static_cast<size_t>(i)].kind != Segment::kLine) return false;
      l = std::min(l, path[static_cast<size_t>(i)].p[0]);
      r = std::max(r, path[static_cast<size_t>(i)].p[0]);
      low = std::min(low, path[static_cast<size_t>(i)].p[1]);
      high = std::max(high, path[static_cast<size_t>(i)].p[1]);
    }
    for (int i = 0; i < 4; ++i) {
      const Segment& s = path[static_cast<size_t>(i)];
      // The modulo wraps the last corner to the first, so the closing edge is tested too. Each
      // edge must keep x or y exactly equal, so a rectangle turned by 45 degrees fails here
      // although its bounding box may hold the page.
      const Segment& n = path[static_cast<size_t>((i + 1) % 4)];
      if (s.p[0] != n.p[0] && s.p[1] != n.p[1]) return false;  // not axis-aligned
    }
    // Touching edges count as holding the page: with bounds 0, 0, 612, 792 a clip of just that
    // size is dropped, while one that ends at x = 600 is recorded.
    return l <= bounds[0] && low <= bounds[1] && r >= bounds[2] && high >= bounds[3];
  }

  MIVErrorHandle Paint(MIVContainerHandle self, const DrawOp& op) override {
    // Null means success, so the caller sees an ordinary clip although nothing was recorded.
    if ((op.op == Op::kClip || op.op == Op::kEOClip) && ClipsNothing()) return nullptr;
    return RecordingPortPayload::Paint(self, op);
  }
};

MIVErrorHandle NewSettings(uint32_t flags, float f1, float f2, float f3, float f4, float f5,
                           MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the settings", "GRV", 2);
  *out = nullptr;
  // Comes after the result is cleared and before anything is allocated, so a failure here leaves
  // null in out and nothing to free.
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

// Each check returns before out is set, so a caller gets either a whole port or null with an
// error.
MIVErrorHandle NewFlatPort(MIVContainerHandle settings, MIVContainerHandle colorSpace,
                           const float* bounds, MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the port", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVFlatteningPortNewPortProc")) return FailureError(*f);
  if (PayloadOf<FlatSettingsPayload>(settings) == nullptr)
    return MakeError("a flattening port needs flattening settings", "GRV", 4);
  // FamilyOf answers -1 for what is no colour space, so that is refused here as well. Opaque split
  // parts are later painted in this space from red, green and blue values.
  if (FamilyOf(colorSpace) != kGRVCsRGB)
    return MakeError("the flattening colour space must be RGB", "GRV", 3);
  if (bounds == nullptr) return MakeError("no page bounds", "GRV", 3);
  auto port = std::make_unique<FlatPortPayload>();
  for (int i = 0; i < 4; ++i) {
    // A NaN bound would make the comparisons in ClipsNothing false, and the page frame would then
    // be recorded as a real clip.
    if (!std::isfinite(bounds[i])) return MakeError("invalid page bounds", "GRV", 3);
    port->bounds[i] = bounds[i];
  }
  // The port takes its own references, so the caller may release both containers while the port
  // lives on.
  port->settings = ContainerRef(settings);
  port->space = ContainerRef(colorSpace);
  return NewPortContainer(out, "GRVFlatteningPort", std::move(port));
}

// The recording is read and not cleared, so the same port can be shown again. A stop asked for
// through progress is no error: the part resolved so far is drawn and null is returned.
MIVErrorHandle ShowPageB(MIVContainerHandle port, MIVContainerHandle destination,
                         MIVProgressHandle progress) {
  if (const Failure* f = ArmedFailure("GRVFlatteningPortShowPageBProcV2")) return FailureError(*f);
  auto* flat = PayloadOf<FlatPortPayload>(port);
  if (flat == nullptr) return MakeError("not a flattening port", "GRV", 4);
  if (LiveContainer(destination) == nullptr) return MakeError("invalid destination port", "GRV", 4);
  // Works on a copy, because drawing calls out to the destination's methods and anything recorded
  // into this port meanwhile would change the list during the walk.
  const std::vector<DrawOp> ops = flat->recording->ops;
  const ContainerRef keep(destination);
  MIVContainerHandle rgbaSpace = nullptr;
  // The mask has to include 0x1, the alpha channel: transparent parts are painted with four
  // values, the fourth being their alpha.
  if (MIVErrorHandle e = NewDeviceColorSpace(&rgbaSpace, kGRVCsRGB, 0x3)) return e;
  const ContainerRef rgba(rgbaSpace);
  // The holder above has taken its own reference, so the one from creation is given back here; the
  // space then goes away with the holder on return.
  ReleaseContainer(rgbaSpace);
  return DrawFlattenedPage(ops, destination, flat->space.Get(), rgba.Get(), progress);
}

int32_t IsFlatteningPort(MIVContainerHandle c) { return PayloadOf<FlatPortPayload>(c) != nullptr ? 1 : 0; }

// Hands out the port's own handle without adding a reference, so a caller that needs it for longer
// than the port lives must take one.
MIVErrorHandle GetCompositeColorSpace(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  const auto* port = PayloadOf<FlatPortPayload>(c);
  if (port == nullptr) return MakeError("not a flattening port", "GRV", 4);
  *out = port->space.Get();
  return nullptr;
}

// Returns the very container given to NewFlatPort, not a copy, so changes made through the setters
// show here. No reference is added for the caller.
MIVErrorHandle GetSettings(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the settings", "GRV", 2);
  *out = nullptr;
  const auto* port = PayloadOf<FlatPortPayload>(c);
  if (port == nullptr) return MakeError("not a flattening port", "GRV", 4);
  *out = port->settings.Get();
  return nullptr;
}

}  // namespace

// NewSettings, NewFlatPort and ShowPageB pass the proc names registered here to ArmedFailure as
// well, so keep the strings alike in both places.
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
