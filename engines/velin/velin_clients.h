// Client side of the graphics pipeline Velin: the utilities table and wrappers of pipeline
// segments. Nothing of the export uses the pipeline; the binding keeps the engine client whole.
#pragma once

#include "engines/core/container.h"
#include "engines/core/vtab_cache.h"
#include "engines/generated/velin_tables.h"

namespace MIV_T_NMT {

class CVelinUtils {
 public:
  // KSTException "Couldn't initialize CVelinUtils interface" without the utilities table.
  CVelinUtils();
  MIVTableRef Table() const noexcept { return table_; }

 private:
  MIVTableRef table_;
};

// The segment factory table; KSTException "couldn't construct NewVelinSegment" without it.
MIVTableRef RequireNewVelinSegmentInterface();

class CVelinSegment : public MIVContainerBaseGeneric {
 public:
  // Takes a reference to segment and looks its segment methods up. KSTException "null
  // VelinSegment passed to CVelinSegment constructor" for segment 0.
  explicit CVelinSegment(MIVContainerHandle segment);
  MIVProcPtr SegmentMethod(int32_t index) const { return segment_.Method(container_, index); }

 protected:
  // "null container passed to CVelinSegment" when there is no container to look up.
  static MIVVTabRef LookupSegmentMethods(MIVContainerHandle container);

 private:
  MIVVTabRef segment_;
};

class CVelinColorConvSegment : public CVelinSegment {
 public:
  explicit CVelinColorConvSegment(MIVContainerHandle segment);
  MIVProcPtr ColorMethod(int32_t index) const { return color_.Method(container_, index); }

 private:
  MIVVTabRef color_;
};

}  // namespace MIV_T_NMT
