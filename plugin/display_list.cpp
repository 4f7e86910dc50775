/*
 * Turns the layers of a composition into a flat list of render items, each with its kind and
 * depth, and releases what those items hold. NewDisplayList must come first, as it registers
 * DisposeRenderItem with the list; BuildDisplayList then adds a record for the composition and
 * walks the layers from the last index to the first. A layer that passes IsLayerExportable has its
 * effects scanned and becomes either effect items or plain and masked items. One depth counter,
 * next_depth, runs through all these calls. A mask or effect reference belongs to the function
 * that fetched it until an item takes it over, and items made from one effect share a counted
 * holder.
 */
#include "plugin/display_list.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "plugin/export_settings.h"
#include "plugin/layer_effects.h"
#include "plugin/localized_strings.h"
#include "plugin/text/text_layers.h"
#include "platform/tessary/mod_orb.h"
#include "swf/model/fill_style.h"

namespace pelagon {

namespace {

constexpr uint32_t kEffectHolderTag = 0x13A70009;

// One item of the layer at the next depth, or, for a text layer, one per character.
QXErr AddLayerItems(const SuiteTable* suites, QXGP_LayerH layer, uint16_t flags, QXGP_MaskRefH mask,
                    DisplayList list, int32_t* next_depth, int16_t* kind) {
  // Takes charge of the mask whether it succeeds or fails, so the caller must not dispose of it
  // after this call.
  RenderItem item;
  QXGP_CompH comp = nullptr;
  QXErr e = InitRenderItem(&item, *next_depth, layer, suites, flags, mask, nullptr);
  if (!e) e = suites->layer->GetLayerParentComp(layer, &comp);
  if (e) {
    if (mask) suites->layer_mask->DisposeMask(mask);
    return e;
  }
  *kind = item.kind;
  // The qualified name reaches the function outside this unnamed namespace; without it the helper
  // of the same name would be considered first.
  e = pelagon::AddLayerItems(suites, layer, comp, next_depth, &item, list);
  // A text layer's items have taken the mask, or it was given back; any other item leaves it here.
  if (e && item.kind != kItemTextCharacter && mask) suites->layer_mask->DisposeMask(mask);
  return e;
}

// An item of the text layer that carries the mask for the report only; it takes no depth.
QXErr AppendMaskReportItem(const SuiteTable* suites, QXGP_LayerH layer, uint16_t flags, QXGP_MaskRefH mask,
                           DisplayList list) {
  // Like AddLayerItems it takes charge of the mask: the item keeps it, or it is disposed of here
  // when the item cannot be made or inserted.
  RenderItem item;
  QXErr e = InitRenderItem(&item, 0, layer, suites, flags | kItemMaskReportOnly, mask, nullptr);
  if (!e) e = ARR_Insert(&item, -1, list);
  if (e) suites->layer_mask->DisposeMask(mask);
  return e;
}

// The handle is allocated cleared, so the count starts at 0 and rises as InitRenderItem gives the
// holder to items. If this fails, the effect still belongs to the caller.
QXErr NewEffectHolder(QXGP_EffectRefH effect, Q_Handle* holder) {
  if (Q_AllocateHandleClear(kEffectHolderTag, LStr(120), sizeof(EffectHolder), holder) || !*holder)
    return kErrOutOfMemory;
  static_cast<EffectHolder*>(Q_HandleData(*holder))->effect = effect;
  return kErrNone;
}

QXErr GetPathTextItems(const SuiteTable* suites, QXGP_LayerH layer, QXGP_EffectRefH effect, Q_Handle holder,
                       bool add_clipping, DisplayList list, int32_t* next_depth, bool* made) {
  *made = false;
  // The group's depth is taken before those of its items, so that it lies below them. It stays
  // used up even when no group end item follows.
  const int32_t group_depth = (*next_depth)++;
  EffectExportCommand record{};
  SetEffectField<int32_t>(record, 0, kPathTextItemList);
  const Z_Time zero{0, 100};
  // The effect itself tells how many items it has: the request goes in at offset 0 of the record
  // and the count comes back at offset 8. A negative count is treated as none.
  if (QXErr e = suites->effect->EffectCallGeneric(gPluginId, effect, &zero, &record)) return e;
  const int32_t count = std::max(EffectField<int32_t>(record, 8), 0);
  for (int32_t i = 0; i < count; ++i) {
    RenderItem item;
    // A failure here happens before the holder's count is raised, so there is nothing to give
    // back, unlike after the insert below.
    if (QXErr e = InitRenderItem(&item, *next_depth, layer, suites, 0, nullptr, holder)) return e;
    item.path_text_item = i;
    if (QXErr e = ARR_Insert(&item, -1, list)) {
      // Only the count this item took is given back: the caller frees the holder when no item
      // keeps it, so that it is freed exactly once.
      --static_cast<EffectHolder*>(Q_HandleData(holder))->ref_count;
      return e;
    }
    ++*next_depth;
  }
  if (count > 0 && add_clipping) {
    RenderItem end;
    if (QXErr e = AppendGroupEndItem(&end, group_depth, layer, *next_depth - 1, 0, list)) return e;
  }
  *made = true;
  return kErrNone;
}

// Three cases: no mask in use gives the layer once without a mask; masks that combine by
// difference give it once with all of them; otherwise it is added again for each mask that is not
// off, except that a text layer's characters are not repeated.
QXErr AddMaskedLayerItems(const SuiteTable* suites, QXGP_LayerH layer, int32_t object_type, bool has_effects,
                          bool add_clipping, DisplayList list, int32_t* next_depth) {
  const uint16_t effect_flags = has_effects ? kItemEffectsNotExported : 0;
  int32_t mask_count = 0;
  if (QXErr e = suites->layer_mask->GetLayerNumMasks(layer, &mask_count)) return e;
  bool all_none = true;
  if (QXErr e = MasksUsable(suites, layer, QXGP_MaskMode_NONE, &all_none)) return e;
  int16_t kind = 0;
  if (mask_count == 0 || all_none) {
    const int32_t group_depth = (*next_depth)++;
    if (QXErr e = AddLayerItems(suites, layer, effect_flags, nullptr, list, next_depth, &kind)) return e;
    // Artwork alone gets a group end here. For other kinds the depth reserved for the group is
    // left empty.
    if (kind == kItemArtwork && add_clipping) {
      RenderItem end;
      return AppendGroupEndItem(&end, group_depth, layer, *next_depth - 1, effect_flags, list);
    }
    return kErrNone;
  }
  bool difference = false;
  if (QXErr e = MasksUsable(suites, layer, QXGP_MaskMode_DIFFERENCE, &difference)) return e;
  const int32_t group_depth = (*next_depth)++;
  if (difference) {
    // No single mask is passed: the flag stands for all of them, and the item holds no mask
    // reference.
    if (QXErr e = AddLayerItems(suites, layer, kItemAllMasks | effect_flags, nullptr, list, next_depth, &kind))
      return e;
  } else {
    // A text layer's characters are drawn once, with its first mask; every further mask is
    // reported on an item of its own that draws nothing.
    bool characters_made = false;
    for (int32_t i = 0; i < mask_count; ++i) {
      QXGP_MaskRefH mask = nullptr;
      int32_t mode = 0;
      if (QXErr e = suites->layer_mask->GetLayerMaskByIndex(layer, i, &mask)) return e;
      if (QXErr e = suites->layer_mask->GetMaskMode(mask, &mode)) {
        suites->layer_mask->DisposeMask(mask);
        return e;
      }
      // A mask that is switched off makes no item, so its reference is given back at once.
      if (mode == QXGP_MaskMode_NONE) {
        if (QXErr e = suites->layer_mask->DisposeMask(mask)) return e;
        continue;
      }
      if (object_type == QXGP_ObjectType_TEXT && characters_made) {
        if (QXErr e = AppendMaskReportItem(suites, layer, effect_flags, mask, list)) return e;
        continue;
      }
      const int32_t before = ARR_Count(list);
      if (QXErr e = AddLayerItems(suites, layer, effect_flags, mask, list, next_depth, &kind)) return e;
      // Measured by the list's length, because a text layer may yield no characters. In that case
      // the next mask tries to make them again instead of becoming a report item.
      characters_made = ARR_Count(list) > before;
    }
  }
  if (object_type != QXGP_ObjectType_TEXT && add_clipping) {
    RenderItem end;
    return AppendGroupEndItem(&end, group_depth, layer, *next_depth - 1, effect_flags, list);
  }
  return kErrNone;
}

// Adds nothing for a layer that is skipped. Otherwise the layer's single effect, if it has one,
// decides: path text and the two audio effects become items of their own and return early, without
// the layer's masks being read; anything else goes on to AddMaskedLayerItems.
QXErr AddLayer(const SuiteTable* suites, QXGP_LayerH layer, bool add_clipping, DisplayList list, int32_t* next_depth) {
  bool skip = true;
  if (QXErr e = IsLayerExportable(suites, layer, &skip)) return e;
  if (skip) return kErrNone;
  int32_t object_type = 0;
  if (QXErr e = suites->layer->GetLayerObjectType(layer, &object_type)) return e;
  QXGP_EffectRefH effect = nullptr;
  bool has_effects = false;
  if (QXErr e = ScanLayerEffects(suites, layer, &effect, &has_effects)) return e;
  if (effect) {
    Q_Handle holder = nullptr;
    if (QXErr e = NewEffectHolder(effect, &holder)) {
      suites->effect->DisposeEffect(effect);
      return e;
    }
    // An effect the host cannot ask (its handshake call fails) is not exported: the layer is
    // drawn plainly and the report says its effects are lost; the next export asks again.
    EffectExportKind kind = kEffectNotExported;
    if (ClassifyLayerEffect(suites, effect, &kind)) kind = kEffectNotExported;
    if (kind == kEffectPathText) {
      bool made = false;
      const QXErr e = GetPathTextItems(suites, layer, effect, holder, add_clipping, list, next_depth, &made);
      // Items that took a count keep the holder and the effect (also after an error); with none,
      // both go here, once.
      if (static_cast<EffectHolder*>(Q_HandleData(holder))->ref_count == 0) {
        suites->effect->DisposeEffect(effect);
        Q_FreeHandle(holder);
      }
      return e;
    } else if (kind == kEffectAudioWaveform || kind == kEffectAudioSpectrum) {
      RenderItem item;
      QXErr e = InitRenderItem(&item, *next_depth, layer, suites, 0, nullptr, holder);
      if (!e) e = ARR_Insert(&item, -1, list);
      if (e) {
        // The item's own field tells who holds the effect. If InitRenderItem got as far as taking
        // the holder, disposing of the item brings the count back to 0 and frees both; if not,
        // both are freed by hand. Doing both would free them twice.
        if (item.effect_holder) DisposeRenderItem(const_cast<SuiteTable*>(suites), &item);
        else {
          suites->effect->DisposeEffect(effect);
          Q_FreeHandle(holder);
        }
        return e;
      }
      ++*next_depth;
      return kErrNone;
    }
    // No item took this holder, and freeing its handle does not release the effect inside, so the
    // effect is disposed of separately below.
    Q_FreeHandle(holder);
    // The scan reports a single effect through the pointer and leaves this false, so it is set
    // here to mark the layer's items as drawn without their effects.
    has_effects = true;
    if (QXErr e = suites->effect->DisposeEffect(effect)) return e;
  }
  return AddMaskedLayerItems(suites, layer, object_type, has_effects, add_clipping, list, next_depth);
}

}  // namespace

// Registering DisposeRenderItem makes the list release what its items hold. When that fails, the
// new array is disposed of and *list is null, so the caller has nothing to free.
QXErr NewDisplayList(DisplayList* list) {
  if (QXErr e = ARR_New(0, sizeof(RenderItem), 10, 1, list)) return e;
  const ARR_Funcs2 funcs = {nullptr, &DisposeRenderItem};
  if (QXErr e = ARR_SetFuncs(*list, 2, &funcs)) {
    ARR_Dispose(*list, nullptr);
    *list = nullptr;
    return e;
  }
  return kErrNone;
}

// Overwrites the fields without releasing what they refer to. An item that still holds a mask, a
// stream or a holder has to go through DisposeRenderItem first.
void ResetRenderItem(RenderItem* item, int32_t index) {
  *item = RenderItem{};
  item->index = index;
}

// After an error the list keeps the items added so far, and they are released when the caller
// disposes of it.
QXErr BuildDisplayList(const SuiteTable* suites, QXGP_CompH comp, DisplayList list) {
  int32_t layer_count = 0;
  if (QXErr e = suites->layer->GetCompNumLayers(comp, &layer_count)) return e;
  bool add_clipping = false;
  if (QXErr e = ReadAddClippingObjects(suites, &add_clipping)) return e;
  RenderItem record;
  ResetRenderItem(&record, ARR_Count(list));
  record.kind = kItemComposition;
  // This record holds a composition in the field where other items hold a layer. IsLayerActiveAt
  // and IsLayerOmitted cast that field to a layer, so the kind must be checked before they are
  // called.
  record.layer = comp;
  record.severity = 2;
  if (QXErr e = ARR_Insert(&record, -1, list)) return e;
  int32_t next_depth = record.index + 1;  // items start at depth 1, above the whole-frame bitmap
  // The last layer index gets the lowest depth and index 0 the highest, so a layer with a lower
  // index lies above the others.
  for (int32_t i = layer_count - 1; i >= 0; --i) {
    QXGP_LayerH layer = nullptr;
    if (QXErr e = suites->layer->GetCompLayerByIndex(comp, i, &layer)) return e;
    if (QXErr e = AddLayer(suites, layer, add_clipping, list, &next_depth)) return e;
  }
  return kErrNone;
}

// The kind is chosen in a fixed order: an effect holder decides first, then the type of a footage
// source, then the layer's object type. A layer without a source and one showing a nested
// composition both reach that last choice.
QXErr InitRenderItem(RenderItem* item, int32_t index, QXGP_LayerH layer, const SuiteTable* suites, uint16_t flags,
                     QXGP_MaskRefH mask, Q_Handle effect_holder) {
  ResetRenderItem(item, index);
  QXGP_ItemH source = nullptr;
  int32_t source_type = QXGP_ItemType_NONE;
  if (QXErr e = suites->layer->GetLayerSourceItem(layer, &source)) return e;
  if (source)
    if (QXErr e = suites->item->GetItemType(source, &source_type)) return e;
  if (effect_holder) {
    item->kind = kItemEffect;
    item->effect_holder = effect_holder;
    // Counts this item as a user of the holder. No later step on this path can fail, so an error
    // from this function means that the count was not raised.
    ++static_cast<EffectHolder*>(Q_HandleData(effect_holder))->ref_count;
  } else if (source_type == QXGP_ItemType_FOOTAGE) {
    QXGP_FootageH footage = nullptr;
    uint32_t file_type = 0;
    if (QXErr e = suites->footage->GetMainFootageFromItem(source, &footage)) return e;
    if (QXErr e = suites->footage->GetFootageFileType(footage, &file_type)) return e;
    // A Drafton file stays artwork only while no mask applies to it. With a single mask or the
    // all-masks flag it falls through to the rendered kind below.
    if (file_type == QXGP_FileType_DRAFTON && !mask && !(flags & kItemAllMasks)) {
      item->kind = kItemArtwork;
      item->footage = footage;
      item->layer = layer;
      item->flags = flags;
      return kErrNone;
    }
    if (file_type == QXGP_FileType_SOLID) {
      item->kind = kItemSolid;
      if (QXErr e = suites->item->GetItemSolidColor(source, &item->solid_color)) return e;
    } else {
      item->kind = kItemRendered;
    }
  } else {
    int32_t object_type = 0;
    if (QXErr e = suites->layer->GetLayerObjectType(layer, &object_type)) return e;
    item->kind = object_type == QXGP_ObjectType_TEXT ? kItemTextCharacter : kItemRendered;
  }
  // Set after the last step that can fail: when this function returns an error, the item does not
  // hold the mask and the caller still has to dispose of it.
  item->mask = mask;
  item->flags = flags;
  item->layer = layer;
  return kErrNone;
}

// The item is appended behind the group's items but carries the depth reserved before them. With
// group depth 4 and items at 5, 6 and 7, index is 4 and clip_depth is 7, the last depth the group
// covers.
QXErr AppendGroupEndItem(RenderItem* item, int32_t index, QXGP_LayerH layer, int32_t clip_depth, uint16_t flags,
                         DisplayList list) {
  ResetRenderItem(item, index);
  item->kind = kItemGroupEnd;
  item->clip_depth = clip_depth;
  item->flags = flags;
  item->layer = layer;
  return ARR_Insert(item, -1, list);
}

namespace {

// Whether a layer shows a picture of its own: its video on and of a kind that draws.
QXErr DrawsPicture(const SuiteTable* suites, QXGP_LayerH layer, bool* draws) {
  uint8_t video = 0;
  int32_t type = 0;
  *draws = false;
  if (QXErr e = suites->layer->IsVideoActive(layer, &video)) return e;
  if (QXErr e = suites->layer->GetLayerObjectType(layer, &type)) return e;
  *draws = video && (type == QXGP_ObjectType_AV || type == QXGP_ObjectType_TEXT || type == QXGP_ObjectType_SHAPE);
  return kErrNone;
}

// The composition a layer shows, or null when its source is none.
QXErr SourceComp(const SuiteTable* suites, QXGP_LayerH layer, QXGP_CompH* comp) {
  *comp = nullptr;
  QXGP_ItemH source = nullptr;
  int32_t type = QXGP_ItemType_NONE;
  if (QXErr e = suites->layer->GetLayerSourceItem(layer, &source)) return e;
  if (source)
    if (QXErr e = suites->item->GetItemType(source, &type)) return e;
  if (type != QXGP_ItemType_COMP) return kErrNone;
  return suites->comp->GetCompFromItem(source, comp);
}

// Whether a nested composition has anything to draw: a layer with a picture that is not itself
// a nested composition with nothing to draw. One that holds only sound renders fully
// transparent frames, which would cost a bitmap with an alpha plane in every frame. Walked
// without recursion, each composition once, however deep the nesting.
QXErr CompHasPicture(const SuiteTable* suites, QXGP_CompH comp, bool* has_picture) {
  *has_picture = false;
  std::vector<QXGP_CompH> pending{comp};
  // A composition is marked as seen when it is pushed, not when it is visited, so one used by
  // several layers is queued once.
  std::set<QXGP_CompH> seen{comp};
  while (!pending.empty()) {
    const QXGP_CompH next = pending.back();
    pending.pop_back();
    int32_t count = 0;
    if (QXErr e = suites->layer->GetCompNumLayers(next, &count)) return e;
    for (int32_t i = 0; i < count; ++i) {
      QXGP_LayerH layer = nullptr;
      bool draws = false;
      QXGP_CompH nested = nullptr;
      if (QXErr e = suites->layer->GetCompLayerByIndex(next, i, &layer)) return e;
      if (QXErr e = DrawsPicture(suites, layer, &draws)) return e;
      if (!draws) continue;
      if (QXErr e = SourceComp(suites, layer, &nested)) return e;
      int32_t flags = 0;
      if (QXErr e = suites->layer->GetLayerFlags(layer, &flags)) return e;
      // The first layer that shows something other than a composition, or that has active effects,
      // settles the answer. Only when the stack runs empty is the composition known to have no
      // picture.
      if (!nested || (flags & QXGP_LayerFlag_EFFECTS_ACTIVE)) {
        *has_picture = true;
        return kErrNone;
      }
      if (seen.insert(nested).second) pending.push_back(nested);
    }
  }
  return kErrNone;
}

}  // namespace

// *skip stays true until all the tests have passed, so it is also true after an error.
QXErr IsLayerExportable(const SuiteTable* suites, QXGP_LayerH layer, bool* skip) {
  *skip = true;
  bool draws = false;
  if (QXErr e = DrawsPicture(suites, layer, &draws)) return e;
  if (!draws) return kErrNone;
  // A nested composition with nothing to draw needs no item; its sound is the composition's
  // all the same. Effects of the layer itself may draw, so such a layer stays.
  QXGP_CompH nested = nullptr;
  int32_t flags = 0;
  if (QXErr e = SourceComp(suites, layer, &nested)) return e;
  if (QXErr e = suites->layer->GetLayerFlags(layer, &flags)) return e;
  if (nested && !(flags & QXGP_LayerFlag_EFFECTS_ACTIVE)) {
    // A layer whose nested composition holds nothing but a sound layer ends here with *skip still
    // true.
    bool has_picture = true;
    if (QXErr e = CompHasPicture(suites, nested, &has_picture)) return e;
    if (!has_picture) return kErrNone;
  }
  *skip = false;
  return kErrNone;
}

// The comparison is exact, including case. These effects hold values for expressions and draw
// nothing, so ScanLayerEffects does not count them.
bool IsExpressionControl(const char* match_name) {
  static const char* const kControls[] = {"KRVN Slider Control", "KRVN Angle Control", "KRVN Checkbox Control",
                                          "KRVN Color Control",  "KRVN Point Control", "KRVN Layer Control"};
  for (const char* control : kControls)
    if (std::strcmp(match_name, control) == 0) return true;
  return false;
}

// The two results together tell three cases apart: null and false for no effect that counts, the
// effect and false for exactly one, null and true for two or more. A slider control beside a blur
// therefore gives the blur. The caller owns a returned effect and has to dispose of it.
QXErr ScanLayerEffects(const SuiteTable* suites, QXGP_LayerH layer, QXGP_EffectRefH* effect, bool* has_effects) {
  *effect = nullptr;
  *has_effects = false;
  int32_t count = 0, layer_flags = 0;
  if (QXErr e = suites->effect->GetLayerNumEffects(layer, &count)) return e;
  if (QXErr e = suites->layer->GetLayerFlags(layer, &layer_flags)) return e;
  if (!(layer_flags & QXGP_LayerFlag_EFFECTS_ACTIVE)) return kErrNone;
  // Runs from the last effect to the first and stops at the second one that counts, since further
  // effects cannot change the result.
  for (int32_t i = count - 1; i >= 0 && !*has_effects; --i) {
    QXGP_EffectRefH candidate = nullptr;
    QXGP_InstalledEffectKey key = nullptr;
    char match_name[QXGP_MAX_EFFECT_MATCH_NAME_SIZE] = {};
    int32_t flags = 0;
    QXErr e = suites->effect->GetLayerEffectByIndex(gPluginId, layer, i, &candidate);
    if (!e) e = suites->effect->GetInstalledKeyFromLayerEffect(candidate, &key);
    if (!e) e = suites->effect->GetEffectMatchName(key, match_name);
    if (!e) e = suites->effect->GetEffectFlags(candidate, &flags);
    const bool counts = !e && (flags & QXGP_EffectFlag_ACTIVE) && !(flags & QXGP_EffectFlag_AUDIO_ONLY) &&
                        !IsExpressionControl(match_name);
    if (counts && !*effect) {
      *effect = candidate;
      // Skips the disposal at the end of the loop body, because the candidate has just become the
      // caller's effect.
      continue;
    }
    if (counts) {
      *has_effects = true;
      suites->effect->DisposeEffect(*effect);
      *effect = nullptr;
    }
    // Reached by effects that do not count, by the second one that does, and after an error. The
    // candidate is null when fetching it failed.
    if (candidate) suites->effect->DisposeEffect(candidate);
    if (e) {
      if (*effect) suites->effect->DisposeEffect(*effect);
      *effect = nullptr;
      return e;
    }
  }
  return kErrNone;
}

// A layer without masks gives true. The loop ends at the first mask that does not match.
QXErr MasksUsable(const SuiteTable* suites, QXGP_LayerH layer, int32_t mode, bool* all_same) {
  *all_same = true;
  int32_t count = 0;
  if (QXErr e = suites->layer_mask->GetLayerNumMasks(layer, &count)) return e;
  for (int32_t i = 0; i < count && *all_same; ++i) {
    QXGP_MaskRefH mask = nullptr;
    int32_t mask_mode = 0;
    if (QXErr e = suites->layer_mask->GetLayerMaskByIndex(layer, i, &mask)) return e;
    const QXErr e = suites->layer_mask->GetMaskMode(mask, &mask_mode);
    // Released before the error is looked at, so that both outcomes give the reference back.
    suites->layer_mask->DisposeMask(mask);
    if (e) return e;
    // When asked about difference, a first mask set to add is accepted if more masks follow. Add
    // then difference gives true; add alone, or difference then add, gives false.
    const bool first_add = mode == QXGP_MaskMode_DIFFERENCE && i == 0 && count >= 2 && mask_mode == QXGP_MaskMode_ADD;
    if (mask_mode != mode && !first_add) *all_same = false;
  }
  return kErrNone;
}

// *drawn is the opposite of what the function's name says: it is true for a 2D layer that is not a
// shape layer, a track matte user or an adjustment layer. It is not written when a host call
// fails.
QXErr IsLayerOmitted(const SuiteTable* suites, const RenderItem& item, bool* drawn) {
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  uint8_t is_2d = 1;
  int32_t type = 0, mode = 0, flags = 0;
  if (QXErr e = suites->layer->IsLayer2D(layer, &is_2d)) return e;
  if (QXErr e = suites->layer->GetLayerObjectType(layer, &type)) return e;
  if (QXErr e = suites->layer->GetLayerTransferMode(layer, &mode)) return e;
  if (QXErr e = suites->layer->GetLayerFlags(layer, &flags)) return e;
  // A range test, which holds as long as the matte modes are numbered consecutively from the first
  // constant to the last.
  const bool matte = mode >= QXGP_Xfer_ALPHA_MATTE && mode <= QXGP_Xfer_LUMA_INVERTED_MATTE;
  *drawn = is_2d && type != QXGP_ObjectType_SHAPE && !matte && !(flags & QXGP_LayerFlag_ADJUSTMENT_LAYER);
  return kErrNone;
}

// The guide-layer flag is asked of the host through the layer suite rather than read from its
// layer record.
QXErr IsLayerActiveAt(const RenderItem& item, const Z_Time& time, bool* active, const SuiteTable* suites) {
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  int32_t flags = 0;
  if (QXErr e = suites->layer->GetLayerFlags(layer, &flags)) return e;
  // A guide layer is reported as inactive at any time, without asking the host about its in and
  // out points.
  if (flags & QXGP_LayerFlag_GUIDE_LAYER) {
    *active = false;
    return kErrNone;
  }
  uint8_t on = 0;
  if (QXErr e = ORB_LayerActive(layer, &time, 0, &on, nullptr, nullptr)) return e;
  *active = on != 0;
  return kErrNone;
}

// The list's release function, also called directly for an item that never reached the list.
// refcon is the suite table; when it is null the host references are skipped, while the holder's
// count and the fill are still dealt with.
QXErr DisposeRenderItem(void* refcon, void* element) {
  const auto* suites = static_cast<const SuiteTable*>(refcon);
  auto* item = static_cast<RenderItem*>(element);
  QXErr result = kErrNone;
  // Remembers the first error and lets the remaining releases go on, so one failure does not leave
  // the others undone.
  const auto keep = [&result](QXErr e) {
    if (!result) result = e;
  };
  if (suites && suites->stream) {
    // The value is disposed of before the stream it belongs to.
    if (item->mask_outline.val.mask) keep(suites->stream->DisposeStreamValue(&item->mask_outline));
    if (item->mask_stream) keep(suites->stream->DisposeStream(item->mask_stream));
  }
  if (suites && suites->layer_mask && item->mask) keep(suites->layer_mask->DisposeMask(item->mask));
  if (item->effect_holder) {
    auto* holder = static_cast<EffectHolder*>(Q_HandleData(item->effect_holder));
    // The last item using the holder releases the effect, then the handle, in that order because
    // the effect's reference is stored inside the handle. With three path text items the count
    // goes 3, 2, 1, 0 and the release happens once.
    if (--holder->ref_count <= 0) {
      if (suites && suites->effect && holder->effect) keep(suites->effect->DisposeEffect(holder->effect));
      keep(Q_FreeHandle(item->effect_holder));
    }
  }
  delete item->fill;
  // The fields are cleared so that a second call on the same item finds nothing left to release.
  item->fill = nullptr;
  item->effect_holder = nullptr;
  item->mask_outline = {};
  item->mask_stream = nullptr;
  item->mask = nullptr;
  return result;
}

}  // namespace pelagon
