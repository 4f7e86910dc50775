// The methods every port class of the graphics engine answers. Each builds the operation as a
// value and hands it to the port's payload, which keeps the graphics state (matrix, colour
// server, line width, dash, alpha, blending, option bits) and the current path in device
// coordinates, and lets the class draw or record it. Methods without behaviour answer "not
// available in this engine", so a client's method list always loads whole.
#include <cmath>
#include <vector>

#include "platform/broker/grv_port_procs.h"
#include "platform/broker/grv_stand_in.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/src/graphics_engine_internal.h"
#include "platform/broker/src/stand_in_names.h"

namespace miv_broker {
namespace {

// Turns port calls into DrawOp values and applies them to a port. A registered method fills an
// operation with Make, Dispatch finds the payload, and PortPayload::Apply checks it, lets the
// class paint it, and only then updates the state and path. The getters read the payload directly
// and bypass Apply. CallPortMethod goes the other way and replays a DrawOp on a port through its
// method table, using the names from NameOf. A new operation therefore needs matching entries in
// Apply, NameOf, RegisterPortClass and, if it has arguments, CallPortMethod.
MIVErrorHandle NotAPort() { return MakeError("not a port of this engine", "GRV", 4); }
MIVErrorHandle NotAvailable() { return MakeError("not available in this engine", "GRV", 9); }

// The result applies m first and t second. Moving by (10, 0) under a matrix that scales by 2 gives
// an offset of 10 * 2 = 20, so new transforms act in the current user space.
std::array<float, 6> Multiply(const float* m, const std::array<float, 6>& t) {
  return {m[0] * t[0] + m[1] * t[2],        m[0] * t[1] + m[1] * t[3],
          m[2] * t[0] + m[3] * t[2],        m[2] * t[1] + m[3] * t[3],
          m[4] * t[0] + m[5] * t[2] + t[4], m[4] * t[1] + m[5] * t[3] + t[5]};
}

// Tests every slot of f, used or not, so an operation must leave its unused slots finite.
bool Finite(const DrawOp& op) {
  for (float v : op.f)
    if (!std::isfinite(v)) return false;
  return true;
}

MIVErrorHandle Dispatch(MIVContainerHandle c, const DrawOp& op) {
  PortPayload* port = PortOf(c);
  if (port == nullptr) return NotAPort();
  return port->Apply(c, op);
}

// The list must fit in op.f, as nothing here checks its length; the longest lists in use are the
// six values of a curve or a matrix.
DrawOp Make(Op code, std::initializer_list<float> f = {}) {
  DrawOp op;
  op.op = code;
  int i = 0;
  for (float v : f) op.f[i++] = v;
  return op;
}

MIVErrorHandle NoArgs(MIVContainerHandle c, Op code) { return Dispatch(c, Make(code)); }

// The operation is a template argument because a method's signature has no room for it: each
// instance is a separate function whose address can go into the method table.
template <Op kCode>
MIVErrorHandle Plain(MIVContainerHandle c) {
  return NoArgs(c, kCode);
}
template <Op kCode>
MIVErrorHandle TwoFloats(MIVContainerHandle c, float x, float y) {
  return Dispatch(c, Make(kCode, {x, y}));
}
template <Op kCode>
MIVErrorHandle OneFloat(MIVContainerHandle c, float v) {
  return Dispatch(c, Make(kCode, {v}));
}
template <Op kCode>
MIVErrorHandle OneInt(MIVContainerHandle c, int32_t v) {
  DrawOp op = Make(kCode);
  op.n[0] = v;
  return Dispatch(c, op);
}
// Needs its own function because callers pass a uint8_t through the method's signature; the value
// is widened and stored like any integer.
template <Op kCode>
MIVErrorHandle OneFlag(MIVContainerHandle c, uint8_t v) {
  return OneInt<kCode>(c, v);
}
// A null object is not refused here. Apply decides, since some operations accept null and others
// do not.
template <Op kCode>
MIVErrorHandle WithObject(MIVContainerHandle c, MIVContainerHandle object) {
  DrawOp op = Make(kCode);
  op.object = ContainerRef(object);
  return Dispatch(c, op);
}
// The two trailing arguments belong to the method's signature and are ignored.
template <Op kCode>
MIVErrorHandle WithServer(MIVContainerHandle c, MIVContainerHandle paint, uintptr_t, uintptr_t) {
  return WithObject<kCode>(c, paint);
}

MIVErrorHandle CurveTo(MIVContainerHandle c, float x1, float y1, float x2, float y2, float x3,
                       float y3) {
  return Dispatch(c, Make(Op::kCurveTo, {x1, y1, x2, y2, x3, y3}));
}
MIVErrorHandle CurveToV(MIVContainerHandle c, float x2, float y2, float x3, float y3) {
  return Dispatch(c, Make(Op::kCurveToV, {x2, y2, x3, y3}));
}
MIVErrorHandle Rect(MIVContainerHandle c, float x, float y, float w, float h) {
  return Dispatch(c, Make(Op::kRect, {x, y, w, h}));
}
// Null has to be caught here because the six values are read at once; Apply checks that they are
// finite.
MIVErrorHandle Concat(MIVContainerHandle c, const float* m) {
  if (m == nullptr) return MakeError("no matrix", "GRV", 4);
  return Dispatch(c, Make(Op::kConcat, {m[0], m[1], m[2], m[3], m[4], m[5]}));
}
MIVErrorHandle SetAlpha(MIVContainerHandle c, float alpha, int32_t shape) {
  DrawOp op = Make(Op::kSetAlpha, {alpha});
  op.n[0] = shape;
  return Dispatch(c, op);
}
// Both flags only travel with the operation for the class's Paint; Apply's own state change does
// not read them.
MIVErrorHandle StartGroup(MIVContainerHandle c, uint8_t isolated, uint8_t knockout) {
  DrawOp op = Make(Op::kStartGroup);
  op.n[0] = isolated;
  op.n[1] = knockout;
  return Dispatch(c, op);
}
// A count of 0 is valid, even with null lengths, and leaves the dash list empty.
MIVErrorHandle SetLineDash(MIVContainerHandle c, const float* lengths, int32_t count,
                           float phase) {
  if (count < 0 || count > 64 || (count > 0 && lengths == nullptr))
    return MakeError("invalid line dash", "GRV", 4);
  DrawOp op = Make(Op::kSetLineDash, {phase});
  op.list.assign(lengths, lengths + count);
  // Apply's finite check covers f, and so the phase, but not the list, so the lengths are checked
  // here. Zero lengths are allowed; the negated test refuses NaN.
  for (float v : op.list)
    if (!(v >= 0.0f) || !std::isfinite(v)) return MakeError("invalid line dash", "GRV", 4);
  return Dispatch(c, op);
}
// The length is given in bytes, so the text needs no terminator. Without a family, text2 stays
// empty, which CallPortMethod turns back into null.
MIVErrorHandle Show(MIVContainerHandle c, const char* text, int32_t length, float x, float y,
                    float size, const char* family) {
  if (length < 0 || (length > 0 && text == nullptr)) return MakeError("invalid text", "GRV", 4);
  DrawOp op = Make(Op::kShow, {x, y, size});
  // Null text gets this far only with length 0; the empty literal keeps a null pointer out of
  // assign.
  op.text.assign(text ? text : "", static_cast<size_t>(length));
  if (family) op.text2 = family;
  return Dispatch(c, op);
}
MIVErrorHandle AddComment(MIVContainerHandle c, const char* text) {
  DrawOp op = Make(Op::kComment);
  op.text = text ? text : "";
  return Dispatch(c, op);
}

// Mode 2 sets bits, mode 3 clears them and any other mode only reads; the answer is the resulting
// set. With options 0x5 and bits 0x6, mode 2 gives 0x7 and mode 3 gives 0x1. The options belong to
// the port and not to a graphics state, so GSave and GRestore do not affect them. A handle that is
// not a port answers 0.
uint32_t PortOptions(MIVContainerHandle c, int32_t mode, uint32_t bits) {
  PortPayload* port = PortOf(c);
  if (port == nullptr) return 0;
  if (mode == 2) port->options |= bits;
  if (mode == 3) port->options &= ~bits;
  return port->options;
}

// Ports keep no error of their own: each call returns its error directly, so this answers null for
// any handle.
MIVErrorHandle GetMIVError(MIVContainerHandle) { return nullptr; }

MIVErrorHandle GetStrokeParams(MIVContainerHandle c, float* width, int32_t* cap, int32_t* join,
                               int32_t* o4, int32_t* o5, int32_t* o6, int32_t* o7, uint8_t* o8) {
  // Outputs are cleared before the port is looked up, so a failed call leaves zeros and not stale
  // values. Each output may be null.
  for (int32_t* o : {cap, join, o4, o5, o6, o7})
    if (o) *o = 0;
  if (o8) *o8 = 0;
  if (width) *width = 0.0f;
  PortPayload* port = PortOf(c);
  if (port == nullptr) return NotAPort();
  const GState& g = port->Top();
  if (width) *width = g.lineWidth;
  if (cap) *cap = g.cap;
  if (join) *join = g.join;
  // Only the number of dash entries is reported, not their lengths; o5, o6 and o7 stay 0.
  if (o4) *o4 = static_cast<int32_t>(g.dash.size());
  if (o8) *o8 = g.strokeAdjust;
  return nullptr;
}

// Hands out the points in device coordinates. A null callback skips its kind of segment, and a
// callback that answers false ends the walk, which still counts as success.
MIVErrorHandle IteratePathSegs(MIVContainerHandle c, GRVPathMoveToProc moveTo,
                               GRVPathLineToProc lineTo, GRVPathCurveToProc curveTo,
                               GRVPathClosePathProc closePath, void* data) {
  PortPayload* port = PortOf(c);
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

// The handle is borrowed from the graphics state, with no reference added for the caller. It can
// be null, since SetColorServer accepts null.
MIVErrorHandle GetColorServer(MIVContainerHandle c, MIVContainerHandle* out, uintptr_t,
                              uintptr_t) {
  if (out) *out = nullptr;
  PortPayload* port = PortOf(c);
  if (port == nullptr || out == nullptr) return NotAPort();
  *out = port->Top().colorServer.Get();
  return nullptr;
}

MIVErrorHandle GetMatrix(MIVContainerHandle c, float* m) {
  PortPayload* port = PortOf(c);
  if (port == nullptr || m == nullptr) return NotAPort();
  for (int i = 0; i < 6; ++i) m[i] = port->Top().ctm[i];
  return nullptr;
}

// Answers the alpha of the top state alone. Just inside a new group this is 1, because the outer
// alpha has moved into groupAlpha.
MIVErrorHandle GetAlpha(MIVContainerHandle c, float* alpha) {
  PortPayload* port = PortOf(c);
  if (port == nullptr || alpha == nullptr) return NotAPort();
  *alpha = port->Top().alpha;
  return nullptr;
}

MIVErrorHandle GetBlendingMode(MIVContainerHandle c, int32_t* mode) {
  PortPayload* port = PortOf(c);
  if (port == nullptr || mode == nullptr) return NotAPort();
  *mode = port->Top().blend;
  return nullptr;
}

}  // namespace

// Maps a user point through the current matrix. With {2, 0, 0, 2, 10, 20}, the point (3, 4)
// becomes (16, 28).
void PortPayload::Device(float x, float y, float* out) const {
  const auto& m = states.back().ctm;
  out[0] = m[0] * x + m[2] * y + m[4];
  out[1] = m[1] * x + m[3] * y + m[5];
}

// Runs in three steps: check, paint, update. An error from the first two returns before this
// function has changed the state or the path.
MIVErrorHandle PortPayload::Apply(MIVContainerHandle self, const DrawOp& op) {
  if (!Finite(op)) return MakeError("a coordinate is not a finite number", "GRV", 4);
  switch (op.op) {
    case Op::kGRestore:
      // The base state must stay, as Top() needs one, and a restore may not leave a group, which
      // only kEndGroup closes.
      if (states.size() == 1 || Top().opensGroup)
        return MakeError("graphics state stack underflow", "GRV", 5);
      break;
    case Op::kEndGroup: {
      bool open = false;
      // The group need not be on top: saves made inside it and never restored are dropped when it
      // ends.
      for (const GState& g : states) open = open || g.opensGroup;
      if (!open) return MakeError("no transparency group is open", "GRV", 5);
      break;
    }
    case Op::kSetColorServer:
    case Op::kSetAlphaServer:
      // Null is valid for both setters and leaves the state without a server; anything else must
      // be a paint server.
      if (op.object.Get() != nullptr && PaintOf(op.object.Get()) == nullptr)
        return MakeError("invalid paint server", "GRV", 4);
      break;
    case Op::kShadingFill:
      if (PaintOf(op.object.Get()) == nullptr) return MakeError("invalid shading", "GRV", 4);
      break;
    case Op::kImage:
      if (LiveContainer(op.object.Get()) == nullptr) return MakeError("invalid image", "GRV", 4);
      break;
    default: break;
  }
  // Paint has to come before the updates: fill, stroke and clip still need the path that is
  // cleared below, and the class sees the state as it was before the operation.
  if (MIVErrorHandle e = Paint(self, op)) return e;
  // Refers to the top state before any push or pop, so a case that changes the stack must finish
  // with g first.
  GState& g = Top();
  // Points are transformed as they are added, so a later matrix change does not move segments
  // already in the path.
  auto add = [this](Segment::Kind kind, const float* user, int n) {
    Segment s{kind, {}};
    for (int i = 0; i < n; ++i) Device(user[2 * i], user[2 * i + 1], &s.p[2 * i]);
    path.push_back(s);
  };
  // Also marks the start of the subpath, the point to which a close returns.
  auto moveTo = [&](const float* p) {
    add(Segment::kMove, p, 1);
    current[0] = start[0] = path.back().p[0];
    current[1] = start[1] = path.back().p[1];
  };
  auto lineTo = [&](const float* p) {
    add(Segment::kLine, p, 1);
    current[0] = path.back().p[0];
    current[1] = path.back().p[1];
  };
  auto close = [&]() {
    path.push_back(Segment{Segment::kClose, {}});
    current[0] = start[0];
    current[1] = start[1];
  };
  // From here on nothing can fail, so an operation is never left half applied by an error return.
  switch (op.op) {
    case Op::kNewPath:
    case Op::kClip:
    case Op::kEOClip:
    case Op::kFill:
    case Op::kEOFill:
    // Painting and clipping use up the path, so the next shape starts empty.
    case Op::kStroke: path.clear(); break;
    case Op::kMoveTo: moveTo(op.f); break;
    // The current point is already in device space, so only the offset goes through the matrix,
    // without its translation. With scale 2 and translation 100, moving by 5 from 110 gives 120; a
    // full transform of the offset would add the 100 again.
    case Op::kRMoveTo: {
      const auto& m = g.ctm;
      Segment s{Segment::kMove, {current[0] + m[0] * op.f[0] + m[2] * op.f[1],
                                 current[1] + m[1] * op.f[0] + m[3] * op.f[1]}};
      path.push_back(s);
      current[0] = start[0] = s.p[0];
      current[1] = start[1] = s.p[1];
      break;
    }
    case Op::kLineTo: lineTo(op.f); break;
    case Op::kCurveTo:
    case Op::kCurveToV: {
      Segment s{Segment::kCurve, {}};
      if (op.op == Op::kCurveTo) {
        for (int i = 0; i < 3; ++i) Device(op.f[2 * i], op.f[2 * i + 1], &s.p[2 * i]);
      } else {
        // The first control point is the current point, copied as it is because it has already
        // been transformed.
        s.p[0] = current[0];
        s.p[1] = current[1];
        Device(op.f[0], op.f[1], &s.p[2]);
        Device(op.f[2], op.f[3], &s.p[4]);
      }
      path.push_back(s);
      current[0] = s.p[4];
      current[1] = s.p[5];
      break;
    }
    case Op::kClosePath: close(); break;
    // Each corner is transformed by itself, so a rotated matrix gives a rotated shape. The current
    // point ends at the (x, y) corner.
    case Op::kRect: {
      const float x = op.f[0], y = op.f[1], w = op.f[2], h = op.f[3];
      const float p[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
      moveTo(p);
      lineTo(p + 2);
      lineTo(p + 4);
      lineTo(p + 6);
      close();
      break;
    }
    case Op::kSetAlpha:
      g.alpha = op.f[0];
      g.alphaShape = op.n[0];
      break;
    case Op::kSetAlphaServer: g.alphaServer = op.object; break;
    case Op::kRemoveAlphaServer: g.alphaServer = ContainerRef(); break;
    // The outer alpha is folded into groupAlpha and the inner one reset, so it does not count
    // twice. Alpha 0.5 outside and 0.5 again in a nested group give 0.5 and then 0.25. The outer
    // state stays below, unchanged, for kEndGroup to return to.
    case Op::kStartGroup: {
      GState inner = g;
      inner.groupAlpha = g.groupAlpha * g.alpha;
      inner.alpha = 1.0f;
      inner.blend = 0;
      inner.alphaServer = ContainerRef();
      inner.opensGroup = true;
      states.push_back(inner);
      break;
    }
    // Drops any saves left open inside the group and then the group's own state. The check above
    // has made sure that the loop finds one.
    case Op::kEndGroup:
      while (!states.back().opensGroup) states.pop_back();
      states.pop_back();
      break;
    case Op::kSetOverPrint: g.overPrint = static_cast<uint8_t>(op.n[0] != 0); break;
    case Op::kSetBlendingMode: g.blend = op.n[0]; break;
    case Op::kGSave: {
      GState copy = g;
      // Only the state that opened the group keeps the mark. If the copy had it too, its matching
      // restore would be refused and kEndGroup would stop at the copy.
      copy.opensGroup = false;
      states.push_back(copy);
      break;
    }
    // The path and the current point belong to the port, not to a state, so a restore leaves them
    // alone.
    case Op::kGRestore: states.pop_back(); break;
    case Op::kTranslate: {
      const float m[6] = {1, 0, 0, 1, op.f[0], op.f[1]};
      g.ctm = Multiply(m, g.ctm);
      break;
    }
    case Op::kScale: {
      const float m[6] = {op.f[0], 0, 0, op.f[1], 0, 0};
      g.ctm = Multiply(m, g.ctm);
      break;
    }
    // The angle is in degrees and turns x towards y: 90 gives about {0, 1, -1, 0}, which takes (1,
    // 0) to (0, 1).
    case Op::kRotate: {
      const double r = op.f[0] * 3.14159265358979323846 / 180.0;
      const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
      const float m[6] = {cs, sn, -sn, cs, 0, 0};
      g.ctm = Multiply(m, g.ctm);
      break;
    }
    case Op::kConcat: g.ctm = Multiply(op.f, g.ctm); break;
    case Op::kSetLineWidth: g.lineWidth = op.f[0]; break;
    case Op::kSetLineDash:
      g.dash = op.list;
      g.dashPhase = op.f[0];
      break;
    case Op::kSetLineCap: g.cap = op.n[0]; break;
    case Op::kSetLineJoin: g.join = op.n[0]; break;
    case Op::kSetMiterLimit: g.miterLimit = op.f[0]; break;
    case Op::kSetStrokeAdjust: g.strokeAdjust = static_cast<uint8_t>(op.n[0] != 0); break;
    case Op::kSetColorServer: g.colorServer = op.object; break;
    // These only produce output through Paint. In particular, showing text does not move the
    // current point.
    case Op::kImage:
    case Op::kShadingFill:
    case Op::kShow:
    case Op::kComment: break;
  }
  return nullptr;
}

// Null means that the handle is not a port of this engine; the callers here test for it before
// using the payload.
PortPayload* PortOf(MIVContainerHandle c) { return PayloadOf<PortPayload>(c); }

MIVErrorHandle NewPortContainer(MIVContainerHandle* out, const char* className,
                                std::unique_ptr<PortPayload> payload) {
  return CreateBuiltInContainer(out, className, std::move(payload));
}

void RegisterPortClass(const char* k) {
  // Has to run first: it gives every listed port method the NotAvailable answer, and the
  // registrations below are meant to take the place of those that have behaviour.
  for (size_t i = 0; i < kGRVStandInMethodNameCount; ++i) {
    const StandInProcName& n = kGRVStandInMethodNames[i];
    const std::string list = n.interfaceName;
    if (list == "GRVPortMethods" || list == "GRVGStatePortMethods")
      Register(k, n.selector, n.procName, P(&NotAvailable));
  }
  // P drops the function's type, so the compiler cannot check an entry: each function must have
  // exactly the signature its proc name stands for. Drawing operations must use the same pair of
  // names as in NameOf, or replaying them will not find the method.
  Register(k, "GetMIVError", "GRVPortGetMIVErrorProc", P(&GetMIVError));
  Register(k, "PortOptions", "GRVPortOptionsProcV3", P(&PortOptions));
  Register(k, "NewPath", "GRVPortNewPathProc", P(&Plain<Op::kNewPath>));
  Register(k, "MoveTo", "GRVPortMoveToProc", P(&TwoFloats<Op::kMoveTo>));
  Register(k, "RMoveTo", "GRVPortRMoveToProc", P(&TwoFloats<Op::kRMoveTo>));
  Register(k, "LineTo", "GRVPortLineToProc", P(&TwoFloats<Op::kLineTo>));
  Register(k, "CurveTo", "GRVPortCurveToProc", P(&CurveTo));
  Register(k, "CurveToV", "GRVPortCurveToVProc", P(&CurveToV));
  Register(k, "ClosePath", "GRVPortClosePathProc", P(&Plain<Op::kClosePath>));
  Register(k, "Rect", "GRVPortRectProc", P(&Rect));
  Register(k, "Clip", "GRVPortClipProcV2", P(&Plain<Op::kClip>));
  Register(k, "EOClip", "GRVPortEOClipProcV2", P(&Plain<Op::kEOClip>));
  Register(k, "SetAlpha", "GRVPortSetAlphaProc", P(&SetAlpha));
  Register(k, "SetAlphaServer", "GRVPortSetAlphaServerProcV4", P(&WithServer<Op::kSetAlphaServer>));
  Register(k, "RemoveAlphaServer", "GRVPortRemoveAlphaServerProc",
           P(&Plain<Op::kRemoveAlphaServer>));
  Register(k, "StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2", P(&StartGroup));
  Register(k, "EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2",
           P(&Plain<Op::kEndGroup>));
  Register(k, "SetOverPrint", "GRVPortSetOverPrintProc", P(&OneFlag<Op::kSetOverPrint>));
  Register(k, "SetBlendingMode", "GRVPortSetBlendingModeProc", P(&OneInt<Op::kSetBlendingMode>));
  Register(k, "GSave", "GRVPortGSaveProc", P(&Plain<Op::kGSave>));
  Register(k, "GRestore", "GRVPortGRestoreProc", P(&Plain<Op::kGRestore>));
  Register(k, "Translate", "GRVPortTranslateProc", P(&TwoFloats<Op::kTranslate>));
  Register(k, "Scale", "GRVPortScaleProc", P(&TwoFloats<Op::kScale>));
  Register(k, "Concat", "GRVPortConcatProc", P(&Concat));
  Register(k, "Rotate", "GRVPortRotateProc", P(&OneFloat<Op::kRotate>));
  Register(k, "SetLineWidth", "GRVPortSetLineWidthProc", P(&OneFloat<Op::kSetLineWidth>));
  Register(k, "SetLineDash", "GRVPortSetLineDashProc", P(&SetLineDash));
  Register(k, "SetLineCap", "GRVPortSetLineCapProc", P(&OneInt<Op::kSetLineCap>));
  Register(k, "SetLineJoin", "GRVPortSetLineJoinProc", P(&OneInt<Op::kSetLineJoin>));
  Register(k, "SetMiterLimit", "GRVPortSetMiterLimitProc", P(&OneFloat<Op::kSetMiterLimit>));
  Register(k, "SetStrokeAdjust", "GRVPortSetStrokeAdjustProc", P(&OneFlag<Op::kSetStrokeAdjust>));
  Register(k, "SetColorServer", "GRVPortSetColorServerProcV4", P(&WithServer<Op::kSetColorServer>));
  Register(k, "Fill", "GRVPortFillProcV2", P(&Plain<Op::kFill>));
  Register(k, "EOFill", "GRVPortEOFillProcV2", P(&Plain<Op::kEOFill>));
  Register(k, "Stroke", "GRVPortStrokeProcV2", P(&Plain<Op::kStroke>));
  Register(k, "Image", "GRVPortImageProcV2", P(&WithObject<Op::kImage>));
  Register(k, "ShadingFill", "GRVPortShadingFillProcV2", P(&WithObject<Op::kShadingFill>));
  Register(k, "Show", "GRVPortShowProcV5", P(&Show));
  Register(k, "GetStrokeParams", "GRVGStatePortGetStrokeParamsProc", P(&GetStrokeParams));
  Register(k, "IteratePathSegs", "GRVGStatePortIteratePathSegsProc", P(&IteratePathSegs));
  Register(k, "GetColorServer", "GRVGStatePortGetColorServerProcV3", P(&GetColorServer));
  Register(k, "GetMatrix", "GRVGStatePortGetMatrixProc", P(&GetMatrix));
  Register(k, "GetAlpha", "GRVGStatePortGetAlphaProc", P(&GetAlpha));
  Register(k, "GetBlendingMode", "GRVGStatePortGetBlendingModeProc", P(&GetBlendingMode));
  Register(k, "AddComment", "GRVGStatePortAddCommentProc", P(&AddComment));
}

// The switch has no default, so a compiler that warns about unhandled enum values can point to an
// operation missing here.
OpName NameOf(Op op) {
  switch (op) {
    case Op::kNewPath: return {"NewPath", "GRVPortNewPathProc"};
    case Op::kMoveTo: return {"MoveTo", "GRVPortMoveToProc"};
    case Op::kRMoveTo: return {"RMoveTo", "GRVPortRMoveToProc"};
    case Op::kLineTo: return {"LineTo", "GRVPortLineToProc"};
    case Op::kCurveTo: return {"CurveTo", "GRVPortCurveToProc"};
    case Op::kCurveToV: return {"CurveToV", "GRVPortCurveToVProc"};
    case Op::kClosePath: return {"ClosePath", "GRVPortClosePathProc"};
    case Op::kRect: return {"Rect", "GRVPortRectProc"};
    case Op::kClip: return {"Clip", "GRVPortClipProcV2"};
    case Op::kEOClip: return {"EOClip", "GRVPortEOClipProcV2"};
    case Op::kSetAlpha: return {"SetAlpha", "GRVPortSetAlphaProc"};
    case Op::kSetAlphaServer: return {"SetAlphaServer", "GRVPortSetAlphaServerProcV4"};
    case Op::kRemoveAlphaServer: return {"RemoveAlphaServer", "GRVPortRemoveAlphaServerProc"};
    case Op::kStartGroup: return {"StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2"};
    case Op::kEndGroup: return {"EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2"};
    case Op::kSetOverPrint: return {"SetOverPrint", "GRVPortSetOverPrintProc"};
    case Op::kSetBlendingMode: return {"SetBlendingMode", "GRVPortSetBlendingModeProc"};
    case Op::kGSave: return {"GSave", "GRVPortGSaveProc"};
    case Op::kGRestore: return {"GRestore", "GRVPortGRestoreProc"};
    case Op::kTranslate: return {"Translate", "GRVPortTranslateProc"};
    case Op::kScale: return {"Scale", "GRVPortScaleProc"};
    case Op::kConcat: return {"Concat", "GRVPortConcatProc"};
    case Op::kRotate: return {"Rotate", "GRVPortRotateProc"};
    case Op::kSetLineWidth: return {"SetLineWidth", "GRVPortSetLineWidthProc"};
    case Op::kSetLineDash: return {"SetLineDash", "GRVPortSetLineDashProc"};
    case Op::kSetLineCap: return {"SetLineCap", "GRVPortSetLineCapProc"};
    case Op::kSetLineJoin: return {"SetLineJoin", "GRVPortSetLineJoinProc"};
    case Op::kSetMiterLimit: return {"SetMiterLimit", "GRVPortSetMiterLimitProc"};
    case Op::kSetStrokeAdjust: return {"SetStrokeAdjust", "GRVPortSetStrokeAdjustProc"};
    case Op::kSetColorServer: return {"SetColorServer", "GRVPortSetColorServerProcV4"};
    case Op::kFill: return {"Fill", "GRVPortFillProcV2"};
    case Op::kEOFill: return {"EOFill", "GRVPortEOFillProcV2"};
    case Op::kStroke: return {"Stroke", "GRVPortStrokeProcV2"};
    case Op::kImage: return {"Image", "GRVPortImageProcV2"};
    case Op::kShadingFill: return {"ShadingFill", "GRVPortShadingFillProcV2"};
    case Op::kShow: return {"Show", "GRVPortShowProcV5"};
    case Op::kComment: return {"AddComment", "GRVGStatePortAddCommentProc"};
  }
  return {"", ""};
}

// Works for any live container, not only ports with this engine's payload, and answers null for a
// dead handle or a missing name.
MIVProcPtr PortMethod(MIVContainerHandle port, const char* selector, const char* procName) {
  ContainerHead* head = LiveContainer(port);
  if (head == nullptr || selector == nullptr || procName == nullptr) return nullptr;
  return FindMethod(head, selector, procName, head->body->interfaceStack.size());
}

// Nothing checks the cast: F must be the type the method was registered with, as a call through
// another type is undefined.
template <typename F>
F As(MIVProcPtr p) {
  return reinterpret_cast<F>(p);
}

// Goes through the target's method table and not its payload, so the target may implement its
// methods in its own way. A missing method is an error that names the selector.
MIVErrorHandle CallPortMethod(MIVContainerHandle target, const DrawOp& op) {
  const OpName name = NameOf(op.op);
  MIVProcPtr p = PortMethod(target, name.selector, name.procName);
  if (p == nullptr)
    return MakeError((std::string("the target port has no method ") + name.selector).c_str(),
                     "GRV", 7);
  const float* f = op.f;
  MIVContainerHandle c = target;
  MIVErrorHandle r = nullptr;
  switch (op.op) {
    case Op::kMoveTo:
    case Op::kRMoveTo:
    case Op::kLineTo:
    case Op::kTranslate:
    case Op::kScale: r = As<GRVPortPointMethod>(p)(c, f[0], f[1]); break;
    case Op::kCurveTo: r = As<GRVPortCurveToMethod>(p)(c, f[0], f[1], f[2], f[3], f[4], f[5]); break;
    case Op::kCurveToV: r = As<GRVPortCurveToVMethod>(p)(c, f[0], f[1], f[2], f[3]); break;
    case Op::kRect: r = As<GRVPortRectMethod>(p)(c, f[0], f[1], f[2], f[3]); break;
    case Op::kSetAlpha: r = As<GRVPortSetAlphaMethod>(p)(c, f[0], op.n[0]); break;
    case Op::kSetAlphaServer:
    // The two zeros fill the trailing arguments that WithServer ignores.
    case Op::kSetColorServer: r = As<GRVPortSetServerMethod>(p)(c, op.object.Get(), 0, 0); break;
    case Op::kStartGroup:
      r = As<GRVPortStartGroupMethod>(p)(c, static_cast<uint8_t>(op.n[0]),
                                         static_cast<uint8_t>(op.n[1]));
      break;
    case Op::kSetOverPrint:
    case Op::kSetStrokeAdjust:
      r = As<GRVPortFlagMethod>(p)(c, static_cast<uint8_t>(op.n[0]));
      break;
    case Op::kSetBlendingMode:
    case Op::kSetLineCap:
    case Op::kSetLineJoin: r = As<GRVPortIntMethod>(p)(c, op.n[0]); break;
    case Op::kConcat: r = As<GRVPortConcatMethod>(p)(c, f); break;
    case Op::kRotate:
    case Op::kSetLineWidth:
    case Op::kSetMiterLimit: r = As<GRVPortFloatMethod>(p)(c, f[0]); break;
    case Op::kSetLineDash:
      // An empty list may give a null pointer here, which SetLineDash accepts together with count
      // 0.
      r = As<GRVPortSetLineDashMethod>(p)(c, op.list.data(), static_cast<int32_t>(op.list.size()),
                                          f[0]);
      break;
    case Op::kImage:
    case Op::kShadingFill: r = As<GRVPortObjectMethod>(p)(c, op.object.Get()); break;
    case Op::kShow:
      // An empty family goes out as null, which undoes what Show did when it stored the name.
      r = As<GRVPortShowMethod>(p)(c, op.text.data(), static_cast<int32_t>(op.text.size()), f[0],
                                   f[1], f[2], op.text2.empty() ? nullptr : op.text2.c_str());
      break;
    case Op::kComment: r = As<GRVPortAddCommentMethod>(p)(c, op.text.c_str()); break;
    // For operations without arguments, such as GSave or Fill. One that has arguments needs its
    // own case, or it would be called here without them.
    default: r = As<GRVPortMethod>(p)(c); break;
  }
  // The method may come from another implementation, so a non-null answer that is not a valid
  // error handle is replaced by a proper error before callers try to use it.
  if (r != nullptr && FromHandle(r) == nullptr)
    return MakeError("a port proc answered an invalid error handle", "GRV", 6);
  return r;
}

void RegisterGraphicsEnginePort() { RegisterPortClass("GRVGStatePort"); }

}  // namespace miv_broker

// Uses the base PortPayload itself, so the port has the state and path handling of Apply with the
// base class's own Paint.
MIVErrorHandle MIVBrokerTestNewGStatePort(MIVContainerHandle* out) {
  return miv_broker::NewPortContainer(out, "GRVGStatePort",
                                      std::make_unique<miv_broker::PortPayload>());
}

// Gives callers outside the namespace the same lookup as CallPortMethod, with null when nothing is
// found.
MIVProcPtr GRVStandInPortMethod(MIVContainerHandle port, const char* selector,
                                const char* procName) {
  return miv_broker::PortMethod(port, selector, procName);
}
