// The Effect suite. Effects answer their names and flags from the project; EffectCallGeneric
// reaches the effects that speak the export protocol (effects/export_effects.h).
#include "platform/tessary/effects/export_effects.h"
#include "platform/tessary/suites/references.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {
namespace {

using host::FindLayer;

// Gives plug-ins access to the effects on a project layer. A caller counts them, takes a reference
// by index, and uses it to read flags, call the effect or get its installed key; the key in turn
// gives the names. References are allocated here and held in a shared live set until they are
// disposed of, and handles that are not found there are refused.
QXErr GetLayerNumEffects(QXGP_LayerH layer, int32_t* num) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !num) return QX_ERR_PARAMETER;
  *num = static_cast<int32_t>(l->effects.size());
  return QX_ERR_NONE;
}

// Each successful call allocates a new reference, even for the same effect, and the caller must
// end each one with DisposeEffect. The reference points at the layer and at the effect inside the
// layer's list; it copies neither.
QXErr GetLayerEffectByIndex(QXGP_PluginID, QXGP_LayerH layer, int32_t index, QXGP_EffectRefH* effect) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !effect || index < 0 || static_cast<size_t>(index) >= l->effects.size()) return QX_ERR_PARAMETER;
  *effect = reinterpret_cast<QXGP_EffectRefH>(Refs().effects.Add(new EffectRef{l, &l->effects[static_cast<size_t>(index)]}));
  return QX_ERR_NONE;
}

// The key is the address of the project's effect, not of the reference, so two references to one
// effect give equal keys and disposing of a reference does not change the key. The const_cast only
// fits the pointer to the handle type.
QXErr GetInstalledKeyFromLayerEffect(QXGP_EffectRefH effect, QXGP_InstalledEffectKey* key) {
  const EffectRef* e = Refs().effects.Find(effect);
  if (!e || !key) return QX_ERR_PARAMETER;
  *key = reinterpret_cast<QXGP_InstalledEffectKey>(const_cast<model::Effect*>(e->effect));
  return QX_ERR_NONE;
}

QXErr GetEffectFlags(QXGP_EffectRefH effect, int32_t* flags) {
  const EffectRef* e = Refs().effects.Find(effect);
  if (!e || !flags) return QX_ERR_PARAMETER;
  *flags = e->effect->flags;
  return QX_ERR_NONE;
}

// A zero time scale is refused here, before the time reaches the effect.
QXErr EffectCallGeneric(QXGP_PluginID, QXGP_EffectRefH effect, const Z_Time* time, void* record) {
  const EffectRef* e = Refs().effects.Find(effect);
  if (!e || !time || !record || time->scale == 0) return QX_ERR_PARAMETER;
  return effects::CallEffect(*e->layer, *e->effect, *time, record);
}

QXErr DisposeEffect(QXGP_EffectRefH effect) {
  EffectRef* e = Refs().effects.Find(effect);
  if (!e) return QX_ERR_PARAMETER;
  // Taken out of the live set before deletion, so using the handle again does not find it there.
  Refs().effects.Remove(e);
  delete e;
  return QX_ERR_NONE;
}

// Takes an installed key, not an effect reference. The buffer must hold the full size in the
// signature, because that size is passed to the copy.
QXErr GetEffectName(QXGP_InstalledEffectKey key, char name[QXGP_MAX_EFFECT_NAME_SIZE]) {
  const model::Effect* e = host::S().effect_keys.Find(key);
  if (!e || !name) return QX_ERR_PARAMETER;
  host::CopyName(e->name, name, QXGP_MAX_EFFECT_NAME_SIZE);
  return QX_ERR_NONE;
}

QXErr GetEffectMatchName(QXGP_InstalledEffectKey key, char name[QXGP_MAX_EFFECT_MATCH_NAME_SIZE]) {
  const model::Effect* e = host::S().effect_keys.Find(key);
  if (!e || !name) return QX_ERR_PARAMETER;
  host::CopyName(e->match_name, name, QXGP_MAX_EFFECT_MATCH_NAME_SIZE);
  return QX_ERR_NONE;
}

}  // namespace

const QXGP_EffectSuite1* EffectSuite() {
  static const QXGP_EffectSuite1 suite = [] {
    auto s = FilledWithUnsupported<QXGP_EffectSuite1>();
    s.GetLayerNumEffects = &GetLayerNumEffects;
    s.GetLayerEffectByIndex = &GetLayerEffectByIndex;
    s.GetInstalledKeyFromLayerEffect = &GetInstalledKeyFromLayerEffect;
    s.GetEffectFlags = &GetEffectFlags;
    s.EffectCallGeneric = &EffectCallGeneric;
    s.DisposeEffect = &DisposeEffect;
    s.GetEffectName = &GetEffectName;
    s.GetEffectMatchName = &GetEffectMatchName;
    return s;
  }();
  return &suite;
}

}  // namespace tessary::suites
