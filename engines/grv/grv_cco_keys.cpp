/*
 * Turns a fixed table of key texts into broker strings at start-up and drops them at shut-down,
 * through one shared instance in the lazy-object list.
 */
#include "engines/grv/grv_cco_keys.h"

#include "engines/linked_lazy_objects.h"

namespace MIV_T_NMT {

// The position is the index for Key: 0 is the gray profile, 17 the ink list. Keep kCount equal to
// the number of texts, as Initialize reads that many.
const char* const GRV_CCO_keys::kTexts[kCount] = {
    "GRVCCODefaultGrayProfile",
    "GRVCCODefaultLabProfile",
    "GRVCCODefaultRGBProfile",
    "GRVCCODefaultCMYKProfile",
    "GRVCCOPromoteDeviceGrayToSeparationBlack",
    "GRVCCOPromoteDeviceNUndefinedColorants",
    "GRVCCOPromoteDeviceNUndefinedProcess",
    "GRVCCOPromoteSpotOnlyToNChannel",
    "GRVCCOPromoteNoneToSynthesizedSpot",
    "GRVCCOUseNewellBlending",
    "GRVCCOProfilePolicy",
    "GRVCCODICProfilePolicy",
    "GRVCCODisableSameCsColorConv",
    "GRVCCOFastColorTransform",
    "GRVCCOOPPMixingRenderIntent",
    "GRVCCOOPPMixingBPC",
    "GRVCCOPreserveBlack",
    "GRVCCOInkList",
};

GRV_CCO_keys::~GRV_CCO_keys() { Reset(); }

bool GRV_CCO_keys::Initialize() {
  for (int32_t i = 0; i < kCount; ++i) keys_[i] = MIVString(kTexts[i]);
  return true;
}

// Assigning an empty string releases the old atom through the broker, so this must run while it is
// still there; Reset only forgets.
void GRV_CCO_keys::Terminate() {
  for (MIVString& key : keys_) key = MIVString();
}

void GRV_CCO_keys::Reset() {
  for (MIVString& key : keys_) key.Forget();
}

GRV_CCO_keys& GRVCCOKeys() {
  // Built on first use, so callers in other files do not depend on the order of static
  // initialisation.
  static GRV_CCO_keys keys;
  return keys;
}

namespace {
// Constructed at load, so the keys are in the lazy list before the broker starts.
[[maybe_unused]] GRV_CCO_keys& gLinked = GRVCCOKeys();
}  // namespace

}  // namespace MIV_T_NMT

// Does nothing when called; referring to it links this file in, and so gLinked.
void MIVLinkCCOKeys() {}
