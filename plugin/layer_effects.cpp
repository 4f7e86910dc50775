#include "plugin/layer_effects.h"

namespace pelagon {

// The effect export protocol is not part of this build: no effect is exported as vectors.
EffectExportKind ClassifyLayerEffect(const SuiteTable*, QXGP_EffectRefH) { return kEffectNotExported; }

// The count comes back in the word after the command.
int32_t PathTextItemCount(const int32_t* record) { return record[1] > 0 ? record[1] : 0; }

}  // namespace pelagon
