// The checking drawing port: the engine plays artwork into it and it draws nothing, it only
// learns whether every drawing operation can be written as SWF shapes, and reports those that
// cannot.
#pragma once

#include <array>
#include <cstdint>

#include "engines/core/miv_memory.h"
#include "engines/core/proc_tables.h"
#include "engines/grv/grv_clients.h"
#include "platform/broker/miv_types.h"

namespace pelagon {
class ExportReport;
}

namespace pelagon::artwork {

inline constexpr const char* kNOXPortImplType = "NOXPortImpl";
inline constexpr const char* kNOXPortInterface = "NOXPortInterface";
inline constexpr const char* kNewNOXPortInterface = "NewNOXPortInterface";

// What the port counts, one counter each. Paint kinds 1 to 12 follow the engine's paint-server
// numbers. The last two are not in the report's table of kinds: a path object filled or stroked
// is reported (it has no current path that a converting port could read); even-odd fills convert
// (SWF fills every shape by the even-odd rule) and are only counted.
enum CheckedFeature : int32_t {
  kCheckClip = 0,
  kCheckAlpha,
  kCheckGroup,
  kCheckDash,
  kCheckBlend,
  kCheckPaintFirst,                       // paint kind 1
  kCheckPaintLast = kCheckPaintFirst + 11,  // paint kind 12
  kCheckGraySpace,
  kCheckRGBSpace,
  kCheckLabSpace,
  kCheckSeparationSpace,
  kCheckDeviceNSpace,
  kCheckIndexedSpace,
  kCheckImage,
  kCheckText,
  kCheckShadingFill,
  kCheckPathFill,
  kCheckEvenOddFill,
  kCheckedFeatureCount
};

// The report text of a feature (a localised string; a path fill's is the system's own English
// text), or null for a feature that is only counted.
const char* CheckedFeatureText(CheckedFeature feature);

// The port's state, attached to the port object; lives in broker memory.
struct NOXPortImpl : MIV_T_NMT::CMIVClientBase {
  explicit NOXPortImpl(ExportReport* report) noexcept : report(report) {}

  // The feature makes the artwork unconvertible: the flag clears and, the first time on this
  // port, a report row is added.
  void Unsupported(CheckedFeature feature);
  // Counted only: the drawing still converts.
  void Count(CheckedFeature feature) { ++counters[feature]; }
  // The colour-server check: only constant gray (one component), RGB (three) or CMYK colours
  // convert.
  void SetColorServer(const MIV_T_NMT::CGRVPaint& paint);

  MIVContainerHandle port = nullptr;
  bool translatable = true;
  void* trace = nullptr;  // never opened in this program
  ExportReport* report = nullptr;
  std::array<int32_t, kCheckedFeatureCount> counters{};
};

// The state attached to port, or null.
NOXPortImpl* FindNOXPortImpl(MIVContainerHandle port) noexcept;
// Sets the state's port and attaches it: the port's own interface goes on top of the port and
// the state is registered with its deleter. The broker's error is thrown; the state is the
// port's from a successful attach on.
void AttachNOXPortImpl(MIVContainerHandle port, NOXPortImpl* impl);

// The registered procs (nox_port_procs.cpp). New port: a display-list port with the checking
// procs on top, owned by the caller; 0 when it cannot be made (the reason went to the broker's
// error report).
MIVContainerHandle NewNOXPort(ExportReport* report);
void IsPortTranslatable(MIVContainerHandle port, uint8_t* translatable);
// Registers both interfaces: true when every proc was accepted.
bool RegisterNOXPortInterface();

// The procs of "NOXPortInterface" in registration order: the 35 drawing operations the engine
// plays into any port (NewPath to ShadingFill), then the seven that draw what no converting port
// can read back (ClipPath, FillPath, StrokePath, Show, ShowNoList, TextClip, TextClipNoList).
inline constexpr int32_t kNOXPortMethodCount = 42;
// The client method table of a port's "NOXPortInterface" (MIVGetMethods into methods, which has
// room for kNOXPortMethodCount); false at the first missing method when stopAtFirstMissing.
bool LoadNOXPortInterface(MIVContainerHandle port, bool stopAtFirstMissing, MIVProcPtr* methods);
// The factory's table filler: MIVLoadProcTable of "NewNOXPortInterface" with the pairs
// ("NewNOXPort", "NewNOXPortProc") and ("IsPortTranslatable", "IsPortTranslatableProc"); 1 when
// both were found. The factory's cached loader refills through it.
int LoadNewNOXPortInterface();

// The exporter's holder of a checking port. An empty holder (Container() null) means the
// factory made no port.
class C_NOXPort : public MIV_T_NMT::CGRVDisplayListPort {
 public:
  // KSTException "couldn't construct C_NOXPort" when the factory interface cannot be had.
  explicit C_NOXPort(ExportReport* report);
  bool IsTranslatable() const;

 private:
  // The factory's table, reloaded when stale; KSTException "couldn't construct C_NOXPort" when
  // it cannot be had.
  static MIVTableRef GetFactoryInterface();
};

}  // namespace pelagon::artwork
