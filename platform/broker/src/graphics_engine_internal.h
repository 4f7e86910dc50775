// Parts of the graphics engine stand-in with behaviour, registered over the engine's
// "not available" answers when the broker loads, and what they share: drawing operations as
// values, the graphics state, and the port payload every port class builds on.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/broker/grv_procs.h"
#include "platform/broker/src/broker_internal.h"

namespace miv_broker {

// Colour spaces, constant paint servers and dictionaries.
void RegisterGraphicsEngineColor();
// The port classes and their methods.
void RegisterGraphicsEnginePort();
// Display-list ports, display lists and playback.
void RegisterGraphicsEngineDisplayList();
// Images and raster ports.
void RegisterGraphicsEngineRaster();
// Flattening settings and the flattening port.
void RegisterGraphicsEngineFlattening();

// One reference on a container, released with the holder; copies take their own.
class ContainerRef {
 public:
  ContainerRef() = default;
  explicit ContainerRef(MIVContainerHandle c) : c_(c) { AddRefContainer(c_); }
  ContainerRef(const ContainerRef& o) : c_(o.c_) { AddRefContainer(c_); }
  ContainerRef& operator=(const ContainerRef& o) {
    if (this != &o) {
      AddRefContainer(o.c_);
      ReleaseContainer(c_);
      c_ = o.c_;
    }
    return *this;
  }
  ~ContainerRef() { ReleaseContainer(c_); }
  MIVContainerHandle Get() const { return c_; }

 private:
  MIVContainerHandle c_ = nullptr;
};

// Every drawing operation a port performs or a display list holds.
enum class Op {
  kNewPath, kMoveTo, kRMoveTo, kLineTo, kCurveTo, kCurveToV, kClosePath, kRect,
  kClip, kEOClip, kSetAlpha, kSetAlphaServer, kRemoveAlphaServer, kStartGroup, kEndGroup,
  kSetOverPrint, kSetBlendingMode, kGSave, kGRestore, kTranslate, kScale, kConcat, kRotate,
  kSetLineWidth, kSetLineDash, kSetLineCap, kSetLineJoin, kSetMiterLimit, kSetStrokeAdjust,
  kSetColorServer, kFill, kEOFill, kStroke, kImage, kShadingFill, kShow, kComment
};

struct DrawOp {
  Op op = Op::kNewPath;
  float f[6] = {};
  int32_t n[2] = {};
  std::vector<float> list;  // dash lengths
  ContainerRef object;      // paint server or image
  std::string text;         // comment or shown text (family in text2)
  std::string text2;
};

// Selector and proc name under which the engine calls an operation on a port.
struct OpName {
  const char* selector;
  const char* procName;
};
OpName NameOf(Op op);

// Calls op on target through the method the target answers (a program's override included).
// Returns the method's error (owned by the caller), or an engine error when the target has no
// such method or answered something that is no error handle.
MIVErrorHandle CallPortMethod(MIVContainerHandle target, const DrawOp& op);
// The method the engine calls on a port for (selector, proc name), or null.
MIVProcPtr PortMethod(MIVContainerHandle port, const char* selector, const char* procName);

struct Segment {
  enum Kind { kMove, kLine, kCurve, kClose } kind;
  float p[6];
};

struct Coverage;  // a raster clip (graphics_engine_raster.cpp)

struct GState {
  std::array<float, 6> ctm{1, 0, 0, 1, 0, 0};
  ContainerRef colorServer;
  ContainerRef alphaServer;
  float lineWidth = 1.0f;
  float alpha = 1.0f;
  int32_t alphaShape = 0;
  int32_t blend = 0;
  int32_t cap = 0;
  int32_t join = 0;
  float miterLimit = 10.0f;
  std::vector<float> dash;
  float dashPhase = 0.0f;
  uint8_t overPrint = 0;
  uint8_t strokeAdjust = 0;
  // Alpha of the enclosing transparency groups, multiplied; this state opens a group when set.
  float groupAlpha = 1.0f;
  bool opensGroup = false;
  std::shared_ptr<const Coverage> clip;  // raster ports only; null: the whole image
};

// State of every port class: option bits, the graphics-state stack and the current path in
// device coordinates. Apply keeps the state; Paint is where a class draws or records.
struct PortPayload : Payload {
  uint32_t options = 0;
  std::vector<GState> states{GState{}};
  std::vector<Segment> path;
  float current[2] = {0, 0};
  float start[2] = {0, 0};

  GState& Top() { return states.back(); }
  void Device(float x, float y, float* out) const;
  // Updates the state for op; an error for ops the state refuses (a restore without a save).
  MIVErrorHandle Apply(MIVContainerHandle self, const DrawOp& op);
  // Called by Apply before the state changes, for every op: recording ports record here,
  // raster ports draw fills, strokes, clips, images and shadings.
  virtual MIVErrorHandle Paint(MIVContainerHandle, const DrawOp&) { return nullptr; }
  virtual MIVContainerHandle TargetImage() const { return nullptr; }  // raster ports: their image
};

PortPayload* PortOf(MIVContainerHandle c);
// A new port container of className over payload.
MIVErrorHandle NewPortContainer(MIVContainerHandle* out, const char* className,
                                std::unique_ptr<PortPayload> payload);
// Registers every Port and GStatePort method for a port class.
void RegisterPortClass(const char* className);

// Recorded operations, shared by a display-list port and the display lists taken from it.
struct Recording {
  std::vector<DrawOp> ops;
};
struct RecordingPortPayload : PortPayload {
  std::shared_ptr<Recording> recording = std::make_shared<Recording>();
  ContainerRef stream;
  MIVErrorHandle Paint(MIVContainerHandle, const DrawOp& op) override {
    recording->ops.push_back(op);
    return nullptr;
  }
};
// The recording of a display-list port or display list, or null.
std::shared_ptr<Recording> RecordingOf(MIVContainerHandle portOrList);
// Plays ops into target, stopping at the first error (returned).
MIVErrorHandle Play(const std::vector<DrawOp>& ops, MIVContainerHandle target,
                    MIVProcPtr commentCallback);

// Colour: families, component counts and conversion to RGB of a colour space's values.
int32_t FamilyOf(MIVContainerHandle colorSpace);  // -1 for no colour space
int32_t ColorComponentsOf(MIVContainerHandle colorSpace);
int32_t AllComponentsOf(MIVContainerHandle colorSpace);  // alpha included
// RGB 0..1 of values in colorSpace; false when the space does not convert.
bool ToRGB(MIVContainerHandle colorSpace, const float* values, float* rgb);
// A new gray, RGB, CMYK or Lab space; mask as NewBaseColorSpace takes it (0x1: an alpha channel).
MIVErrorHandle NewDeviceColorSpace(MIVContainerHandle* out, int32_t family, uint32_t mask);

// Paint servers.
struct PaintPayload : Payload {
  int32_t type = kGRVConstantPaintServer;
  ContainerRef colorSpace;
  std::vector<float> values;  // constant colour components
  // Shadings: coordinates (axial 4, radial 6), stops {offset, components...}, extend.
  float coords[6] = {};
  std::vector<float> stops;
  int32_t stopCount = 0;
  bool extend = true;
  // Patterns: the cell and the steps.
  std::shared_ptr<Recording> cell;
  float step[2] = {0, 0};
};
PaintPayload* PaintOf(MIVContainerHandle c);
// The alpha of a constant colour: the component after its colours when its space has an alpha
// channel, else 1.
float ConstantAlphaOf(const PaintPayload& paint);
MIVErrorHandle NewPaintContainer(MIVContainerHandle* out, std::unique_ptr<PaintPayload> paint);
// A new constant paint in colorSpace (values copied, as many as the space has components).
MIVErrorHandle NewConstantPaint(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                const float* values);
// Premultiplied-free RGBA of a shading at a user-space point; false outside a non-extended end.
bool ShadingColorAt(const PaintPayload& shading, float x, float y, float* rgb);

}  // namespace miv_broker
