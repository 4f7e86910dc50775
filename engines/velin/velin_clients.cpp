/*
 * Wraps the Velin utilities table, the segment factory table and segment objects, turning a
 * missing table or a null segment into a KSTException. The segment wrappers share two file-wide
 * method lists, one for segment methods and one for colour conversion.
 */
#include "engines/velin/velin_clients.h"

#include "engines/core/miv_error.h"
#include "engines/core/vtab_cache.h"
#include "engines/linked_lazy_objects.h"

namespace MIV_T_NMT {
namespace {

MIVVTabListGeneric gSegmentList{nullptr, 0, kVelinSegmentMethodsCount};
MIVVTabListGeneric gColorConvList{nullptr, 0, kVelinColorConvSegmentMethodsCount};
MIVVTabListTerminator gSegmentTerminate(&gSegmentList);
MIVVTabListTerminator gColorConvTerminate(&gColorConvList);

MIVContainerHandle NonNull(MIVContainerHandle segment) {
  if (segment == nullptr) throw KSTException("null VelinSegment passed to CVelinSegment constructor");
  return segment;
}

}  // namespace

CVelinUtils::CVelinUtils() : table_(GetVelinUtilsInterface()) {
  if (table_ == nullptr) throw KSTException("Couldn't initialize CVelinUtils interface");
}

MIVTableRef RequireNewVelinSegmentInterface() {
  MIVTableRef table = GetNewVelinSegmentInterface();
  if (table == nullptr) throw KSTException("couldn't construct NewVelinSegment");
  return table;
}

MIVVTabRef CVelinSegment::LookupSegmentMethods(MIVContainerHandle container) {
  if (container == nullptr) throw KSTException("null container passed to CVelinSegment");
  return MIVRequireMethods(gSegmentList, container, &LoadVelinSegmentMethods);
}

// NonNull runs before the base takes the handle, so null gets its own message; the lookup reads
// container_, which the base has set by then.
CVelinSegment::CVelinSegment(MIVContainerHandle segment)
    : MIVContainerBaseGeneric(NonNull(segment)), segment_(LookupSegmentMethods(container_)) {}

CVelinColorConvSegment::CVelinColorConvSegment(MIVContainerHandle segment)
    : CVelinSegment(segment) {
  color_ = MIVRequireMethods(gColorConvList, container_, &LoadVelinColorConvSegmentMethods);
}

}  // namespace MIV_T_NMT

// Empty on purpose: a reference to it makes a static link take in this object with its lists and
// terminators.
void MIVLinkVelinMethodCaches() {}
