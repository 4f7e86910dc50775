// What the exporter asks of colour spaces and paint servers: family and component counts,
// one-colour conversion, and a paint's type, colour space and constant components.
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"

namespace MIV_T_NMT {
namespace {

// Shared first step of the getters below: it turns a null table into an exception before the slot
// is read, so a holder whose interface did not load throws instead of indexing null.
template <typename Proc>
Proc From(MIVTableRef table, int32_t selector) {
  if (table == nullptr) ThrowMissingInterface();
  return MIVProcAs<Proc>(table[selector]);
}

}  // namespace

int32_t CGRVColorSpace::GetFamily() const {
  return From<GRVColorSpaceGetFamilyProc>(table_, GRVColorSpaceInterfaceSel::GetFamily)(
      container_);
}

int32_t CGRVColorSpace::NumComponents() const {
  return From<GRVColorSpaceNumComponentsProc>(table_, GRVColorSpaceInterfaceSel::NumComponents)(
      container_);
}

int32_t CGRVColorSpace::NumColorComponents() const {
  return From<GRVColorSpaceNumComponentsProc>(table_,
                                              GRVColorSpaceInterfaceSel::NumColorComponents)(
      container_);
}

// This object is the source space and its table supplies the proc; destination only lends its
// container. The three trailing arguments are fixed at 0.
void CGRVColorSpace::ConvertOneColor(const CGRVColorSpace& destination, const float* in,
                                     float* out, MIVContainerHandle options) const {
  auto convert = From<GRVColorSpaceConvertOneColorProc>(
      table_, GRVColorSpaceInterfaceSel::ConvertOneColor);
  if (MIVErrorHandle error =
          convert(container_, destination.Container(), in, out, options, 0, 0, 0))
    ThrowMIVErrorHandle(error);
}

int32_t CGRVPaint::GetType() const {
  return From<GRVPaintGetTypeProc>(table_, GRVPaintInterfaceSel::GetType)(container_);
}

// The returned handle is treated as borrowed: the one-argument constructor adds a reference for
// the result, and nothing here releases the engine's.
CGRVColorSpace CGRVPaint::GetColorSpace() const {
  MIVContainerHandle cs =
      From<GRVPaintGetColorSpaceProc>(table_, GRVPaintInterfaceSel::GetColorSpace)(container_);
  return CGRVColorSpace(cs);
}

// Passes the engine's pointer on without copying the values, so the caller tests it for null
// before reading and does not free it.
const float* CGRVPaint::GetConstantValues() const {
  return From<GRVPaintGetConstantValuesProc>(table_, GRVPaintInterfaceSel::GetConstantValues)(
      container_);
}

}  // namespace MIV_T_NMT
