// The graphics engine's graphics-state port: option bits, a stack of graphics states (matrix,
// colour server, line width, alpha) and a current path kept in device coordinates. The methods
// of its class are every Port and GStatePort method; those without behaviour answer "not
// available in this engine", so a client's method list always loads whole.
#include <array>
#include <vector>

#include "platform/broker/grv_procs.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/graphics_engine_internal.h"
#include "platform/broker/src/stand_in_names.h"

namespace miv_broker {
namespace {

constexpr const char* kPortClass = "GRVGStatePort";

struct GState {
  std::array<float, 6> ctm{1, 0, 0, 1, 0, 0};
  MIVContainerHandle colorServer = nullptr;  // one reference held per state
  float lineWidth = 1.0f;
  float alpha = 1.0f;
};

struct Segment {
  enum Kind { kMove, kLine, kCurve, kClose } kind;
  float p[6];
};

struct PortPayload : Payload {
  uint32_t options = 0;
  std::vector<GState> states{GState{}};
  std::vector<Segment> path;
  ~PortPayload() override {
    for (GState& g : states) ReleaseContainer(g.colorServer);
  }
  GState& Top() { return states.back(); }
  void Device(float x, float y, float* out) {
    const auto& m = Top().ctm;
    out[0] = m[0] * x + m[2] * y + m[4];
    out[1] = m[1] * x + m[3] * y + m[5];
  }
};

PortPayload* Port(MIVContainerHandle c) { return PayloadOf<PortPayload>(c); }

MIVErrorHandle NotAPort() { return MakeError("not a port of this engine", "GRV", 4); }
MIVErrorHandle NotAvailable() { return MakeError("not available in this engine", "GRV", 9); }

MIVErrorHandle GetMIVError(MIVContainerHandle) { return nullptr; }

uint32_t PortOptions(MIVContainerHandle c, int32_t mode, uint32_t bits) {
  PortPayload* port = Port(c);
  if (port == nullptr) return 0;
  if (mode == 2) port->options |= bits;
  if (mode == 3) port->options &= ~bits;
  return port->options;
}

MIVErrorHandle NewPath(MIVContainerHandle c) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  port->path.clear();
  return nullptr;
}

MIVErrorHandle AddPoints(MIVContainerHandle c, Segment::Kind kind, const float* user, int n) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  Segment s{kind, {}};
  for (int i = 0; i < n; ++i) port->Device(user[2 * i], user[2 * i + 1], &s.p[2 * i]);
  port->path.push_back(s);
  return nullptr;
}

MIVErrorHandle MoveTo(MIVContainerHandle c, float x, float y) {
  const float p[2] = {x, y};
  return AddPoints(c, Segment::kMove, p, 1);
}
MIVErrorHandle LineTo(MIVContainerHandle c, float x, float y) {
  const float p[2] = {x, y};
  return AddPoints(c, Segment::kLine, p, 1);
}
MIVErrorHandle CurveTo(MIVContainerHandle c, float x1, float y1, float x2, float y2, float x3,
                       float y3) {
  const float p[6] = {x1, y1, x2, y2, x3, y3};
  return AddPoints(c, Segment::kCurve, p, 3);
}
MIVErrorHandle ClosePath(MIVContainerHandle c) { return AddPoints(c, Segment::kClose, nullptr, 0); }

// A rectangle from its corner (a, b) and its size (c, d), as a closed subpath.
MIVErrorHandle Rect(MIVContainerHandle c, float a, float b, float w, float h) {
  if (Port(c) == nullptr) return NotAPort();
  MoveTo(c, a, b);
  LineTo(c, a + w, b);
  LineTo(c, a + w, b + h);
  LineTo(c, a, b + h);
  return ClosePath(c);
}

// This port draws nowhere, so a clip only ends the path it used.
MIVErrorHandle Clip(MIVContainerHandle c) { return NewPath(c); }

MIVErrorHandle GSave(MIVContainerHandle c) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  GState copy = port->Top();
  AddRefContainer(copy.colorServer);
  port->states.push_back(copy);
  return nullptr;
}

MIVErrorHandle GRestore(MIVContainerHandle c) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  if (port->states.size() == 1) return MakeError("graphics state stack underflow", "GRV", 5);
  ReleaseContainer(port->Top().colorServer);
  port->states.pop_back();
  return nullptr;
}

MIVErrorHandle Concat(MIVContainerHandle c, const float* m) {
  PortPayload* port = Port(c);
  if (port == nullptr || m == nullptr) return NotAPort();
  const auto t = port->Top().ctm;
  port->Top().ctm = {m[0] * t[0] + m[1] * t[2],        m[0] * t[1] + m[1] * t[3],
                     m[2] * t[0] + m[3] * t[2],        m[2] * t[1] + m[3] * t[3],
                     m[4] * t[0] + m[5] * t[2] + t[4], m[4] * t[1] + m[5] * t[3] + t[5]};
  return nullptr;
}

MIVErrorHandle SetLineWidth(MIVContainerHandle c, float width) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  port->Top().lineWidth = width;
  return nullptr;
}

MIVErrorHandle SetAlpha(MIVContainerHandle c, float alpha) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  port->Top().alpha = alpha;
  return nullptr;
}

MIVErrorHandle SetColorServer(MIVContainerHandle c, MIVContainerHandle paint, uintptr_t,
                              uintptr_t) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  if (paint != nullptr && LiveContainer(paint) == nullptr)
    return MakeError("invalid paint server", "GRV", 4);
  AddRefContainer(paint);
  ReleaseContainer(port->Top().colorServer);
  port->Top().colorServer = paint;
  return nullptr;
}

MIVErrorHandle GetStrokeParams(MIVContainerHandle c, float* width, int32_t* o2, int32_t* o3,
                               int32_t* o4, int32_t* o5, int32_t* o6, int32_t* o7, uint8_t* o8) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  if (width) *width = port->Top().lineWidth;
  for (int32_t* o : {o2, o3, o4, o5, o6, o7})
    if (o) *o = 0;
  if (o8) *o8 = 0;
  return nullptr;
}

MIVErrorHandle IteratePathSegs(MIVContainerHandle c, GRVPathMoveToProc moveTo,
                               GRVPathLineToProc lineTo, GRVPathCurveToProc curveTo,
                               GRVPathClosePathProc closePath, void* data) {
  PortPayload* port = Port(c);
  if (port == nullptr) return NotAPort();
  // A copy: a callback may draw into this port.
  const std::vector<Segment> path = port->path;
  for (const Segment& s : path) {
    bool go = true;
    switch (s.kind) {
      case Segment::kMove: go = moveTo == nullptr || moveTo(s.p, data); break;
      case Segment::kLine: go = lineTo == nullptr || lineTo(s.p, data); break;
      case Segment::kCurve: go = curveTo == nullptr || curveTo(s.p, s.p + 2, s.p + 4, data); break;
      case Segment::kClose: go = closePath == nullptr || closePath(data); break;
    }
    if (!go) break;
  }
  return nullptr;
}

MIVErrorHandle GetColorServer(MIVContainerHandle c, MIVContainerHandle* out, uintptr_t,
                              uintptr_t) {
  if (out) *out = nullptr;
  PortPayload* port = Port(c);
  if (port == nullptr || out == nullptr) return NotAPort();
  *out = port->Top().colorServer;
  return nullptr;
}

}  // namespace

MIVErrorHandle NewGStatePort(MIVContainerHandle* out) {
  return CreateBuiltInContainer(out, kPortClass, std::make_unique<PortPayload>());
}

void RegisterGraphicsEnginePort() {
  for (size_t i = 0; i < kGRVStandInMethodNameCount; ++i) {
    const StandInProcName& n = kGRVStandInMethodNames[i];
    const std::string list = n.interfaceName;
    if (list == "GRVPortMethods" || list == "GRVGStatePortMethods")
      Register(kPortClass, n.selector, n.procName, P(&NotAvailable));
  }
  const char* k = kPortClass;
  Register(k, "GetMIVError", "GRVPortGetMIVErrorProc", P(&GetMIVError));
  Register(k, "PortOptions", "GRVPortOptionsProcV3", P(&PortOptions));
  Register(k, "NewPath", "GRVPortNewPathProc", P(&NewPath));
  Register(k, "MoveTo", "GRVPortMoveToProc", P(&MoveTo));
  Register(k, "LineTo", "GRVPortLineToProc", P(&LineTo));
  Register(k, "CurveTo", "GRVPortCurveToProc", P(&CurveTo));
  Register(k, "ClosePath", "GRVPortClosePathProc", P(&ClosePath));
  Register(k, "Rect", "GRVPortRectProc", P(&Rect));
  Register(k, "Clip", "GRVPortClipProcV2", P(&Clip));
  Register(k, "GSave", "GRVPortGSaveProc", P(&GSave));
  Register(k, "GRestore", "GRVPortGRestoreProc", P(&GRestore));
  Register(k, "Concat", "GRVPortConcatProc", P(&Concat));
  Register(k, "SetLineWidth", "GRVPortSetLineWidthProc", P(&SetLineWidth));
  Register(k, "SetAlpha", "GRVPortSetAlphaProc", P(&SetAlpha));
  Register(k, "SetColorServer", "GRVPortSetColorServerProcV4", P(&SetColorServer));
  Register(k, "GetStrokeParams", "GRVGStatePortGetStrokeParamsProc", P(&GetStrokeParams));
  Register(k, "IteratePathSegs", "GRVGStatePortIteratePathSegsProc", P(&IteratePathSegs));
  Register(k, "GetColorServer", "GRVGStatePortGetColorServerProcV3", P(&GetColorServer));
}

}  // namespace miv_broker

MIVErrorHandle MIVBrokerTestNewGStatePort(MIVContainerHandle* out) {
  return miv_broker::NewGStatePort(out);
}
