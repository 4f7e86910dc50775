// Flattening settings: made once per flattening and tuned from the exporter's preferences.
#include "engines/core/miv_error.h"
#include "engines/grv/grv_interfaces.h"
#include "engines/grv/grv_virtual_images.h"
#include "platform/broker/grv_procs.h"

// GetInterface throws when the table is missing, so a constructed object has a usable table_ and
// the setters below index it without a test.
CGRVFlatSettings::CGRVFlatSettings(uint32_t flags, float f1, float f2, float f3, float f4,
                                   float f5)
    : table_(GetInterface()) {
  auto make = MIVProcAs<GRVFlatSettingsNewSettingsProc>(
      table_[GRVFlatSettingsInterfaceSel::NewSettings]);
  MIVContainerHandle made = nullptr;
  if (MIVErrorHandle error = make(flags, f1, f2, f3, f4, f5, &made)) ThrowMIVErrorHandle(error);
  // The holder takes its own reference and the creating one goes, so a refused AddRef leaves
  // nothing behind.
  MIV_T_NMT::TMIVContainerBase<GRVFlatSettingsTag> created(made, true);
  // The cast selects the base holder's assignment, so only the container is replaced and table_
  // keeps what the initialiser gave it.
  static_cast<MIV_T_NMT::MIVContainerBaseGeneric&>(*this) =
      MIV_T_NMT::TMIVContainerBase<GRVFlatSettingsTag>(made);
}

CGRVFlatSettings::CGRVFlatSettings(MIVContainerHandle settings)
    : MIV_T_NMT::TMIVContainerBase<GRVFlatSettingsTag>(settings, false), table_(GetInterface()) {}

void CGRVFlatSettings::SetFlattenerEventsHandler(MIV_T_NMT::GRVFlattenerEventsHandler* handler) {
  MIV_T_NMT::GRVFlatSettingsSetFlattenerEventsHandler(container_, handler);
}

void CGRVFlatSettings::SetUseComplexRegions(bool use, int32_t threshold, bool clip) {
  auto set = MIVProcAs<GRVFlatSettingsSetUseComplexRegionsProc>(
      table_[GRVFlatSettingsInterfaceSel::SetUseComplexRegions]);
  if (MIVErrorHandle error = set(container_, use ? 1 : 0, threshold, clip ? 1 : 0))
    ThrowMIVErrorHandle(error);
}

void CGRVFlatSettings::SetPlanarMapOptions(uint32_t value) {
  auto set = MIVProcAs<GRVFlatSettingsSetPlanarMapOptionsProc>(
      table_[GRVFlatSettingsInterfaceSel::SetPlanarMapOptions]);
  if (MIVErrorHandle error = set(container_, value)) ThrowMIVErrorHandle(error);
}

// Only the low 16 bits of each preference count. A threshold of 0xFFFF turns complex regions off,
// though 65535 is still passed along; 0x00010005 turns them on with threshold 5. A clip of 0 also
// skips SetPlanarMapOptions, leaving those options as they were, while a clip of 2 sends true to
// the first call and 2 to the second.
void CGRVFlatSettings::ApplyRegionPreferences(uint32_t thresholdPreference,
                                              uint32_t clipPreference) {
  const uint32_t threshold = thresholdPreference & 0xFFFFu;
  const uint32_t clip = clipPreference & 0xFFFFu;
  SetUseComplexRegions(threshold != 0xFFFFu, static_cast<int32_t>(threshold), clip != 0);
  if (clip != 0) SetPlanarMapOptions(clip);
}
