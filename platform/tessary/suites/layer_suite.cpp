// The Layer suite, answered from the open project.
#include <cstring>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_g.h"
#include "platform/tessary/suites/layer_transform.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {
namespace {

using host::FindComp;
using host::FindLayer;

// Answers questions about compositions and their layers from the open project. Each call turns the
// handle into a model object, returns a parameter error if that fails or a required output is
// null, and otherwise copies one property out. The transform call goes further: it converts
// composition time to layer time, evaluates the animated properties there and builds a matrix from
// them. Nothing here changes the project.
QXErr GetCompNumLayers(QXGP_CompH comp, int32_t* num) {
  const model::Composition* c = FindComp(comp);
  if (!c || !num) return QX_ERR_PARAMETER;
  *num = static_cast<int32_t>(c->layers.size());
  return QX_ERR_NONE;
}

QXErr GetCompLayerByIndex(QXGP_CompH comp, int32_t index, QXGP_LayerH* layer) {
  const model::Composition* c = FindComp(comp);
  // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
  if (!c || !layer || index < 0 || static_cast<size_t>(index) >= c->layers.size()) return QX_ERR_PARAMETER;
  *layer = host::LayerHandle(c->layers[static_cast<size_t>(index)].get());
  return QX_ERR_NONE;
}

QXErr GetLayerIndex(QXGP_LayerH layer, int32_t* index) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !index) return QX_ERR_PARAMETER;
  // A layer does not carry its index, so it is found by comparing addresses in the parent's list.
  // The result is the same zero-based index that GetCompLayerByIndex takes.
  for (size_t i = 0; i < l->parent->layers.size(); ++i)
    if (l->parent->layers[i].get() == l) *index = static_cast<int32_t>(i);
  return QX_ERR_NONE;
}

QXErr GetLayerSourceItem(QXGP_LayerH layer, QXGP_ItemH* source) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !source) return QX_ERR_PARAMETER;
  *source = host::ItemHandle(l->source);
  return QX_ERR_NONE;
}

QXErr GetLayerParentComp(QXGP_LayerH layer, QXGP_CompH* comp) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !comp) return QX_ERR_PARAMETER;
  *comp = host::CompHandle(l->parent);
  return QX_ERR_NONE;
}

// Either buffer may be null when the caller wants just the other name; a buffer that is given must
// hold QXGP_MAX_LAYER_NAME_SIZE characters.
QXErr GetLayerName(QXGP_LayerH layer, char name[QXGP_MAX_LAYER_NAME_SIZE], char source_name[QXGP_MAX_LAYER_NAME_SIZE]) {
  const model::Layer* l = FindLayer(layer);
  if (!l) return QX_ERR_PARAMETER;
  if (name) host::CopyName(l->name, name, QXGP_MAX_LAYER_NAME_SIZE);
  // Without a source item the name comes from the text at time 0, so text that changes over time
  // still gives one fixed name.
  if (source_name) {
    // A text layer is named by its text, as the host's timeline shows it.
    const std::string src = l->source ? l->source->name : l->text.At(Z_Time{0, 1}).text;
    host::CopyName(src, source_name, QXGP_MAX_LAYER_NAME_SIZE);
  }
  return QX_ERR_NONE;
}

QXErr GetLayerQuality(QXGP_LayerH layer, int32_t* quality) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !quality) return QX_ERR_PARAMETER;
  *quality = l->quality;
  return QX_ERR_NONE;
}

QXErr GetLayerFlags(QXGP_LayerH layer, int32_t* flags) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !flags) return QX_ERR_PARAMETER;
  // Built up in a local and stored once at the end. A layer with video, audio and no effects gets
  // the first two bits, even if its effects switch is on.
  int32_t f = 0;
  if (host::VideoActive(*l)) f |= QXGP_LayerFlag_VIDEO_ACTIVE;
  if (l->audio) f |= QXGP_LayerFlag_AUDIO_ACTIVE;
  // The switch alone is not enough: a layer with an empty effect list does not report active
  // effects.
  if (l->effects_active && !l->effects.empty()) f |= QXGP_LayerFlag_EFFECTS_ACTIVE;
  if (l->motion_blur) f |= QXGP_LayerFlag_MOTION_BLUR;
  if (l->adjustment) f |= QXGP_LayerFlag_ADJUSTMENT_LAYER;
  if (l->three_d) f |= QXGP_LayerFlag_LAYER_IS_3D;
  if (l->guide) f |= QXGP_LayerFlag_GUIDE_LAYER;
  *flags = f;
  return QX_ERR_NONE;
}

// Uses the same test as the video bit in GetLayerFlags, so the two answers agree.
QXErr IsVideoActive(QXGP_LayerH layer, uint8_t* active) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !active) return QX_ERR_PARAMETER;
  *active = host::VideoActive(*l) ? 1 : 0;
  return QX_ERR_NONE;
}

QXErr GetLayerTransferMode(QXGP_LayerH layer, int32_t* mode) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !mode) return QX_ERR_PARAMETER;
  *mode = l->transfer_mode;
  return QX_ERR_NONE;
}

QXErr GetLayerObjectType(QXGP_LayerH layer, int32_t* type) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !type) return QX_ERR_PARAMETER;
  *type = l->object_type;
  return QX_ERR_NONE;
}

// The reverse of the 3D bit in GetLayerFlags, drawn from the same field.
QXErr IsLayer2D(QXGP_LayerH layer, uint8_t* is_2d) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !is_2d) return QX_ERR_PARAMETER;
  *is_2d = l->three_d ? 0 : 1;
  return QX_ERR_NONE;
}

QXErr HasTrackMatte(QXGP_LayerH layer, uint8_t* has) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !has) return QX_ERR_PARAMETER;
  *has = l->track_matte ? 1 : 0;
  return QX_ERR_NONE;
}

// A failure of the conversion is passed to the caller as it is.
QXErr ConvertCompToLayerTime(QXGP_LayerH layer, const Z_Time* comp_time, Z_Time* layer_time) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !comp_time || !layer_time) return QX_ERR_PARAMETER;
  return host::CompToLayerTime(*l, *comp_time, layer_time);
}

QXErr GetLayerToWorldXform(QXGP_LayerH layer, const Z_Time* comp_time, QXGP_Matrix4* xform) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !comp_time || !xform) return QX_ERR_PARAMETER;
  Z_Time t;
  // The layer's properties are animated in layer time, so composition time must be converted
  // first. If that fails, the error is returned and the output matrix stays untouched.
  if (QXErr err = host::CompToLayerTime(*l, *comp_time, &t)) return err;
  *xform = LayerToWorld(*l, t);
  return QX_ERR_NONE;
}

}  // namespace

// The order of the steps matters: the anchor moves to the origin, so scale and rotation turn about
// it, and the position comes last. With anchor (50, 50), scale 50, no rotation and position (200,
// 100), the point (70, 50) goes to (20, 0), then (10, 0), then (210, 100). Just this layer's own
// properties enter.
QXGP_Matrix4 LayerToWorld(const model::Layer& layer, const Z_Time& layer_time) {
  const model::Vec2 anchor = layer.anchor.At(layer_time);
  const model::Vec2 position = layer.position.At(layer_time);
  const model::Vec2 scale = layer.scale.At(layer_time);
  G_Matrix4 m;
  G_IdentityMatrix4(&m);
  G_TranslateMatrix4(-anchor[0], -anchor[1], 0, &m);
  // Scale is stored in percent, so 50 becomes a factor of 0.5; depth keeps its size.
  G_ScaleMatrix4(scale[0] / 100.0, scale[1] / 100.0, 1.0, &m);
  G_RotateZMatrix4(layer.rotation.At(layer_time), &m);
  G_TranslateMatrix4(position[0], position[1], 0, &m);
  QXGP_Matrix4 out;
  // The two matrix types are distinct but share a layout here, so the bytes are copied across. The
  // assert stops the build if their sizes ever differ.
  static_assert(sizeof out == sizeof m);
  std::memcpy(&out, &m, sizeof out);
  return out;
}

const QXGP_LayerSuite5* LayerSuite() {
  // Built once, on first use, and kept for the life of the program, so the returned pointer stays
  // valid. Operations not assigned below keep the unsupported filler.
  static const QXGP_LayerSuite5 suite = [] {
    auto s = FilledWithUnsupported<QXGP_LayerSuite5>();
    s.GetCompNumLayers = &GetCompNumLayers;
    s.GetCompLayerByIndex = &GetCompLayerByIndex;
    s.GetLayerIndex = &GetLayerIndex;
    s.GetLayerSourceItem = &GetLayerSourceItem;
    s.GetLayerParentComp = &GetLayerParentComp;
    s.GetLayerName = &GetLayerName;
    s.GetLayerQuality = &GetLayerQuality;
    s.GetLayerFlags = &GetLayerFlags;
    s.IsVideoActive = &IsVideoActive;
    s.GetLayerTransferMode = &GetLayerTransferMode;
    s.GetLayerObjectType = &GetLayerObjectType;
    s.IsLayer2D = &IsLayer2D;
    s.HasTrackMatte = &HasTrackMatte;
    s.ConvertCompToLayerTime = &ConvertCompToLayerTime;
    s.GetLayerToWorldXform = &GetLayerToWorldXform;
    return s;
  }();
  return &suite;
}

}  // namespace tessary::suites
