#include "engines/velin/velin_clients.h"

#include "engines/core/miv_error.h"
#include "engines/core/vtab_cache.h"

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

MIVProcPtr* CVelinSegment::LookupSegmentMethods(MIVContainerHandle container) {
  if (container == nullptr) throw KSTException("null container passed to CVelinSegment");
  MIVProcPtr* methods = gSegmentList.Lookup(container, &LoadVelinSegmentMethods);
  if (methods == nullptr) ThrowInvalidContainer();
  return methods;
}

CVelinSegment::CVelinSegment(MIVContainerHandle segment)
    : MIVContainerBaseGeneric(NonNull(segment)), segment_(LookupSegmentMethods(container_)) {}

CVelinColorConvSegment::CVelinColorConvSegment(MIVContainerHandle segment)
    : CVelinSegment(segment) {
  color_ = gColorConvList.Lookup(container_, &LoadVelinColorConvSegmentMethods);
  if (color_ == nullptr) ThrowInvalidContainer();
}

}  // namespace MIV_T_NMT
