/*
 * Turns the engine's fills and strokes into SWF shapes while the raster port still draws them. An
 * operation closes off the previous shape, opens a new one, styles it from the current colour
 * server and feeds it the path through segment callbacks, then calls the raster port's method. The
 * open shape and its object stay in the state between operations, so the last one reaches the
 * frame only through Finish, which both the exporter and the port's deleter call.
 */
#include "plugin/artwork/nox_translate_port.h"

#include <algorithm>
#include <cstring>

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/registration.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_factories.h"
#include "plugin/artwork/nonzero_outline.h"
#include "plugin/artwork/port_containers.h"
#include "platform/broker/grv_procs.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/model/shape_factory.h"

namespace pelagon::artwork {
namespace {

using MIV_T_NMT::CGRVColorSpace;
using MIV_T_NMT::CGRVGStatePort;
using MIV_T_NMT::CGRVPaint;

// The void pointer in these four callbacks is the last argument WalkPath gives IteratePathSegs, so
// it must be a SwfShape.
uint8_t OnMoveTo(const float* p, void* shape) {
  static_cast<SwfShape*>(shape)->MoveTo(p[0], p[1]);
  return 1;
}
uint8_t OnLineTo(const float* p, void* shape) {
  static_cast<SwfShape*>(shape)->LineTo(p[0], p[1]);
  return 1;
}
uint8_t OnCurveTo(const float* c1, const float* c2, const float* end, void* shape) {
  static_cast<SwfShape*>(shape)->CurveTo(c1[0], c1[1], c2[0], c2[1], end[0], end[1]);
  return 1;
}
uint8_t OnClosePath(void* shape) {
  static_cast<SwfShape*>(shape)->ClosePath();
  return 1;
}

// Steps and points are separate lists: a move or line adds one point, a curve three and a close
// none. Replay counts on exactly this.
uint8_t RecordMoveTo(const float* p, void* path) {
  auto* recorded = static_cast<RecordedPath*>(path);
  recorded->steps.push_back(RecordedPath::Step::kMove);
  recorded->points.push_back(PathPoint{p[0], p[1]});
  return 1;
}
uint8_t RecordLineTo(const float* p, void* path) {
  auto* recorded = static_cast<RecordedPath*>(path);
  recorded->steps.push_back(RecordedPath::Step::kLine);
  recorded->points.push_back(PathPoint{p[0], p[1]});
  return 1;
}
uint8_t RecordCurveTo(const float* c1, const float* c2, const float* end, void* path) {
  auto* recorded = static_cast<RecordedPath*>(path);
  recorded->steps.push_back(RecordedPath::Step::kCurve);
  recorded->points.insert(recorded->points.end(),
                          {PathPoint{c1[0], c1[1]}, PathPoint{c2[0], c2[1]}, PathPoint{end[0], end[1]}});
  return 1;
}
uint8_t RecordClosePath(void* path) {
  static_cast<RecordedPath*>(path)->steps.push_back(RecordedPath::Step::kClose);
  return 1;
}

// Draws a recorded path into the shape as the engine gave it.
void Replay(const RecordedPath& path, SwfShape* shape) {
  // Index of the next unread point. For move, line, curve, close it goes 0, 1, 2, 5, and the close
  // leaves it at 5.
  size_t at = 0;
  for (RecordedPath::Step step : path.steps) {
    switch (step) {
      case RecordedPath::Step::kMove:
        shape->MoveTo(path.points[at].x, path.points[at].y);
        ++at;
        break;
      case RecordedPath::Step::kLine:
        shape->LineTo(path.points[at].x, path.points[at].y);
        ++at;
        break;
      case RecordedPath::Step::kCurve: {
        const PathPoint* p = &path.points[at];
        shape->CurveTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        at += 3;
        break;
      }
      case RecordedPath::Step::kClose:
        shape->ClosePath();
        break;
    }
  }
}

// The current colour server; none set is the engine's default, opaque black.
PortColor CurrentColor(const CGRVGStatePort& port) {
  MIVContainerHandle paint = nullptr;
  if (MIVErrorHandle error = MIVProcAs<GRVGStatePortGetColorServerMethod>(
          port.GStateMethod(GRVGStatePortMethodsSel::GetColorServer))(port.Container(), &paint,
                                                                      0, 0))
    ThrowMIVErrorHandle(error);
  if (paint == nullptr) return PortColor{1.0f, 0.0f, 0.0f, 0.0f};
  return PaintServerColor(CGRVPaint(paint));
}

// The deleter that the port's state is registered with. Finish can throw, so errors are reported
// here instead of escaping into the broker, and the state is deleted in either case.
void DeleteNOXTranslatePortImpl(void* object) {
  auto* impl = static_cast<NOXTranslatePortImpl*>(object);
  try {
    impl->Finish();
  } catch (const std::exception& e) {
    MIVReportErrorIfAny(e.what());
  } catch (...) {
    MIVReportErrorIfAny("unknown MIV error");
  }
  delete impl;
}

}  // namespace

PortColor PaintServerColor(const CGRVPaint& paint) {
  PortColor color;
  const int32_t kind = paint.GetType();
  const CGRVColorSpace space = paint.GetColorSpace();
  const int32_t family = space.GetFamily();
  const int32_t components = space.NumColorComponents();
  if (kind != kGRVConstantPaintServer) return color;
  const float* v = paint.GetConstantValues();
  if (v == nullptr) return color;
  // A space with an alpha channel holds the colour's alpha after its colour components; the
  // flattener keeps the transparency of what it draws over nothing that way.
  const float alpha = space.NumComponents() == components + 1 ? std::clamp(v[components], 0.0f, 1.0f) : 1.0f;
  // Gray repeats its single component: values {0.5, 0.25} in a space with one colour component and
  // two in total give alpha 0.25 and 0.5 for red, green and blue. Only alpha is clamped.
  if (family == kGRVCsGray && components == 1) {
    color = {alpha, v[0], v[0], v[0]};
  } else if (family == kGRVCsRGB && components == 3) {
    color = {alpha, v[0], v[1], v[2]};
  } else if (family == kGRVCsCMYK) {
    // The engine does the conversion, and alpha is still taken from v because out holds just the
    // three RGB values.
    const CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
    const MIV_T_NMT::MIVContainerBaseGeneric options(GRVNewDictionary(), true);
    float out[3] = {0, 0, 0};
    space.ConvertOneColor(rgb, v, out, options.Container());
    color = {alpha, out[0], out[1], out[2]};
  }
  return color;
}

// The frame is added to the clip at once, before anything is drawn. The factory pointer is kept
// for later operations, so the factory must outlive them.
NOXTranslatePortImpl::NOXTranslatePortImpl(SwfMovieClip* clip, SwfShapeFactory* factory)
    : factory(factory), frame(clip->NewFrame(false)) {}

void NOXTranslatePortImpl::StartNextShape() {
  if (shape) shape->Finish(false);
  if (object) frame->PlaceObject(object);
  // Cleared right after placing, so that Finish cannot place the same object again if making the
  // next shape throws.
  object = nullptr;
  shape = factory->NewShape();
  shape->Use();
  object = shape->NewObject();
  // Depths start at 1 and rise by one per shape; a higher SWF depth draws on top, so later
  // operations cover earlier ones.
  object->SetDepth(static_cast<uint32_t>(nextDepth++));
}

// Nulling both pointers turns a second call into a no-op, which matters because the deleter runs
// this again after the exporter has.
void NOXTranslatePortImpl::Finish() {
  if (shape) shape->Finish(false);
  shape = nullptr;
  if (object) frame->PlaceObject(object);
  object = nullptr;
}

void NOXTranslatePortImpl::WalkPath(const CGRVGStatePort& gport) {
  gport.IteratePathSegs(&OnMoveTo, &OnLineTo, &OnCurveTo, &OnClosePath, shape);
}

void NOXTranslatePortImpl::WalkNonZeroPath(const CGRVGStatePort& gport) {
  RecordedPath path;
  gport.IteratePathSegs(&RecordMoveTo, &RecordLineTo, &RecordCurveTo, &RecordClosePath, &path);
  Outline outline;
  // The resolver needs the whole path, hence the recording. On false the path is replayed with its
  // curves intact; otherwise the outline is drawn as straight-sided polygons, each of which must
  // have at least one point for front() to be valid.
  if (!ResolveNonZeroOverlaps(path, &outline)) {
    Replay(path, shape);
    return;
  }
  for (const std::vector<PathPoint>& polygon : outline) {
    shape->MoveTo(polygon.front().x, polygon.front().y);
    for (size_t i = 1; i < polygon.size(); ++i) shape->LineTo(polygon[i].x, polygon[i].y);
    shape->ClosePath();
  }
}

void NOXTranslatePortImpl::Fill(const char* selector, const char* procName) {
  const CGRVGStatePort gport(port);
  if ((gport.PortOptions(0, 0) & kDrawingSuppressed) == 0) {
    StartNextShape();
    const PortColor c = CurrentColor(gport);
    shape->SetFillStyle(SwfSolidFill(c.r, c.g, c.b, c.a));
    if (std::strcmp(selector, "Fill") == 0) {
      WalkNonZeroPath(gport);
    } else {
      WalkPath(gport);
    }
    // Closes a last subpath that the engine left open.
    shape->ClosePath();
  }
  // Outside the test above: suppression stops the conversion, not the raster drawing.
  CallRasterPort(selector, procName);
}

void NOXTranslatePortImpl::Stroke() {
  const CGRVGStatePort gport(port);
  if ((gport.PortOptions(0, 0) & kDrawingSuppressed) == 0) {
    StartNextShape();
    const float width = gport.GetStrokeLineWidth();
    const PortColor c = CurrentColor(gport);
    shape->SetLineStyle(c.r, c.g, c.b, c.a, width);
    // No ClosePath follows, unlike in Fill: it would add a closing segment to an open stroked
    // path.
    WalkPath(gport);
  }
  CallRasterPort("Stroke", "GRVPortStrokeProcV2");
}

// Asks for the parent's method, since the port's current one is the converting proc and calling
// that would recurse. A null result means there is nothing to call; an error is thrown up to the
// barrier in WithState.
void NOXTranslatePortImpl::CallRasterPort(const char* selector, const char* procName) {
  using Draw = MIVErrorHandle (*)(MIVContainerHandle);
  MIVProcPtr own = FindParentMethod(port, kNOXTranslatePortInterface, selector, procName);
  if (own == nullptr) return;
  if (MIVErrorHandle error = MIVProcAs<Draw>(own)(port)) throw MIV_T_NMT::CMIVError(error);
}

NOXTranslatePortImpl* FindNOXTranslatePortImpl(MIVContainerHandle port) noexcept {
  return static_cast<NOXTranslatePortImpl*>(FindPortInstance(port, kNOXTranslatePortImplType));
}

// The instance is registered last because that step hands impl to the port. If either registration
// throws, the caller still has to dispose of impl, as NewNOXTranslatePort does.
void AttachNOXTranslatePortImpl(MIVContainerHandle port, NOXTranslatePortImpl* impl) {
  impl->port = port;
  RegisterPortInterface(port, kNOXTranslatePortInterface);
  RegisterPortInstance(port, kNOXTranslatePortImplType, impl, &DeleteNOXTranslatePortImpl);
}

}  // namespace pelagon::artwork
