// The converting port's procs, its factory, the raster it draws into, and their registration.
#include <iterator>
#include <type_traits>

#include "engines/core/core_calls.h"
#include "engines/core/proc_tables.h"
#include "engines/core/registration.h"
#include "engines/grv/grv_factories.h"
#include "engines/grv/grv_clients.h"
#include "plugin/artwork/nox_translate_port.h"
#include "plugin/artwork/port_containers.h"
#include "plugin/localized_strings.h"
#include "plugin/suite_table.h"
#include "platform/broker/grv_port_procs.h"
#include "platform/tessary/mod_mid.h"

namespace pelagon::artwork {
namespace {

using H = MIVContainerHandle;

// Common entry for the three drawing procs: finds the state attached to the port and runs op on it
// inside the error barrier, whose result goes back to the engine. A port without that state runs
// nothing. Being noexcept, this ends the program if an exception gets past the barrier.
template <typename Op>
MIVErrorHandle WithState(H port, Op&& op) noexcept {
  return MIV_T_NMT::MIVErrorBarrier([&] {
    if (NOXTranslatePortImpl* impl = FindNOXTranslatePortImpl(port)) op(*impl);
  });
}

// Erases the function's type so that procs of different signatures fit one table. The caller must
// cast back to the exact type before calling.
template <typename F>
MIVProcPtr P(F f) {
  return reinterpret_cast<MIVProcPtr>(f);
}

// The procs of "NOXTranslatePortInterface", which the engine calls on a converting port in place
// of the raster port's own.
namespace NOXTranslatePortInterface {

MIVErrorHandle Fill(H p) {
  return WithState(p, [](NOXTranslatePortImpl& impl) { impl.Fill("Fill", "GRVPortFillProcV2"); });
}
// The "EOFill" selector makes Fill walk the path straight into the shape, without resolving
// overlaps.
MIVErrorHandle EOFill(H p) {
  return WithState(
      p, [](NOXTranslatePortImpl& impl) { impl.Fill("EOFill", "GRVPortEOFillProcV2"); });
}
MIVErrorHandle Stroke(H p) {
  return WithState(p, [](NOXTranslatePortImpl& impl) { impl.Stroke(); });
}

// The cast in P would accept a wrong signature silently, so the types are checked here at compile
// time.
static_assert(std::is_same_v<decltype(&Fill), GRVPortMethod> && std::is_same_v<decltype(&EOFill), GRVPortMethod> &&
              std::is_same_v<decltype(&Stroke), GRVPortMethod>);

// Even-odd fills convert too: the raster port would otherwise draw them with no shape made.
const MIVProcEntry kPortProcs[] = {
    {"Fill", "GRVPortFillProcV2", P(&Fill)},
    {"Stroke", "GRVPortStrokeProcV2", P(&Stroke)},
    {"EOFill", "GRVPortEOFillProcV2", P(&EOFill)},
};

}  // namespace NOXTranslatePortInterface

// The signature must stay in step with NewTranslateProc, the type to which the C_NOXTranslatePort
// constructor casts the loaded pointer.
H NewNOXTranslatePortProc(const SuiteTable* suites, const PX_World* world, SwfMovieClip* clip,
                          SwfShapeFactory* factory) {
  return NewNOXTranslatePort(suites, world, clip, factory);
}

// Both names must match kNewTranslatePairs, which the loader uses to find this proc.
const MIVProcEntry kFactoryProcs[] = {
    {"NewNOXTranslatePort", "NewNOXTranslatePortProc", P(&NewNOXTranslatePortProc)},
};

MIV_T_NMT::MIVFixedRegistration gFactoryRegistration(kNewNOXTranslatePortInterface,
                                                     kFactoryProcs, std::size(kFactoryProcs));
MIV_T_NMT::MIVFixedRegistration gPortRegistration(kNOXTranslatePortInterface,
                                                  NOXTranslatePortInterface::kPortProcs,
                                                  std::size(NOXTranslatePortInterface::kPortProcs));
// Derived from kPortProcs, so the loaded methods keep its order: Fill in slot 0, Stroke in 1,
// EOFill in 2.
const auto kNOXTranslatePortPairs = MIVProcNamePairsOf(NOXTranslatePortInterface::kPortProcs);
// Callers size their method arrays by the header's constant, so adding a proc means changing both.
static_assert(std::size(NOXTranslatePortInterface::kPortProcs) == kNOXTranslatePortMethodCount);

const MIVProcNamePair kNewTranslatePairs[2] = {{"NewNOXTranslatePort", "NewNOXTranslatePortProc"},
                                               {"", ""}};
// The single slot that the loader fills and the C_NOXTranslatePort constructor reads as index 0.
MIVProcPtr gNewTranslateProcs[1];
MIVProcTable gNewTranslateTable{gNewTranslateProcs, 1, 0, 0, kNewNOXTranslatePortInterface,
                                kNewTranslatePairs, &LoadNewNOXTranslatePortInterface};
using NewTranslateProc = H (*)(const SuiteTable*, const PX_World*, SwfMovieClip*,
                               SwfShapeFactory*);

bool RegisterNewNOXTranslatePortInterface() { return gFactoryRegistration.Register() != 0; }
bool RegisterNOXTranslatePortProcs() { return gPortRegistration.Register() != 0; }

// Reloaded whenever the broker's unregister counter has moved. A factory that went away is no
// table: reported as the port that could not be made.
MIVTableRef GetNewNOXTranslatePortInterface() {
  // Only CMIVError becomes null, which GetFactoryInterface turns into its own exception; other
  // exceptions pass through.
  try {
    return MIVCachedRef(gNewTranslateTable);
  } catch (const MIV_T_NMT::CMIVError&) {
    return nullptr;
  }
}

}  // namespace

QXErr SetupTranslatePortRaster(const PX_World* world, const SuiteTable* suites,
                               MIV_T_NMT::CGRVGStatePort* out) {
  GRVImageRecord record;
  record.bottom = world->height;
  record.right = world->width;
  // The record points at the host's own pixels. The address comes from the world if it has one,
  // otherwise from the host call.
  record.baseAddress = world->base_address ? world->base_address : PXp_GetPixBaseAddr(world);
  // Taken from the world and not worked out from the width, because rows may be padded: 100 pixels
  // at depth 32 need 400 bytes, but the stride can be larger.
  record.rowBytes = static_cast<uint32_t>(world->row_bytes);
  record.flags = 0x11;
  record.depth = 32;
  const MIV_T_NMT::MIVContainerBaseGeneric none;
  const MIV_T_NMT::CGRVImage image(record, none, none);
  // A failed image skips the port call, so both failures share the branch below, which leaves out
  // untouched.
  H port = image.Container() ? GRVRasterPortNewImagePort(image.Container()) : nullptr;
  if (port == nullptr) {
    ReportToUser(suites, LStr(84));
    // Told once: the exporter's own report of the failed conversion is not shown again.
    MID_SetGRVErrorWasReported(1);
    return kErrOutOfMemory;
  }
  *out = MIV_T_NMT::CGRVGStatePort(port, true);
  return kErrNone;
}

H NewNOXTranslatePort(const SuiteTable* suites, const PX_World* world, SwfMovieClip* clip,
                      SwfShapeFactory* factory) {
  NOXTranslatePortImpl* impl = nullptr;
  try {
    MIV_T_NMT::CGRVGStatePort raster;
    // Done before the state is built, because the state's constructor adds a frame to the clip; a
    // failed raster thus leaves the clip without one. The thrown code ends in the catch (...)
    // below.
    if (QXErr e = SetupTranslatePortRaster(world, suites, &raster)) throw e;
    impl = new NOXTranslatePortImpl(clip, factory);
    AttachNOXTranslatePortImpl(raster.Container(), impl);
    impl = nullptr;  // the port's from here on
    // Detach comes first so that raster's destructor does not release the port. The count is then
    // lowered without deleting, and the receiver wraps the returned handle to hold it.
    H port = raster.Detach();
    DecrementWithoutDelete(port);
    return port;
  } catch (const std::exception& e) {
    MIVReportErrorIfAny(e.what());
  } catch (...) {
    MIVReportErrorIfAny("unknown MIV error");
  }
  // Non-null only when attaching failed; after a successful attach the port's deleter owns the
  // state.
  delete impl;
  return nullptr;
}

// The second registration is not tried when the first fails.
bool RegisterNOXTranslatePortInterface() {
  return RegisterNewNOXTranslatePortInterface() && RegisterNOXTranslatePortProcs();
}

int LoadNewNOXTranslatePortInterface() {
  return MIVLoadProcTable(kNewTranslatePairs, 1, kNewNOXTranslatePortInterface,
                          gNewTranslateProcs);
}

// The array must have room for three entries, filled in the order of kPortProcs.
bool LoadNOXTranslatePortInterface(MIVContainerHandle port, bool stopAtFirstMissing,
                                   MIVProcPtr* methods) {
  return MIVGetMethods(kNOXTranslatePortPairs.data(), kNOXTranslatePortMethodCount, port,
                       stopAtFirstMissing, methods);
}

MIVTableRef C_NOXTranslatePort::GetFactoryInterface() {
  MIVTableRef table = GetNewNOXTranslatePortInterface();
  if (table == nullptr) throw KSTException("couldn't construct C_NOXTranslatePort");
  return table;
}

C_NOXTranslatePort::C_NOXTranslatePort(const SuiteTable* suites, const PX_World* world,
                                       SwfMovieClip* clip, SwfShapeFactory* factory) {
  // The table is fetched anew for each construction, so a stale proc pointer is not kept here. A
  // null port leaves the base as default-constructed, with no exception.
  H port = MIVProcAs<NewTranslateProc>(GetFactoryInterface()[0])(suites, world, clip, factory);
  if (port != nullptr)
    static_cast<MIV_T_NMT::CGRVGStatePort&>(*this) = MIV_T_NMT::CGRVGStatePort(port);
}

void C_NOXTranslatePort::Finish() const {
  // Does nothing when no state is found. The state stays attached, and its deleter later finds
  // nothing left to place.
  if (NOXTranslatePortImpl* impl = FindNOXTranslatePortImpl(Container())) impl->Finish();
}

}  // namespace pelagon::artwork
