// What the exporter makes of a layer's one exportable effect: the host's path-text, audio
// waveform and audio spectrum effects answer a private export protocol
// (platform/tessary/fx_export_protocol.h) after a one-time version handshake; every other effect
// is not exported, so its layer is drawn plainly and the report says that its effects are lost.
#pragma once

#include <cstdint>

#include "plugin/display_list.h"
#include "plugin/suite_table.h"
#include "platform/tessary/fx_export_protocol.h"

namespace pelagon {

enum EffectExportKind : int16_t {
  kEffectNotExported = 0,
  kEffectPathText = 1,
  kEffectAudioWaveform = 4,
  kEffectAudioSpectrum = 5,
};

// Handshake states, one per effect for the plug-in's life.
enum EffectVersionState : int32_t { kVersionNotAsked = 0, kVersionRefused = 1, kVersionAccepted = 2 };
struct EffectVersionStates {
  int32_t path_text = kVersionNotAsked;
  int32_t waveform = kVersionNotAsked;
  int32_t spectrum = kVersionNotAsked;
};
EffectVersionStates& EffectVersions();

// *kind is the effect's kind; an effect whose handshake was refused is not exported (the user is
// told once per plug-in life).
QXErr ClassifyLayerEffect(const SuiteTable* suites, QXGP_EffectRefH effect, EffectExportKind* kind);
// The audio effects' handshake with an EffectDrawCommand.
QXErr CheckEffectVersion(const SuiteTable* suites, QXGP_EffectRefH effect, int32_t* state);

// The effect of an item's holder.
QXGP_EffectRefH HolderEffect(Q_Handle holder);

// Sends a record to the item's effect at the composition time (time mode 1: turned into layer
// time first) or, with time mode 0, at the time as given.
QXErr CallEffectExport(QXGP_PluginID plugin, QXGP_LayerH layer, int32_t time_mode, void* record, const Z_Time& time,
                       Q_Handle holder, const SuiteTable* suites);

}  // namespace pelagon
