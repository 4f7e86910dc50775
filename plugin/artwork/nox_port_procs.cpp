// The checking port's procs as the engine calls them, its factory procs, and their
// registration with the broker.
//
// Every proc returns an error handle, so that the engine reads a defined value whatever the
// proc: procs with a versioned name hand a failure back as the error; the others report it
// through the broker and answer 0.
#include <array>
#include <iterator>
#include <type_traits>

#include "engines/core/core_calls.h"
#include "engines/core/registration.h"
#include "engines/core/streams.h"
#include "plugin/artwork/layer_selection.h"
#include "plugin/artwork/nox_port.h"
#include "plugin/artwork/port_containers.h"
#include "platform/broker/grv_port_procs.h"
#include "platform/broker/grv_procs.h"

namespace pelagon::artwork {
namespace {

using H = MIVContainerHandle;
using E = MIVErrorHandle;

// Runs op on the port's state while the port is active; a port without state does nothing.
template <typename Op>
void WhenActive(H port, Op&& op) {
  NOXPortImpl* impl = FindNOXPortImpl(port);
  // Operations of the layers that are not wanted stop here, so a dash or an image on another layer
  // neither clears the flag nor adds a report row.
  if (impl != nullptr && IsPortActive(port)) op(*impl);
}

template <typename Op>
E Versioned(H port, Op&& op) noexcept {
  // The state lookup runs inside the barrier as well, because an exception leaving this noexcept
  // function would end the program. Unsupported, for one, throws the QXErr of a report row that
  // could not be added.
  return MIV_T_NMT::MIVErrorBarrier([&] { WhenActive(port, op); });
}

template <typename Op>
E Reported(H port, Op&& op) noexcept {
  // The barrier's own answer is dropped and the engine gets null even after a failure. What the
  // check found must therefore be in the state before anything can throw: Unsupported clears the
  // flag and counts first, and adds the report row last.
  MIV_T_NMT::MIVReportBarrier([&] {
    WhenActive(port, op);
    return true;
  });
  return nullptr;
}

auto Nothing = [](NOXPortImpl&) {};
// The feature is captured by value because the returned check runs after this function's parameter
// is gone.
auto Mark(CheckedFeature feature) {
  return [feature](NOXPortImpl& impl) { impl.Unsupported(feature); };
}

// The cast erases the signature, so the compiler can no longer compare a table row with the way
// the engine calls it. The static_asserts below do that for the procs they name.
template <typename F>
MIVProcPtr P(F f) {
  return reinterpret_cast<MIVProcPtr>(f);
}

// The procs of "NOXPortInterface", as the engine calls them on a checking port.
namespace NOXPortInterface {

// Building a path needs no check of its own; what can stop the conversion is judged by the procs
// that set colour, dash, transparency or clipping, and by those that draw.
E NewPath(H p) { return Reported(p, Nothing); }
E MoveTo(H p, float, float) { return Reported(p, Nothing); }
E RMoveTo(H p, float, float) { return Reported(p, Nothing); }
E LineTo(H p, float, float) { return Reported(p, Nothing); }
E CurveTo(H p, float, float, float, float, float, float) { return Reported(p, Nothing); }
E CurveToV(H p, float, float, float, float) { return Reported(p, Nothing); }
E ClosePath(H p) { return Reported(p, Nothing); }
E Rect(H p, float, float, float, float) { return Reported(p, Nothing); }
// All clipping procs share one feature: a Clip followed by an EOClip on a fresh port leaves its
// counter at 2 but adds a single report row.
E Clip(H p) { return Versioned(p, Mark(kCheckClip)); }
E EOClip(H p) { return Versioned(p, Mark(kCheckClip)); }
E SetAlpha(H p, float alpha, int32_t mode) {
  return Reported(p, [&](NOXPortImpl& impl) {
    // Exactly 1 with mode 0 passes; 0.5 with mode 0 does not, and a NaN fails the comparison and
    // is marked too. The setting is judged when it is made, so going back to 1 later does not
    // restore the flag.
    if (!(alpha == 1.0f && mode == 0)) impl.Unsupported(kCheckAlpha);
  });
}
E SetAlphaServer(H p, H, uintptr_t, uintptr_t) { return Versioned(p, Mark(kCheckAlpha)); }
E RemoveAlphaServer(H p) { return Reported(p, Nothing); }
E StartTransparencyGroup(H p, uint8_t, uint8_t) {
  return Versioned(p, Mark(kCheckGroup));
}
// The start has already marked the group, so the end adds nothing and one group is counted once.
E EndTransparencyGroup(H p) { return Versioned(p, Nothing); }
E SetOverPrint(H p, uint8_t) { return Reported(p, Nothing); }
E SetBlendingMode(H p, int32_t mode) {
  return Reported(p, [&](NOXPortImpl& impl) {
    // Mode 0 is the one value that passes. As with alpha, setting it again after another mode does
    // not undo the mark.
    if (mode != 0) impl.Unsupported(kCheckBlend);
  });
}
// The checking state is not part of what is saved and restored: a mark made between GSave and
// GRestore stays after the GRestore.
E GSave(H p) { return Reported(p, Nothing); }
E GRestore(H p) { return Reported(p, Nothing); }
E Translate(H p, float, float) { return Reported(p, Nothing); }
E Scale(H p, float, float) { return Reported(p, Nothing); }
E Concat(H p, const float*) { return Reported(p, Nothing); }
E Rotate(H p, float) { return Reported(p, Nothing); }
E SetLineWidth(H p, float) { return Reported(p, Nothing); }
E SetLineDash(H p, const float*, int32_t count, float) {
  return Reported(p, [&](NOXPortImpl& impl) {
    // Only the number of dash entries decides: 0 is a solid line and passes, 2 is marked. The
    // array is not read, so its pointer does not matter here.
    if (count != 0) impl.Unsupported(kCheckDash);
  });
}
E SetLineCap(H p, int32_t) { return Reported(p, Nothing); }
E SetLineJoin(H p, int32_t) { return Reported(p, Nothing); }
E SetMiterLimit(H p, float) { return Reported(p, Nothing); }
E SetStrokeAdjust(H p, uint8_t) { return Reported(p, Nothing); }
E SetColorServer(H p, H paint, uintptr_t, uintptr_t) {
  return Versioned(p, [&](NOXPortImpl& impl) {
    // A colour that could not be checked is not known to convert.
    try {
      // The paint is wrapped inside the try, so a handle that cannot be wrapped clears the flag
      // just as a failed check does. A constant RGB paint with three components leaves the flag as
      // it was, while a constant Lab paint clears it.
      impl.SetColorServer(MIV_T_NMT::CGRVPaint(paint));
    } catch (...) {
      // The error goes to the engine, but IsPortTranslatable reads only the flag, so it has to be
      // cleared before the exception travels on.
      impl.translatable = false;
      throw;
    }
  });
}
// Nothing is left to check at the fill, since the colour was judged when it was set.
E Fill(H p) { return Versioned(p, Nothing); }
E EOFill(H p) {
  return Versioned(p, [](NOXPortImpl& impl) { impl.Count(kCheckEvenOddFill); });
}
E Stroke(H p) { return Versioned(p, Nothing); }
// The image handle is not opened: its mere use decides, whatever the image holds.
E Image(H p, H) { return Versioned(p, Mark(kCheckImage)); }
E ShadingFill(H p, H) { return Versioned(p, Mark(kCheckShadingFill)); }
// Operations that draw what no converting port can read back: a path object filled, stroked
// or clipped to, and text. Without these the engine would play them through the recording
// port's own methods and the artwork would pass the check with them silently lost.
E ClipPath(H p, H) { return Reported(p, Mark(kCheckClip)); }
// Filling and stroking a path object share one feature, so an object both filled and stroked
// counts 2 and is reported once.
E FillPath(H p, H) { return Reported(p, Mark(kCheckPathFill)); }
E StrokePath(H p, H) { return Reported(p, Mark(kCheckPathFill)); }
// Neither the string nor its length is looked at, so showing zero characters marks the artwork as
// well.
E Show(H p, const char*, int32_t, float, float, float, const char*) {
  return Versioned(p, Mark(kCheckText));
}
E ShowNoList(H p, const char*, int32_t, float, float, float, const char*) {
  return Versioned(p, Mark(kCheckText));
}
// Text used as a clip is counted under clipping, not text, so the report row names the clip.
E TextClip(H p, H) { return Reported(p, Mark(kCheckClip)); }
E TextClipNoList(H p, H) { return Reported(p, Mark(kCheckClip)); }

// The engine calls these through its own method types: a proc of another type would read
// arguments that were never passed.
template <typename Method, typename F>
constexpr bool Is(F) {
  // The match is exact: an int32_t parameter where the engine's type has uint8_t would convert in
  // an ordinary call, but not in one made through a cast pointer.
  return std::is_same_v<Method, F>;
}
static_assert(Is<GRVPortMethod>(&NewPath) && Is<GRVPortMethod>(&ClosePath) && Is<GRVPortMethod>(&Clip) &&
              Is<GRVPortMethod>(&EOClip) && Is<GRVPortMethod>(&RemoveAlphaServer) &&
              Is<GRVPortMethod>(&EndTransparencyGroup) && Is<GRVPortMethod>(&GSave) &&
              Is<GRVPortMethod>(&GRestore) && Is<GRVPortMethod>(&Fill) && Is<GRVPortMethod>(&EOFill) &&
              Is<GRVPortMethod>(&Stroke));
static_assert(Is<GRVPortPointMethod>(&MoveTo) && Is<GRVPortPointMethod>(&RMoveTo) &&
              Is<GRVPortPointMethod>(&LineTo) && Is<GRVPortPointMethod>(&Translate) &&
              Is<GRVPortPointMethod>(&Scale));
static_assert(Is<GRVPortCurveToMethod>(&CurveTo) && Is<GRVPortCurveToVMethod>(&CurveToV) &&
              Is<GRVPortRectMethod>(&Rect) && Is<GRVPortConcatMethod>(&Concat));
static_assert(Is<GRVPortSetAlphaMethod>(&SetAlpha) && Is<GRVPortSetServerMethod>(&SetAlphaServer) &&
              Is<GRVPortSetServerMethod>(&SetColorServer) &&
              Is<GRVPortStartGroupMethod>(&StartTransparencyGroup));
static_assert(Is<GRVPortFlagMethod>(&SetOverPrint) && Is<GRVPortFlagMethod>(&SetStrokeAdjust) &&
              Is<GRVPortIntMethod>(&SetBlendingMode) && Is<GRVPortIntMethod>(&SetLineCap) &&
              Is<GRVPortIntMethod>(&SetLineJoin));
static_assert(Is<GRVPortFloatMethod>(&Rotate) && Is<GRVPortFloatMethod>(&SetLineWidth) &&
              Is<GRVPortFloatMethod>(&SetMiterLimit) && Is<GRVPortSetLineDashMethod>(&SetLineDash));
static_assert(Is<GRVPortObjectMethod>(&Image) && Is<GRVPortObjectMethod>(&ShadingFill) &&
              Is<GRVPortObjectMethod>(&FillPath) && Is<GRVPortObjectMethod>(&StrokePath) &&
              Is<GRVPortShowMethod>(&Show));

// Rows whose second name carries V2, V4 or V5 have procs built on Versioned, the others on
// Reported, so the name and the wrapper have to change together. The client's name pairs are
// derived from these rows and follow their order: NewPath is at 0, ClipPath at 35.
const MIVProcEntry kPortProcs[] = {
    {"NewPath", "GRVPortNewPathProc", P(&NewPath)},
    {"MoveTo", "GRVPortMoveToProc", P(&MoveTo)},
    {"RMoveTo", "GRVPortRMoveToProc", P(&RMoveTo)},
    {"LineTo", "GRVPortLineToProc", P(&LineTo)},
    {"CurveTo", "GRVPortCurveToProc", P(&CurveTo)},
    {"CurveToV", "GRVPortCurveToVProc", P(&CurveToV)},
    {"ClosePath", "GRVPortClosePathProc", P(&ClosePath)},
    {"Rect", "GRVPortRectProc", P(&Rect)},
    {"Clip", "GRVPortClipProcV2", P(&Clip)},
    {"EOClip", "GRVPortEOClipProcV2", P(&EOClip)},
    {"SetAlpha", "GRVPortSetAlphaProc", P(&SetAlpha)},
    {"SetAlphaServer", "GRVPortSetAlphaServerProcV4", P(&SetAlphaServer)},
    {"RemoveAlphaServer", "GRVPortRemoveAlphaServerProc", P(&RemoveAlphaServer)},
    {"StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2", P(&StartTransparencyGroup)},
    {"EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2", P(&EndTransparencyGroup)},
    {"SetOverPrint", "GRVPortSetOverPrintProc", P(&SetOverPrint)},
    {"SetBlendingMode", "GRVPortSetBlendingModeProc", P(&SetBlendingMode)},
    {"GSave", "GRVPortGSaveProc", P(&GSave)},
    {"GRestore", "GRVPortGRestoreProc", P(&GRestore)},
    {"Translate", "GRVPortTranslateProc", P(&Translate)},
    {"Scale", "GRVPortScaleProc", P(&Scale)},
    {"Concat", "GRVPortConcatProc", P(&Concat)},
    {"Rotate", "GRVPortRotateProc", P(&Rotate)},
    {"SetLineWidth", "GRVPortSetLineWidthProc", P(&SetLineWidth)},
    {"SetLineDash", "GRVPortSetLineDashProc", P(&SetLineDash)},
    {"SetLineCap", "GRVPortSetLineCapProc", P(&SetLineCap)},
    {"SetLineJoin", "GRVPortSetLineJoinProc", P(&SetLineJoin)},
    {"SetMiterLimit", "GRVPortSetMiterLimitProc", P(&SetMiterLimit)},
    {"SetStrokeAdjust", "GRVPortSetStrokeAdjustProc", P(&SetStrokeAdjust)},
    {"SetColorServer", "GRVPortSetColorServerProcV4", P(&SetColorServer)},
    {"Fill", "GRVPortFillProcV2", P(&Fill)},
    {"EOFill", "GRVPortEOFillProcV2", P(&EOFill)},
    {"Stroke", "GRVPortStrokeProcV2", P(&Stroke)},
    {"Image", "GRVPortImageProcV2", P(&Image)},
    {"ShadingFill", "GRVPortShadingFillProcV2", P(&ShadingFill)},
    {"ClipPath", "GRVPortClipPathProc", P(&ClipPath)},
    {"FillPath", "GRVPortFillPathProc", P(&FillPath)},
    {"StrokePath", "GRVPortStrokePathProc", P(&StrokePath)},
    {"Show", "GRVPortShowProcV5", P(&Show)},
    {"ShowNoList", "GRVPortShowNoListProcV5", P(&ShowNoList)},
    {"TextClip", "GRVPortTextListClipProc", P(&TextClip)},
    {"TextClipNoList", "GRVPortTextNoListClipProc", P(&TextClipNoList)},
};

}  // namespace NOXPortInterface

// Unlike the drawing procs, this one answers with the port itself, so a failure shows to the
// caller as a null handle.
H NewNOXPortProc(ExportReport* report) { return NewNOXPort(report); }
void IsPortTranslatableProc(H port, uint8_t* translatable) {
  IsPortTranslatable(port, translatable);
}

// The client looks these up by both strings, so renaming one here means changing kNewNOXPortPairs
// too; otherwise the factory's table does not load and C_NOXPort throws.
const MIVProcEntry kFactoryProcs[] = {
    {"NewNOXPort", "NewNOXPortProc", P(&NewNOXPortProc)},
    {"IsPortTranslatable", "IsPortTranslatableProc", P(&IsPortTranslatableProc)},
};

// Unregistered by the client's shut-down, also when registering stopped part way.
MIV_T_NMT::MIVFixedRegistration gFactoryRegistration(kNewNOXPortInterface, kFactoryProcs,
                                                     std::size(kFactoryProcs));
MIV_T_NMT::MIVFixedRegistration gPortRegistration(kNOXPortInterface,
                                                  NOXPortInterface::kPortProcs,
                                                  std::size(NOXPortInterface::kPortProcs));
// What a client of the port's own interface fetches its methods with.
const auto kNOXPortPairs = MIVProcNamePairsOf(NOXPortInterface::kPortProcs);
// Clients size their method arrays by the header's constant, while registration counts the rows. A
// row added without raising the constant stops the build here.
static_assert(std::size(NOXPortInterface::kPortProcs) == kNOXPortMethodCount);

void Report(const std::exception& e) noexcept { MIVReportErrorIfAny(e.what()); }

bool RegisterNewNOXPortInterface() { return gFactoryRegistration.Register() != 0; }
bool RegisterNOXPortProcs() { return gPortRegistration.Register() != 0; }

}  // namespace

MIVContainerHandle NewNOXPort(ExportReport* report) {
  MIVContainerHandle port = nullptr;
  NOXPortImpl* impl = nullptr;
  try {
    {
      // The inner block ends the local stream holder as soon as the port is made; the handle
      // declared outside it is what gets attached or released.
      MIV_T_NMT::CMIVPositionableStream stream;
      port = MIV_T_NMT::CGRVDisplayListPort::NewPort(stream.Container());
    }
    // Thrown inside the try, so that a missing port takes the same way through reporting and
    // clean-up as any later failure.
    if (port == nullptr) throw KSTException("couldn't make a display-list port");
    impl = new NOXPortImpl(report);
    AttachNOXPortImpl(port, impl);
    // If the attach throws, impl is still set and is deleted below. After a successful attach the
    // port's deleter frees it, so a pointer left here would be freed twice should a later step
    // throw.
    impl = nullptr;  // the port's from here on
    DecrementWithoutDelete(port);
    return port;
  } catch (const std::exception& e) {
    Report(e);
  } catch (...) {
    // This takes whatever is not a std::exception. NewNOXPortProc has no barrier of its own, so an
    // exception let through here would unwind into its caller.
    MIVReportErrorIfAny("unknown MIV error");
  }
  // Both catches continue here. The state is null when it was never made or when the port has
  // taken it, and deleting null does nothing.
  delete impl;
  miv_core::ContainerRelease(port);
  return nullptr;
}

void IsPortTranslatable(MIVContainerHandle port, uint8_t* translatable) {
  MIV_T_NMT::MIVReportBarrier([&] {
    if (translatable == nullptr) throw KSTException("no place for the answer");
    *translatable = 0;  // a port without state is not known to convert
    // The flag starts true, so a port that has played nothing yet also answers 1: the question
    // makes sense only after the play. On a port without state the throw leaves the 0 written
    // above, which IsTranslatable reads as no.
    if (NOXPortImpl* impl = FindNOXPortImpl(port)) *translatable = impl->translatable ? 1 : 0;
    else throw KSTException("not a checking port");
    return true;
  });
}

// The factory goes first, and when it is refused the port procs are not tried. When only the
// second step fails, the result is false although the factory is registered; shut-down removes it.
bool RegisterNOXPortInterface() { return RegisterNewNOXPortInterface() && RegisterNOXPortProcs(); }

bool LoadNOXPortInterface(MIVContainerHandle port, bool stopAtFirstMissing, MIVProcPtr* methods) {
  // The pairs come from the registered table itself, so the names asked for cannot drift from
  // those registered.
  return MIVGetMethods(kNOXPortPairs.data(), kNOXPortMethodCount, port, stopAtFirstMissing,
                       methods);
}

}  // namespace pelagon::artwork
