/*
 * Replays a parsed artwork list as calls on an engine recording port, which is handed to the
 * caller. ImportArtwork creates the port, flips the y axis and lets Draw work through the
 * operations; a pattern paint leads from Draw to NewPaint and back to Draw for its cell. Engine
 * functions are looked up by name through Proc, port methods through M. Check turns engine errors
 * into exceptions, Held releases handles as these unwind, and ImportArtwork turns the exception
 * into a null result with a message.
 */
#include "platform/tessary/artwork/artwork_import.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/broker/grv_procs.h"
#include "platform/broker/grv_stand_in.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"

namespace tessary::artwork {
namespace {

// F must match the procedure's real signature, because the cast checks nothing. A failed lookup
// throws here, so callers can call the result directly.
template <typename F>
F Proc(const char* iface, const char* selector, const char* name) {
  auto p = reinterpret_cast<F>(MIVBrokerGetProc(iface, selector, name));
  if (p == nullptr) throw std::runtime_error(std::string("the graphics engine has no ") + name);
  return p;
}

// Uses up the error handle: the text is copied into a std::string before the release, and the
// handle must not be used afterwards.
std::string Message(MIVErrorHandle e) {
  MIVStringAtom message = nullptr, component = nullptr;
  int32_t id = 0;
  Proc<MIVGetErrorInfoProc>("MIVErrorInterface", "GetErrorInfo", "MIVGetErrorInfoProc")(e, &message, &component, &id);
  const char* text = Proc<MIVGetCStringProc>("MIVStringInterface", "GetCString", "MIVGetCStringProc")(message);
  std::string out = text ? text : "engine error";
  Proc<MIVErrorReleaseProc>("MIVErrorInterface", "Release", "MIVErrorReleaseProc")(e);
  return out;
}

// A null handle means success; any other is released by Message and becomes an exception.
void Check(MIVErrorHandle e) {
  if (e != nullptr) throw std::runtime_error(Message(e));
}

// One reference on an engine object, released at the end of its scope.
class Held {
 public:
  Held() = default;
  explicit Held(MIVContainerHandle c) : c_(c) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (c_) Proc<MIVContainerReleaseProc>("MIVContainerInterface", "Release", "MIVReleaseContainerProc")(c_);
  }
  MIVContainerHandle Get() const { return c_; }
  // For engine calls that return a new handle through a pointer. Use it only while empty, since
  // overwriting a held handle would lose its reference.
  MIVContainerHandle* Out() { return &c_; }
  // Hands the reference to the caller and empties this object, so the destructor releases nothing.
  MIVContainerHandle Take() {
    MIVContainerHandle c = c_;
    c_ = nullptr;
    return c;
  }

 private:
  MIVContainerHandle c_ = nullptr;
};

int32_t Kind(Color::Space space) {
  switch (space) {
    case Color::Space::kGray: return kGRVCsGray;
    case Color::Space::kRGB: return kGRVCsRGB;
    case Color::Space::kCMYK: return kGRVCsCMYK;
  }
  return kGRVCsRGB;
}

// The caller owns the returned handle and should put it in a Held at once.
MIVContainerHandle NewSpace(int32_t kind, uint32_t mask) {
  MIVContainerHandle out = nullptr;
  Check(Proc<GRVNewColorSpaceBaseProc>("GRVNewColorSpaceInterface", "NewBaseColorSpace",
                                       "GRVNewColorSpaceBaseProcV5")(&out, kind, mask));
  return out;
}

// Declared early because NewPaint and Draw call each other.
void Draw(MIVContainerHandle port, const std::vector<Op>& ops);

// Returns a new paint server that the caller must release. The colour space or cell it is built
// from is held only locally, and that reference ends on return or when Check throws.
MIVContainerHandle NewPaint(const Paint& p) {
  MIVContainerHandle out = nullptr;
  switch (p.kind) {
    case Paint::Kind::kColor: {
      Held space(NewSpace(Kind(p.color.space), 0x2));
      Check(Proc<GRVNewConstantServerProc>("GRVNewPaintInterface", "NewConstantServer",
                                           "GRVNewConstantServerProcV3")(&out, space.Get(), p.color.v.data()));
      return out;
    }
    case Paint::Kind::kAxial:
    case Paint::Kind::kRadial: {
      // The first stop's colour space is used for all stops, so the list must not be empty and its
      // stops must share one space.
      Held space(NewSpace(Kind(p.stops.front().color.space), 0x2));
      std::vector<float> stops;
      for (const Stop& s : p.stops) {
        // Stops are flattened to an offset followed by its colour components. Red at 0 and blue at
        // 1 in RGB become 0 1 0 0, 1 0 0 1: eight floats, with a count of 2.
        stops.push_back(s.offset);
        for (int32_t i = 0; i < s.color.Components(); ++i) stops.push_back(s.color.v[static_cast<size_t>(i)]);
      }
      const auto count = static_cast<int32_t>(p.stops.size());
      if (p.kind == Paint::Kind::kAxial)
        Check(GRVStandInNewAxialShading(&out, space.Get(), p.coords.data(), count, stops.data(), p.extend));
      else
        Check(GRVStandInNewRadialShading(&out, space.Get(), p.coords.data(), count, stops.data(), p.extend));
      return out;
    }
    case Paint::Kind::kPattern: {
      Held cell;
      // The cell is recorded on a port of its own, apart from the page, and in full before the
      // pattern is made from it.
      Check(GRVStandInNewRecordingPort(cell.Out()));
      Draw(cell.Get(), p.cell);
      Check(GRVStandInNewPattern(&out, cell.Get(), p.step[0], p.step[1]));
      return out;
    }
  }
  return nullptr;
}

MIVContainerHandle NewImage(const Pixels& px) {
  Held space(NewSpace(kGRVCsRGB, 0x3));
  // Height comes before width here: an image 20 wide and 10 high has bounds 0, 0, 10, 20 and rows
  // of 80 bytes.
  const int32_t bounds[4] = {0, 0, px.height, px.width};
  MIVContainerHandle out = nullptr;
  Check(Proc<GRVNewImageProc>("GRVNewImageInterface", "NewImage", "GRVNewImageProcV6")(
      &out, space.Get(), bounds, 32, nullptr, static_cast<uint32_t>(px.width) * 4, 0, 0, 0, nullptr, 0));
  auto* bytes = static_cast<uint8_t*>(GRVStandInImagePixels(out, nullptr, nullptr, nullptr, nullptr));
  // The loop writes straight into the engine's image, treating rows as packed without padding. The
  // i + 3 test keeps it from reading past an incomplete last pixel.
  for (size_t i = 0; i + 3 < px.rgba.size(); i += 4) {
    // Alpha moves to the front: RGBA 10 20 30 255 is stored as 255 10 20 30.
    bytes[i] = px.rgba[i + 3];
    bytes[i + 1] = px.rgba[i];
    bytes[i + 2] = px.rgba[i + 1];
    bytes[i + 3] = px.rgba[i + 2];
  }
  return out;
}

// The counterpart of Proc for methods looked up on a port; F must again match the method's real
// signature.
template <typename F>
F M(MIVContainerHandle port, const char* selector, const char* name) {
  auto p = reinterpret_cast<F>(GRVStandInPortMethod(port, selector, name));
  if (p == nullptr) throw std::runtime_error(std::string("the port has no method ") + selector);
  return p;
}

// For methods that take nothing but the port.
void Run(MIVContainerHandle port, const char* selector, const char* name) {
  Check(M<GRVPortMethod>(port, selector, name)(port));
}

// Operations run strictly in list order, since paint, path, matrix and alpha are state on the port
// that later operations build on. The first failing call throws and leaves the rest undrawn.
void Draw(MIVContainerHandle port, const std::vector<Op>& ops) {
  using K = Op::Kind;
  for (const Op& op : ops) {
    const float* v = op.v.data();
    switch (op.kind) {
      case K::kSave: Run(port, "GSave", "GRVPortGSaveProc"); break;
      case K::kRestore: Run(port, "GRestore", "GRVPortGRestoreProc"); break;
      case K::kConcat: Check(M<GRVPortConcatMethod>(port, "Concat", "GRVPortConcatProc")(port, v)); break;
      case K::kPaint: {
        // A paint operation must carry a paint, as the pointer is dereferenced here. The local
        // reference is released once the port has been given the server.
        Held paint(NewPaint(*op.paint));
        Check(M<GRVPortSetServerMethod>(port, "SetColorServer", "GRVPortSetColorServerProcV4")(port, paint.Get(), 0, 0));
        break;
      }
      case K::kMove: Check(M<GRVPortPointMethod>(port, "MoveTo", "GRVPortMoveToProc")(port, v[0], v[1])); break;
      case K::kLine: Check(M<GRVPortPointMethod>(port, "LineTo", "GRVPortLineToProc")(port, v[0], v[1])); break;
      case K::kCurve:
        Check(M<GRVPortCurveToMethod>(port, "CurveTo", "GRVPortCurveToProc")(port, v[0], v[1], v[2], v[3], v[4], v[5]));
        break;
      case K::kClose: Run(port, "ClosePath", "GRVPortClosePathProc"); break;
      case K::kRect: Check(M<GRVPortRectMethod>(port, "Rect", "GRVPortRectProc")(port, v[0], v[1], v[2], v[3])); break;
      case K::kFill: Run(port, "Fill", "GRVPortFillProcV2"); break;
      case K::kEOFill: Run(port, "EOFill", "GRVPortEOFillProcV2"); break;
      case K::kStroke:
        // A negative width keeps the port's current one, while 0 is passed on. An empty dash list
        // with setDash set sends a count of 0 for a solid line; without setDash the earlier dash
        // stays.
        if (op.width >= 0)
          Check(M<GRVPortFloatMethod>(port, "SetLineWidth", "GRVPortSetLineWidthProc")(port, op.width));
        if (op.setDash)
          Check(M<GRVPortSetLineDashMethod>(port, "SetLineDash", "GRVPortSetLineDashProc")(
              port, op.dash.data(), static_cast<int32_t>(op.dash.size()), op.phase));
        Run(port, "Stroke", "GRVPortStrokeProcV2");
        break;
      case K::kAlpha: Check(M<GRVPortSetAlphaMethod>(port, "SetAlpha", "GRVPortSetAlphaProc")(port, v[0], 0)); break;
      case K::kBlend:
        Check(M<GRVPortIntMethod>(port, "SetBlendingMode", "GRVPortSetBlendingModeProc")(port, op.blend));
        break;
      case K::kGroupBegin:
        Check(M<GRVPortStartGroupMethod>(port, "StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2")(port, 1, 0));
        break;
      case K::kGroupEnd: Run(port, "EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2"); break;
      case K::kClip: Run(port, "Clip", "GRVPortClipProcV2"); break;
      case K::kEOClip: Run(port, "EOClip", "GRVPortEOClipProcV2"); break;
      case K::kImage: {
        Held image(NewImage(*op.image));
        // Scales the unit square to the rectangle x y w h: for 100 50 200 80, the corner (1, 1)
        // lands on (300, 130).
        const float place[6] = {v[2], 0, 0, v[3], v[0], v[1]};
        // Save and restore confine the placing matrix to this image. If a call between them
        // throws, the restore is skipped, but the exception also discards the whole recording.
        Run(port, "GSave", "GRVPortGSaveProc");
        Check(M<GRVPortConcatMethod>(port, "Concat", "GRVPortConcatProc")(port, place));
        Check(M<GRVPortObjectMethod>(port, "Image", "GRVPortImageProcV2")(port, image.Get()));
        Run(port, "GRestore", "GRVPortGRestoreProc");
        break;
      }
      case K::kText:
        // The text goes with its length in bytes, not characters; an empty font name is sent as
        // null.
        Check(M<GRVPortShowMethod>(port, "Show", "GRVPortShowProcV5")(
            port, op.text.data(), static_cast<int32_t>(op.text.size()), v[0], v[1], op.size,
            op.font.empty() ? nullptr : op.font.c_str()));
        break;
      case K::kLayerBegin:
        // Layers are marked by comments in the recording, not by drawing calls. The temporary
        // string lives until the whole call has returned, so its c_str() stays valid throughout.
        Check(M<GRVPortAddCommentMethod>(port, "AddComment", "GRVGStatePortAddCommentProc")(
            port, LayerBeginComment(op.text).c_str()));
        break;
      case K::kLayerEnd:
        Check(M<GRVPortAddCommentMethod>(port, "AddComment", "GRVGStatePortAddCommentProc")(port, LayerEndComment()));
        break;
    }
  }
}

}  // namespace

// On success the caller owns the returned port and error is left untouched. On failure the result
// is null, the unfinished port is released, and error, if given, receives the message.
MIVContainerHandle ImportArtwork(const Artwork& art, float page_height, std::string* error) {
  try {
    Held port;
    Check(GRVStandInNewRecordingPort(port.Out()));
    // Maps y to page_height - y, so on a page 800 high y = 100 becomes 700. It must be set before
    // Draw to apply to every operation.
    const float flip[6] = {1, 0, 0, -1, 0, page_height};
    Check(M<GRVPortConcatMethod>(port.Get(), "Concat", "GRVPortConcatProc")(port.Get(), flip));
    Draw(port.Get(), art.ops);
    return port.Take();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace tessary::artwork
