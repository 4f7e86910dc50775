/*
 * Gives a display-list item the SWF object that the frame pass then places. ExportItem draws the
 * whole composition for severity 2; otherwise it defines an item that has no object yet, or checks
 * an existing one against the state stored in the item. First exports and changed items both end
 * in BuildItemShape, which makes the object and sets its depth and, if wanted, its name. The mask
 * outline, fill and object stay in the item between frames, and it is this stored state that lets
 * an unchanged item keep its object.
 */
#include <cstring>

#include "plugin/artwork/drafton_artwork.h"
#include "plugin/frame_pass/frame_pass.h"
#include "plugin/guarded_call.h"
#include "plugin/effects/effect_lines.h"
#include "plugin/effects/path_text.h"
#include "plugin/export_settings.h"
#include "plugin/layer_effects.h"
#include "plugin/text/text_layers.h"
#include "plugin/outlines/mask_outlines.h"
#include "plugin/raster/placed_items.h"
#include "plugin/unsupported/unsupported_features.h"
#include "platform/tessary/mod_hv.h"
#include "swf/model/bitmap.h"
#include "swf/model/clipping_shape.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"

namespace pelagon {

namespace {

constexpr int32_t kSiteItemExport = 13;
constexpr int32_t kSiteShapeBuilding = 12;

// The item owns its fill; deleting null on the first call does nothing.
void ReplaceFill(RenderItem* item, SwfFillStyle* fill) {
  delete item->fill;
  item->fill = fill;
}

// The render of a layer's source (or, with no layer, of the whole composition) as the item's
// bitmap fill. The cache decides whether the bitmap itself is new.
QXErr RenderBitmapFill(const FramePassContext& c, QXGP_LayerH layer, RenderItem* item) {
  SwfJPEGBitmap* bitmap = nullptr;
  if (QXErr e = RenderItemToBitmap(c.suites, c.comp, layer, c.time, c.duration, c.frame, c.movie_file,
                                   c.render_cache, &bitmap))
    return e;
  // A render that succeeds without giving a bitmap is treated as a failure, and the item keeps the
  // fill it had.
  if (!bitmap) return kErrGeneric;
  bitmap->CreateTags();  // a bitmap found in the cache has its tags already; this does nothing then
  ReplaceFill(item, new SwfBitmapFill(*bitmap, 0));
  return kErrNone;
}

void NewItemShape(const FramePassContext& c, RenderItem* item) {
  item->shape = c.frame->NewShape();
  item->object = item->shape->NewObject();
  item->shape->Use();
}

QXErr ExportWholeFrame(const FramePassContext& c, RenderItem* item) {
  NewItemShape(c, item);
  QXErr e = AddCompBoundsPath(c.suites, c.comp, item->shape);
  if (!e) e = RenderBitmapFill(c, nullptr, item);
  if (!e) item->shape->SetFillStyle(*item->fill);
  // Finish is also called when the path or the render failed, whereas the fill is set only after
  // both succeeded.
  item->shape->Finish(false);
  return e;
}

EffectExportKind ItemEffectKind(const FramePassContext& c, const RenderItem& item) {
  EffectExportKind kind = kEffectNotExported;
  // A failed classification counts as an effect that is not exported, and the caller sees no
  // error.
  if (ClassifyLayerEffect(c.suites, HolderEffect(item.effect_holder), &kind)) return kEffectNotExported;
  return kind;
}

// Whether the item's content is as it was when it was last defined.
QXErr ContentUnchanged(const FramePassContext& c, RenderItem* item, bool* unchanged) {
  *unchanged = false;
  // A mask outline settles the question before the item's kind is looked at. The fresh value must
  // end up in one place on each path: it is disposed of after an error or when equal, and
  // otherwise replaces the stored one.
  if (item->mask_outline.val.mask) {
    QXGP_StreamValue fresh{};
    if (QXErr e = GetStreamValueAt(c.suites, gPluginId, item->mask_stream, QXGP_LTimeMode_CompTime, c.time, &fresh))
      return e;
    bool equal = false;
    if (QXErr e = CompareMaskShapes(item->mask_outline, fresh, &equal)) {
      c.suites->stream->DisposeStreamValue(&fresh);
      return e;
    }
    if (equal) {
      *unchanged = true;
      return c.suites->stream->DisposeStreamValue(&fresh);
    }
    QXErr e = c.suites->stream->DisposeStreamValue(&item->mask_outline);
    // From here on the item holds the new outline, so the next frame is compared with this shape
    // and not with the one before it.
    item->mask_outline = fresh;
    return e;
  }
  // The outline from all masks is not compared, so such an item is rebuilt each time it is
  // exported again.
  if (item->flags & kItemAllMasks) return kErrNone;
  // Waveform and spectrum items are drawn anew in every frame.
  if (item->effect_holder)
    return ItemEffectKind(c, *item) == kEffectPathText ? PathTextStyleUnchanged(c.suites, item, c.time, unchanged)
                                                       : kErrNone;
  if (item->kind == kItemTextCharacter)
    return GuardedHost([&] { *unchanged = TextGlyphUnchanged(c.suites, item, c.time); });
  if (item->kind == kItemArtwork) {
    bool changed = true;
    if (QXErr e = artwork::DraftonItemChanged(c.suites, *item, c.time, &changed)) return e;
    *unchanged = !changed;
    return kErrNone;
  }
  *unchanged = true;
  return kErrNone;
}

QXErr ReExportItem(const FramePassContext& c, RenderItem* item) {
  // unchanged speaks for the outline or content and keep for the fill or style; the object stays
  // only when both hold. A solid whose mask outline is the same is left alone, and when the
  // outline differs it is rebuilt with the fill it already has.
  bool unchanged = false, keep = false;
  if (QXErr e = ContentUnchanged(c, item, &unchanged)) return e;
  switch (item->kind) {
    case kItemSolid:
    case kItemGroupEnd:
      keep = true;
      break;
    case kItemTextCharacter:
      if (QXErr e = GuardedHost([&] { keep = TextCharUnchanged(c.suites, *item, c.time); })) return e;
      break;
    case kItemArtwork:
      keep = unchanged;
      if (unchanged) return kErrNone;
      if (QXErr e = artwork::ExportDraftonItem(c, item)) return e;
      break;
    default:
      if (item->effect_holder) {
        // Path text keeps its shape while its colour stays; waveform and spectrum are drawn again.
        if (ItemEffectKind(c, *item) == kEffectPathText)
          if (QXErr e = UpdatePathTextColor(c.suites, item, c.time, &keep)) return e;
        break;
      }
      // A bitmap item gets a new shape in every frame; the bitmap cache decides whether the
      // bitmap itself is new.
      if (QXErr e = RenderBitmapFill(c, static_cast<QXGP_LayerH>(item->layer), item)) return e;
      break;
  }
  if (unchanged && keep) return kErrNone;
  // This comes first because BuildItemShape puts a new object into the item, while the removal
  // concerns the old one.
  RemovePlacedItem(c.frame, item);
  return BuildItemShape(c, item);
}

QXErr FirstExportItem(const FramePassContext& c, RenderItem* item) {
  auto* layer = static_cast<QXGP_LayerH>(item->layer);
  // The outline read here is the one ContentUnchanged compares with the next time.
  if (item->mask)
    if (QXErr e = GetMaskStream(c.suites, item->mask, c.time, &item->mask_stream, &item->mask_outline)) return e;
  if (item->effect_holder) {
    if (ItemEffectKind(c, *item) == kEffectPathText)
      if (QXErr e = InitPathTextStyle(c.suites, item, c.time)) return e;
  } else {
    switch (item->kind) {
      case kItemTextCharacter:
        if (QXErr e = GuardedHost([&] { MakeTextCharFill(c.suites, item, c.time); })) return e;
        break;
      case kItemSolid: {
        const QXGP_ColorVal& colour = item->solid_color;
        ReplaceFill(item, new SwfSolidFill(static_cast<float>(colour.red), static_cast<float>(colour.green),
                                           static_cast<float>(colour.blue), static_cast<float>(colour.alpha)));
        break;
      }
      case kItemArtwork:
        if (QXErr e = artwork::ExportDraftonItem(c, item)) return e;
        break;
      // The clipping shape is defined once, here. BuildItemShape only makes an object from it, so
      // a group end must pass through this case before it can be built.
      case kItemGroupEnd: {
        SwfClippingShape* clip = c.frame->NewClippingShape();
        item->shape = clip;
        clip->Use();
        const QXErr e = AddLayerBoundsPath(c.suites, layer, clip);
        // Finish stands before the error check so that it runs either way.
        clip->Finish(false);
        if (e) return e;
        break;
      }
      default:
        if (QXErr e = RenderBitmapFill(c, layer, item)) return e;
        break;
    }
  }
  return BuildItemShape(c, item);
}

}  // namespace

QXErr GetStreamValueAt(const SuiteTable* suites, QXGP_PluginID plugin, QXGP_StreamRefH stream, int32_t time_mode,
                       const Z_Time& time, QXGP_StreamValue* value) {
  return suites->stream->GetNewStreamValue(plugin, stream, time_mode, &time, 0, value);
}

QXErr CompareMaskShapes(const QXGP_StreamValue& stored, const QXGP_StreamValue& fresh, bool* equal) {
  uint8_t same = 0;
  if (QXErr e = HV_ShapeCompare(stored.val.mask, fresh.val.mask, &same)) return e;
  *equal = same != 0;
  return kErrNone;
}

QXErr ExportItem(const FramePassContext& c, RenderItem* item) {
  QXErr result = kErrNone;
  const QXErr caught = Guarded(kSiteItemExport, c.suites, [&] {
    // Severity is tested before the object, so a rasterised frame gets a new shape even when the
    // item already has one. An item whose first drawing made no object comes to FirstExportItem
    // again in the next frame.
    if (item->severity == 2)
      result = ExportWholeFrame(c, item);
    else if (item->object)
      result = ReExportItem(c, item);
    else
      result = FirstExportItem(c, item);
  });
  // A code set inside the block takes precedence over the one Guarded returns.
  return result ? result : caught;
}

QXErr BuildItemShape(const FramePassContext& c, RenderItem* item) {
  QXErr result = kErrNone;
  auto* layer = static_cast<QXGP_LayerH>(item->layer);
  const QXErr caught = Guarded(kSiteShapeBuilding, c.suites, [&] {
    const EffectExportKind effect = item->effect_holder ? ItemEffectKind(c, *item) : kEffectNotExported;
    // Artwork that has a fill does not match here and is drawn as a filled outline in the last
    // branch. PlaceActiveItem uses the same fill test to choose its page correction, so the two
    // tests must agree.
    if (item->kind == kItemArtwork && !item->fill && item->character) {
      // The converted clip, placed as a whole.
      item->shape = nullptr;
      item->object = item->character->NewObject();
    } else if (item->kind == kItemGroupEnd) {
      // The cast relies on FirstExportItem having stored a clipping shape for this kind.
      SwfClippingObject* clip = static_cast<SwfClippingShape*>(item->shape)->NewClippingObject();
      clip->mClipDepth = static_cast<uint32_t>(item->clip_depth);
      item->object = clip;
    } else if (item->kind == kItemTextCharacter) {
      NewItemShape(c, item);
      result = GuardedHost([&] { DrawTextCharShape(c.suites, item, c.time); });
      item->shape->Finish(false);
    } else if (effect == kEffectAudioWaveform || effect == kEffectAudioSpectrum) {
      SwfMovieClip* clip = nullptr;
      result = DrawEffectLines(c.frame, c.suites, *item, c.time, &clip);
      if (!result && !clip) return;  // a frame that may not define characters: nothing to place
      if (!result) {
        item->character = clip;
        item->object = clip->NewObject();
      }
    } else if (effect == kEffectPathText) {
      // The path-text drawing chooses fill and line for the effect's style itself.
      NewItemShape(c, item);
      result = DrawPathText(c.suites, item, c.time);
      item->shape->Finish(false);
    } else {
      NewItemShape(c, item);
      // A single mask takes precedence over the all-masks flag; without either, the layer's bounds
      // are the outline.
      if (item->mask)
        result = AddMaskPath(item->mask_outline, c.suites, layer, item->mask, item->shape);
      else if (item->flags & kItemAllMasks)
        result = MasksToPath(c.suites, layer, c.time, item->shape);
      else
        result = AddLayerBoundsPath(c.suites, layer, item->shape);
      if (!result && item->fill) item->shape->SetFillStyle(*item->fill);
      item->shape->Finish(false);
    }
    // After an error the object may be null or left from an earlier definition, so its depth and
    // name are not touched.
    if (result) return;
    // The list position is the depth: item 7 stands at depth 7, and depth 0 is left to the bitmap
    // of the whole composition.
    item->object->SetDepth(static_cast<uint32_t>(item->index));
    if (gExportSettings.flags & kOptionObjectNames) {
      ItemReportName name = {};
      result = GetItemReportName(c.suites, *item, false, true, "", name, nullptr);
      if (!result) item->object->SetName(name);
    }
  });
  return result ? result : caught;
}

}  // namespace pelagon
