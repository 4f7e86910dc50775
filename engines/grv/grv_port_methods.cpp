// The port and graphics-state methods the exporter's drawing ports call while they draw.
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"

namespace MIV_T_NMT {

// The number comes straight back from the engine. This method has no error handle to release or
// throw, unlike the others here.
uint32_t CGRVPort::PortOptions(int32_t mode, uint32_t bits) const {
  return MIVProcAs<GRVPortOptionsMethod>(Method(GRVPortMethodsSel::PortOptions))(container_, mode,
                                                                               bits);
}

// NewPath and Rect swallow the engine's error, so drawing code carries on after a failure; Clip
// and SetColorServer throw it instead.
void CGRVPort::NewPath() const {
  MIVErrorHandle error =
      MIVProcAs<GRVPortNewPathMethod>(Method(GRVPortMethodsSel::NewPath))(container_);
  CMIVError ignored(error);  // released, not thrown
}

void CGRVPort::Rect(float a, float b, float c, float d) const {
  MIVErrorHandle error =
      MIVProcAs<GRVPortRectMethod>(Method(GRVPortMethodsSel::Rect))(container_, a, b, c, d);
  CMIVError ignored(error);
}

// A null handle means the clip was applied. A non-null one is passed to ThrowMIVErrorHandle, so a
// caller that gets control back can rely on the clip.
void CGRVPort::Clip() const {
  if (MIVErrorHandle error =
          MIVProcAs<GRVPortClipMethod>(Method(GRVPortMethodsSel::Clip))(container_))
    ThrowMIVErrorHandle(error);
}

// The engine's method takes two more arguments after the paint, and this wrapper fixes both at 0.
void CGRVPort::SetColorServer(MIVContainerHandle paint) const {
  if (MIVErrorHandle error = MIVProcAs<GRVPortSetColorServerMethod>(
          Method(GRVPortMethodsSel::SetColorServer))(container_, paint, 0, 0))
    ThrowMIVErrorHandle(error);
}

float CGRVGStatePort::GetStrokeLineWidth() const {
  // Outputs start defined, so an engine that writes nothing still yields a width of 0.
  float width = 0.0f;
  // The engine's method reports six integers and a flag besides the width. They need somewhere to
  // go, but only the width is returned.
  int32_t o[6] = {};
  uint8_t flag = 0;
  MIVErrorHandle error = MIVProcAs<GRVGStatePortGetStrokeParamsMethod>(
      GStateMethod(GRVGStatePortMethodsSel::GetStrokeParams))(container_, &width, &o[0], &o[1],
                                                         &o[2], &o[3], &o[4], &o[5], &flag);
  // An error does not change the result path: the caller gets whatever width holds by then, which
  // is 0 if the engine failed before writing it.
  CMIVError ignored(error);
  return width;
}

// The four procs and data go to the engine unchanged. Its error is dropped, so the caller gets no
// sign that the walk ended early.
void CGRVGStatePort::IteratePathSegs(GRVPathMoveToProc moveTo, GRVPathLineToProc lineTo,
                                     GRVPathCurveToProc curveTo, GRVPathClosePathProc closePath,
                                     void* data) const {
  MIVErrorHandle error = MIVProcAs<GRVGStatePortIteratePathSegsMethod>(
      GStateMethod(GRVGStatePortMethodsSel::IteratePathSegs))(container_, moveTo, lineTo, curveTo,
                                                         closePath, data);
  CMIVError ignored(error);
}

CGRVPaint CGRVGStatePort::GetColorServer() const {
  MIVContainerHandle paint = nullptr;
  // Throwing here comes before the CGRVPaint is built, so the wrapper is made only from a handle
  // that a successful call delivered.
  if (MIVErrorHandle error = MIVProcAs<GRVGStatePortGetColorServerMethod>(
          GStateMethod(GRVGStatePortMethodsSel::GetColorServer))(container_, &paint, 0, 0))
    ThrowMIVErrorHandle(error);
  return CGRVPaint(paint);
}

}  // namespace MIV_T_NMT
