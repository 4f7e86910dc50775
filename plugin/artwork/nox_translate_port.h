// The converting drawing port: an engine raster port whose fills and strokes also become SWF
// shapes, one per operation and each at its own depth, in a frame of a movie clip.
#pragma once

#include <cstdint>

#include "engines/core/miv_memory.h"
#include "engines/core/proc_tables.h"
#include "engines/grv/grv_clients.h"
#include "platform/broker/miv_types.h"
#include "platform/tessary/mod_orb_render.h"

class SwfFrame;
class SwfMovieClip;
class SwfObject;
class SwfShape;
class SwfShapeFactory;

namespace pelagon {
struct SuiteTable;
}

namespace pelagon::artwork {

inline constexpr const char* kNOXTranslatePortImplType = "NOXTranslatePortImpl";
inline constexpr const char* kNOXTranslatePortInterface = "NOXTranslatePortInterface";
inline constexpr const char* kNewNOXTranslatePortInterface = "NewNOXTranslatePortInterface";
// The port option bit under which nothing is converted (artwork layers other than the wanted).
inline constexpr uint32_t kDrawingSuppressed = 0x4000;

// A colour as the port writes it: floats 0..1.
struct PortColor {
  float a = 0, r = 0, g = 0, b = 0;
};

// The colour of a constant paint: gray with one component, RGB with three, or CMYK converted by
// the engine; anything else is transparent black.
PortColor PaintServerColor(const MIV_T_NMT::CGRVPaint& paint);

// The port's state, attached to the port object; lives in broker memory.
struct NOXTranslatePortImpl : MIV_T_NMT::CMIVClientBase {
  NOXTranslatePortImpl(SwfMovieClip* clip, SwfShapeFactory* factory);

  // Fill (even-odd fills as they are: SWF fills every shape by crossing; non-zero fills whose
  // subpaths overlap as the outline of what they cover) and stroke of the current path, then the
  // raster port's own operation of that name.
  void Fill(const char* selector, const char* procName);
  void Stroke();
  // Finishes the current shape and places its object: what the port's end does. Safe to call
  // more than once.
  void Finish();

  MIVContainerHandle port = nullptr;
  void* trace = nullptr;  // never opened in this program
  SwfShapeFactory* factory = nullptr;
  SwfFrame* frame = nullptr;
  SwfObject* object = nullptr;
  int32_t nextDepth = 1;
  SwfShape* shape = nullptr;

 private:
  void StartNextShape();
  void WalkPath(const MIV_T_NMT::CGRVGStatePort& port);
  void WalkNonZeroPath(const MIV_T_NMT::CGRVGStatePort& port);
  void CallRasterPort(const char* selector, const char* procName);
};

NOXTranslatePortImpl* FindNOXTranslatePortImpl(MIVContainerHandle port) noexcept;
void AttachNOXTranslatePortImpl(MIVContainerHandle port, NOXTranslatePortImpl* impl);

// The raster port over a host bitmap world: 0, or 4 after the user was told (string 84).
QXErr SetupTranslatePortRaster(const PX_World* world, const SuiteTable* suites,
                               MIV_T_NMT::CGRVGStatePort* out);

// The registered procs (nox_translate_port_procs.cpp). The new port is the caller's; 0 when it
// cannot be made.
MIVContainerHandle NewNOXTranslatePort(const SuiteTable* suites, const PX_World* world,
                                       SwfMovieClip* clip, SwfShapeFactory* factory);
bool RegisterNOXTranslatePortInterface();

// The procs of "NOXTranslatePortInterface" in registration order: Fill, Stroke, then EOFill.
inline constexpr int32_t kNOXTranslatePortMethodCount = 3;
// The client method table of a port's "NOXTranslatePortInterface" (MIVGetMethods into methods,
// which has room for kNOXTranslatePortMethodCount); false at the first missing method when
// stopAtFirstMissing.
bool LoadNOXTranslatePortInterface(MIVContainerHandle port, bool stopAtFirstMissing,
                                   MIVProcPtr* methods);
// The factory's table filler: MIVLoadProcTable of "NewNOXTranslatePortInterface" with the pair
// ("NewNOXTranslatePort", "NewNOXTranslatePortProc"); the cached loader refills through it.
int LoadNewNOXTranslatePortInterface();

// The exporter's holder of a converting port; empty (Container() null) when none was made.
class C_NOXTranslatePort : public MIV_T_NMT::CGRVGStatePort {
 public:
  // KSTException "couldn't construct C_NOXTranslatePort" when the factory cannot be had.
  C_NOXTranslatePort(const SuiteTable* suites, const PX_World* world, SwfMovieClip* clip,
                     SwfShapeFactory* factory);
  // Places the last shape now, so that the clip is complete before its tags are made, whoever
  // else still holds the port.
  void Finish() const;

 private:
  // The factory's table, reloaded when stale; KSTException "couldn't construct
  // C_NOXTranslatePort" when it cannot be had.
  static MIVTableRef GetFactoryInterface();
};

}  // namespace pelagon::artwork
