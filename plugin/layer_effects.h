// What the exporter makes of a layer's one exportable effect. The effects' own export protocol
// (path text, audio waveform and spectrum drawn as vectors) comes with the effect export; until
// then every effect classifies as not exported, so its layer is drawn plainly and the report says
// that its effects are lost.
#pragma once

#include <cstdint>

#include "plugin/suite_table.h"

namespace pelagon {

enum EffectExportKind : int32_t {
  kEffectNotExported = 0,
  kEffectPathText = 1,
  kEffectAudioWaveform = 4,
  kEffectAudioSpectrum = 5,
};

EffectExportKind ClassifyLayerEffect(const SuiteTable* suites, QXGP_EffectRefH effect);

// The item count that a path-text effect answers to the item-list command record.
int32_t PathTextItemCount(const int32_t* record);

}  // namespace pelagon
