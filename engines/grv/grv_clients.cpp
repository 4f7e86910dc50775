/*
 * Builds the client holders for graphics engine objects and pairs each container with what drives
 * it. Ports look their methods up through the per-class lists kept here, which all ports share;
 * the other holders store an interface table, and that pointer may be null when the engine lacks
 * the interface. A constructor that calls a factory adopts the reference the factory made, while
 * one given a bare handle takes a reference of its own.
 */
#include "engines/grv/grv_clients.h"

#include "engines/core/vtab_cache.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_factories.h"
#include "engines/linked_lazy_objects.h"

namespace MIV_T_NMT {
namespace {

// Per-class method caches of ports, with their terminators in the lazy list.
MIVVTabListGeneric gPortList{nullptr, 0, kGRVPortMethodsCount};
MIVVTabListGeneric gGStatePortList{nullptr, 0, kGRVGStatePortMethodsCount};
MIVVTabListTerminator CGRVPortTerminate(&gPortList);
MIVVTabListTerminator CGRVGStatePortTerminate(&gGStatePortList);
// Dictionaries' methods come per object in two tables: the reading ones (Clone, CopyEntries,
// Get) and Set.
struct const_OVBDictionaryTraits {
  static constexpr int32_t kMethodCount = kOVBDictionaryMethodsCount;
  static constexpr MIVMethodFetch kFetch = &LoadOVBDictionaryMethods;
};
struct OVBDictionaryTraits {
  static constexpr int32_t kMethodCount = kOVBDictionarySetMethodsCount;
  static constexpr MIVMethodFetch kFetch = &LoadOVBDictionarySetMethods;
};
TDelVTabList gDictionaryMethods{const_OVBDictionaryTraits{}};
TDelVTabList gDictionarySetMethods{OVBDictionaryTraits{}};

}  // namespace

// Hands out the one file-local list, so code in other files shares the same cached dictionary
// methods.
TDelVTabList& OVBDictionaryMethodList() { return gDictionaryMethods; }
TDelVTabList& OVBDictionarySetMethodList() { return gDictionarySetMethods; }

// The base holder is built first, so container_ is already set when the lookup reads it. If the
// lookup throws, the finished base is destroyed and the holder's reference goes with it.
CGRVPort::CGRVPort(MIVContainerHandle port) : TMIVContainerBase<GRVPortTag>(port) {
  port_ = MIVRequireMethods(gPortList, container_, &LoadGRVPortMethods);
}

// With adopt true the caller's reference becomes the holder's; with false the holder takes another
// and the caller keeps its own.
CGRVPort::CGRVPort(MIVContainerHandle port, bool adopt)
    : TMIVContainerBase<GRVPortTag>(port, adopt) {
  port_ = MIVRequireMethods(gPortList, container_, &LoadGRVPortMethods);
}

// The proc's answer is the error itself, not a sign that the call failed, so it is wrapped and
// returned rather than thrown.
CMIVError CGRVPort::GetMIVError() const {
  auto get = MIVProcAs<GRVPortGetMIVErrorMethod>(Method(GRVPortMethodsSel::GetMIVError));
  return CMIVError(get(container_));
}

// The fetched error lives only in a temporary that ends with this expression; a caller who wants
// the error itself calls GetMIVError.
bool CGRVPort::HasMIVError() const { return GetMIVError().Handle() != nullptr; }

// Two lookups run on the same container: CGRVPort has filled port_ by now, and gstate_ comes from
// a separate list with its own method count.
CGRVGStatePort::CGRVGStatePort(MIVContainerHandle port) : CGRVPort(port) {
  gstate_ = MIVRequireMethods(gGStatePortList, container_, &LoadGRVGStatePortMethods);
}

CGRVGStatePort::CGRVGStatePort(MIVContainerHandle port, bool adopt) : CGRVPort(port, adopt) {
  gstate_ = MIVRequireMethods(gGStatePortList, container_, &LoadGRVGStatePortMethods);
}

// A null table does not fail construction; it is reported when PlayDisplayList or GetDisplayList
// is called.
CGRVDisplayListPort::CGRVDisplayListPort(MIVContainerHandle port)
    : CGRVPort(port), table_(GetGRVDisplayListPortInterface()) {}

CGRVDisplayListPort::CGRVDisplayListPort(MIVContainerHandle port, bool adopt)
    : CGRVPort(port, adopt), table_(GetGRVDisplayListPortInterface()) {}

void CGRVDisplayListPort::PlayDisplayList(const CGRVPort& target, MIVProcPtr callback) const {
  if (table_ == nullptr) ThrowMissingInterface();
  auto play = MIVProcAs<GRVDisplayListPortPlayProc>(
      table_[GRVDisplayListPortInterfaceSel::PlayDisplayList]);
  if (MIVErrorHandle error = play(container_, target.Container(), 0, callback))
    ThrowMIVErrorHandle(error);
}

CGRVDisplayList::CGRVDisplayList(MIVContainerHandle list)
    : TMIVContainerBase<GRVDisplayListTag>(list), table_(GetGRVDisplayListInterface()) {}

// When the factory answers null because its interface is missing, the holder is simply empty, so
// callers test Container() as well as catching errors.
CGRVColorSpace::CGRVColorSpace(int32_t kind, bool b1, bool b2, bool b3, bool b4, bool b5)
    : TMIVContainerBase<GRVColorSpaceTag>(GRVNewColorSpaceBase(kind, b1, b2, b3, b4, b5), true),
      table_(GetGRVColorSpaceInterface()) {}

CGRVColorSpace::CGRVColorSpace(const MIVContainerBaseGeneric& profile, bool b1, bool b2, bool b3,
                               bool b4, bool b5)
    : TMIVContainerBase<GRVColorSpaceTag>(
          GRVNewColorSpaceCal(profile.Container(), b1, b2, b3, b4, b5), true),
      table_(GetGRVColorSpaceInterface()) {}

// The palette words go in the order B, then A, as the factory and its proc expect them; both are
// plain integers, so a swap would still compile.
CGRVColorSpace::CGRVColorSpace(const CGRVColorSpace& base, uint32_t paletteB, uint32_t paletteA,
                               int32_t entryKind, uint32_t high)
    : TMIVContainerBase<GRVColorSpaceTag>(
          GRVNewColorSpaceIndexed(base.Container(), paletteB, paletteA, entryKind, high), true),
      table_(GetGRVColorSpaceInterface()) {}

CGRVColorSpace::CGRVColorSpace(MIVContainerHandle colorSpace)
    : TMIVContainerBase<GRVColorSpaceTag>(colorSpace), table_(GetGRVColorSpaceInterface()) {}

CGRVColorSpace::CGRVColorSpace(MIVContainerHandle colorSpace, bool adopt)
    : TMIVContainerBase<GRVColorSpaceTag>(colorSpace, adopt),
      table_(GetGRVColorSpaceInterface()) {}

CGRVPaint::CGRVPaint(MIVContainerHandle paint)
    : TMIVContainerBase<GRVPaintTag>(paint), table_(GetGRVPaintInterface()) {}

CGRVPaint::CGRVPaint(MIVContainerHandle paint, bool adopt)
    : TMIVContainerBase<GRVPaintTag>(paint, adopt), table_(GetGRVPaintInterface()) {}

CGRVImage::CGRVImage(MIVContainerHandle image)
    : TMIVContainerBase<GRVImageTag>(image), table_(GetGRVImageInterface()) {}

CGRVImage::CGRVImage(const GRVImageRecord& record, const MIVContainerBaseGeneric& profile,
                     const MIVContainerBaseGeneric& extra)
    : TMIVContainerBase<GRVImageTag>(GRVNewImageFromRecord(record, profile, extra), true),
      table_(GetGRVImageInterface()) {}

}  // namespace MIV_T_NMT

// Does nothing when run. A reference to it makes the linker take this object file out of a static
// library, and with it the lists and terminators defined above.
void MIVLinkPortMethodCaches() {}
