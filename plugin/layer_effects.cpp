/*
 * Decides whether a layer's effect can be exported and sends export records to it.
 * ClassifyLayerEffect recognises the effect by its match name and runs the handshake for that kind
 * unless its state in EffectVersions is already settled. A refusal is reported through
 * ReportRefusal and remembered, so later layers with the same effect are classified without
 * asking. CallEffectExport then reaches the effect through the item's holder.
 */
#include "plugin/layer_effects.h"

#include <cstring>

#include "plugin/localized_strings.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {
namespace {

const Z_Time kHandshakeTime{0, 100};

// The refusal message with the effect's display name; its error is the caller's to return.
QXErr ReportRefusal(const SuiteTable* suites, QXGP_EffectRefH effect) {
  QXGP_InstalledEffectKey key = nullptr;
  char name[QXGP_MAX_EFFECT_NAME_SIZE] = {};
  if (QXErr e = suites->effect->GetInstalledKeyFromLayerEffect(effect, &key)) return e;
  if (QXErr e = suites->effect->GetEffectName(key, name)) return e;
  char message[512];
  // QX_ERR_BUFFER is let through, so the message is still shown when that is the only complaint.
  if (QXErr e = Q_SubString(message, sizeof message, LStr(12), name); e && e != QX_ERR_BUFFER) return e;
  return suites->utility->ReportError(gPluginId, message);
}

// Sends the request code at byte 0 of the record and reads the effect's 16-bit answer at byte 8,
// where 1 accepts. The state is settled before the refusal is reported, so a failing report does
// not cause a second handshake.
QXErr PathTextHandshake(const SuiteTable* suites, QXGP_EffectRefH effect, int32_t* state) {
  EffectExportCommand record{};
  SetEffectField<int32_t>(record, 0, kPathTextHandshake);
  if (QXErr e = suites->effect->EffectCallGeneric(gPluginId, effect, &kHandshakeTime, &record)) return e;
  if (EffectField<int16_t>(record, 8) == 1) {
    *state = kVersionAccepted;
    return kErrNone;
  }
  *state = kVersionRefused;
  return ReportRefusal(suites, effect);
}

}  // namespace

// One set of states for the whole plug-in, handed out by reference so that the handshakes can
// update it in place.
EffectVersionStates& EffectVersions() {
  static EffectVersionStates states;
  return states;
}

QXGP_EffectRefH HolderEffect(Q_Handle holder) {
  return holder ? static_cast<EffectHolder*>(Q_HandleData(holder))->effect : nullptr;
}

// Does nothing once the state is settled. If the call or the refusal report fails, the state stays
// kVersionNotAsked and the next layer with this effect asks again.
QXErr CheckEffectVersion(const SuiteTable* suites, QXGP_EffectRefH effect, int32_t* state) {
  if (*state != kVersionNotAsked) return kErrNone;
  EffectDrawCommand record{kEffectDrawHandshake, nullptr, nullptr, 0};
  if (QXErr e = suites->effect->EffectCallGeneric(gPluginId, effect, &kHandshakeTime, &record)) return e;
  if (record.answer == 1) {
    *state = kVersionAccepted;
    return kErrNone;
  }
  if (QXErr e = ReportRefusal(suites, effect)) return e;
  *state = kVersionRefused;
  return kErrNone;
}

// The kind is set to not exported first, so errors, unknown match names and refused handshakes all
// leave that value behind.
QXErr ClassifyLayerEffect(const SuiteTable* suites, QXGP_EffectRefH effect, EffectExportKind* kind) {
  *kind = kEffectNotExported;
  QXGP_InstalledEffectKey key = nullptr;
  char match[QXGP_MAX_EFFECT_MATCH_NAME_SIZE] = {};
  if (QXErr e = suites->effect->GetInstalledKeyFromLayerEffect(effect, &key)) return e;
  if (QXErr e = suites->effect->GetEffectMatchName(key, match)) return e;
  EffectVersionStates& states = EffectVersions();
  if (Q_strcmp(match, "KRVN Path Text") == 0) {
    if (states.path_text == kVersionNotAsked)
      if (QXErr e = PathTextHandshake(suites, effect, &states.path_text)) return e;
    if (states.path_text == kVersionAccepted) *kind = kEffectPathText;
    return kErrNone;
  }
  if (Q_strcmp(match, "KRVN AudWave") == 0) {
    if (QXErr e = CheckEffectVersion(suites, effect, &states.waveform)) return e;
    if (states.waveform == kVersionAccepted) *kind = kEffectAudioWaveform;
  } else if (Q_strcmp(match, "KRVN AudSpect") == 0) {
    if (QXErr e = CheckEffectVersion(suites, effect, &states.spectrum)) return e;
    if (states.spectrum == kVersionAccepted) *kind = kEffectAudioSpectrum;
  }
  return kErrNone;
}

QXErr CallEffectExport(QXGP_PluginID plugin, QXGP_LayerH layer, int32_t time_mode, void* record, const Z_Time& time,
                       Q_Handle holder, const SuiteTable* suites) {
  // A copy, because the conversion writes its result while the caller's time is const.
  Z_Time t = time;
  if (time_mode == QXGP_LTimeMode_CompTime)
    if (QXErr e = suites->layer->ConvertCompToLayerTime(layer, &time, &t)) return e;
  return suites->effect->EffectCallGeneric(plugin, HolderEffect(holder), &t, record);
}

}  // namespace pelagon
