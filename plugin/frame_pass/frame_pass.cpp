/*
 * Writes one frame of the display list in two passes. The first rates the active items after item
 * 0 and ORs the ratings together; the result decides whether the whole composition goes out as one
 * bitmap through item 0 or the other items go out one by one. Items keep their object, placed
 * flag, last matrix and last opacity between calls, so an item for which all of these stay the
 * same adds nothing to the frame. Item 0 must exist and stand for the composition, and the rating
 * must come first because ExportItem reads the severity.
 */
#include "plugin/frame_pass/frame_pass.h"

#include <cstring>

#include "plugin/artwork/drafton_artwork.h"
#include "plugin/effects/path_text.h"
#include "plugin/export_report.h"
#include "plugin/guarded_call.h"
#include "plugin/layer_effects.h"
#include "plugin/text/text_grids.h"
#include "plugin/text/text_layers.h"
#include "plugin/export_settings.h"
#include "plugin/localized_strings.h"
#include "plugin/raster/placed_items.h"
#include "plugin/unsupported/unsupported_features.h"
#include "platform/tessary/mod_g.h"
#include "swf/model/frame.h"
#include "swf/model/object.h"

namespace pelagon {

namespace {

RenderItem* ItemAt(DisplayList list, int32_t index) { return static_cast<RenderItem*>(ARR_Get(list, index)); }

// The OR of the active items' severities; each item keeps its own for the frame.
QXErr SeverityPass(const FramePassContext& c, DisplayList list, int32_t* total) {
  *total = 0;
  uint32_t reported = 0;
  const RenderItem* previous = nullptr;
  // Item 0 is left out, so its severity is not set here. Items that are not active never become
  // previous, so the layer comparison is between neighbouring active items.
  for (int32_t i = ARR_Count(list) - 1; i > 0; --i) {
    RenderItem* item = ItemAt(list, i);
    bool active = false;
    if (QXErr e = IsLayerActiveAt(*item, c.time, &active, c.suites)) return e;
    if (!active) continue;
    // The reported bits carry over between items of one layer and start from zero at the next
    // layer.
    if (previous && previous->layer != item->layer) reported = 0;
    int32_t severity = 0;
    if (QXErr e = CheckUnsupportedFeatures(c.time, c.report, c.suites, *item,
                                           previous ? previous->effect_holder : nullptr, &reported, &severity))
      return e;
    item->severity = severity;
    *total |= severity;
    previous = item;
  }
  return kErrNone;
}

QXErr RasteriseFrame(const FramePassContext& c, DisplayList list) {
  for (int32_t i = 1; i < ARR_Count(list); ++i) RemovePlacedItem(c.frame, ItemAt(list, i));
  RenderItem* whole = ItemAt(list, 0);
  // Depth 0 is taken off only when a bitmap stands there, so it is never removed twice.
  RemovePlacedItem(c.frame, whole);
  // The old bitmap has to be off the frame by now, because the export gives the item a new object
  // in place of the one on display.
  if (QXErr e = ExportItem(c, whole)) return e;
  c.frame->PlaceObject(whole->object);
  whole->placed = 1;
  return kErrNone;
}

QXErr ItemOpacity(const FramePassContext& c, const RenderItem& item, float* opacity) {
  QXGP_StreamRefH stream = nullptr;
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  if (QXErr e = c.suites->stream->GetNewLayerStream(gPluginId, layer, QXGP_LayerStream_OPACITY, &stream)) return e;
  QXGP_StreamValue value{};
  QXErr e = GetStreamValueAt(c.suites, gPluginId, stream, QXGP_LTimeMode_CompTime, c.time, &value);
  if (!e) {
    *opacity *= static_cast<float>(value.val.one_d / 100.0);
    e = c.suites->stream->DisposeStreamValue(&value);
  }
  // The stream is given back even when reading its value failed, and the earlier error is the one
  // returned.
  const QXErr disposed = c.suites->stream->DisposeStream(stream);
  if (!e) e = disposed;
  if (!e && item.mask) {
    float mask_opacity = 100;
    e = GetMaskOpacity(c.suites, item.mask, c.time, &mask_opacity);
    // The factors multiply into what the caller passed in: 1.0 with a layer at 80 percent and a
    // mask at 50 percent gives 0.4.
    if (!e) *opacity *= mask_opacity / 100.0f;
  }
  return e;
}

QXErr PlaceActiveItem(const FramePassContext& c, RenderItem* item) {
  if (QXErr e = ExportItem(c, item)) return e;
  if (!item->object) return kErrNone;  // an effect drawing that could make no clip
  QXGP_Matrix4 host_matrix{};
  if (QXErr e = c.suites->layer->GetLayerToWorldXform(static_cast<QXGP_LayerH>(item->layer), &c.time, &host_matrix))
    return e;
  G_Matrix4 matrix{}, last{};
  std::memcpy(matrix.mat, host_matrix.mat, sizeof matrix.mat);
  std::memcpy(last.mat, item->last_matrix.mat, sizeof last.mat);
  // Path-text items and text characters place themselves within the layer; converted artwork is
  // drawn in the engine's page units and turned upright into the layer's pixels.
  float opacity = 1.0f;
  if (item->effect_holder) {
    EffectExportKind kind = kEffectNotExported;
    if (QXErr e = ClassifyLayerEffect(c.suites, HolderEffect(item->effect_holder), &kind)) return e;
    if (kind == kEffectPathText)
      if (QXErr e = PathTextItemMatrix(c.suites, *item, c.time, &matrix, &opacity)) return e;
  } else if (item->kind == kItemTextCharacter) {
    if (QXErr e = GuardedHost([&] { TextCharMatrix(c.suites, *item, c.time, &matrix, &opacity); })) return e;
  } else if (item->kind == kItemArtwork && !item->fill) {
    int32_t bounds[4] = {};
    if (QXErr e = artwork::GetArtworkBounds(*item, bounds)) return e;
    QXGP_Matrix4 correction{};
    artwork::ArtworkCorrection(bounds, &correction);
    G_Matrix4 fix{};
    std::memcpy(fix.mat, correction.mat, sizeof fix.mat);
    G_ConcatMatrix4(&fix, &matrix, &matrix);
  }
  bool moved = true;
  // An equal matrix counts as no change only while the item is placed; an object about to be
  // placed gets its matrix set in any case.
  if (item->placed && matrix == last) {
    moved = false;
  } else {
    // Only the x and y parts are used. The translation stands in row 3, so a shift of 100, 50 ends
    // up in swf[6] and swf[7].
    const double(&m)[4][4] = matrix.mat;
    const float swf[9] = {static_cast<float>(m[0][0]), static_cast<float>(m[0][1]), 0.0f,
                          static_cast<float>(m[1][0]), static_cast<float>(m[1][1]), 0.0f,
                          static_cast<float>(m[3][0]), static_cast<float>(m[3][1]), 1.0f};
    item->object->SetMatrix(swf);
    std::memcpy(item->last_matrix.mat, matrix.mat, sizeof matrix.mat);
  }
  // A group end only clips, so it returns before an opacity is read or a colour set.
  if (item->kind == kItemGroupEnd) {
    if (!item->placed) {
      c.frame->PlaceClippingObject(static_cast<SwfClippingObject*>(item->object));
      item->placed = 1;
    } else if (moved) {
      c.frame->MoveObject(item->object);
    }
    return kErrNone;
  }
  if (QXErr e = ItemOpacity(c, *item, &opacity)) return e;
  // A change of opacity alone, say from 0.5 to 0.4 with the same matrix, sets moved so that a move
  // is still written.
  if (!item->placed || !(opacity == item->last_opacity)) {
    item->object->SetColorMultiply(1, 1, 1, opacity);
    item->last_opacity = opacity;
    moved = true;
  }
  if (!item->placed) {
    c.frame->PlaceObject(item->object);
    item->placed = 1;
  } else if (moved) {
    c.frame->MoveObject(item->object);
  }
  return kErrNone;
}

QXErr ExportItems(const FramePassContext& c, DisplayList list) {
  // A bitmap left at depth 0 by a rasterised frame would otherwise stay on display with the
  // separate items.
  RemovePlacedItem(c.frame, ItemAt(list, 0));
  const bool ignore = (gExportSettings.flags & kOptionIgnoreUnsupported) != 0;
  for (int32_t i = 1; i < ARR_Count(list); ++i) {
    RenderItem* item = ItemAt(list, i);
    if (item->flags & kItemMaskReportOnly) continue;
    bool active = false;
    QXErr result = IsLayerActiveAt(*item, c.time, &active, c.suites);
    // An omitted layer is handled like an inactive one, so what it had on display is removed
    // below.
    if (!result && active && ignore) result = IsLayerOmitted(c.suites, *item, &active);
    ItemReportName name = {};
    if (!result) result = GetItemReportName(c.suites, *item, true, false, LStr(82), name, nullptr);
    if (!result) result = c.report->SetLayerName(name);
    if (!result) {
      if (!active)
        RemovePlacedItem(c.frame, item);
      else
        result = PlaceActiveItem(c, item);
    }
    // Runs after a failure as well, so the name does not stay set for later report entries; the
    // item's own error still takes precedence.
    const QXErr cleared = c.report->ClearLayerName();
    if (!result) result = cleared;
    if (result) return result;
  }
  return kErrNone;
}

}  // namespace

QXErr ExportFrameLayers(const SuiteTable* suites, DisplayList list, ExportReport* report, BitmapCache* render_cache,
                        BitmapCache* artwork_cache, SwfFrame* frame, const Z_Time& time, const Z_Time& duration,
                        STOR_FileSpecH movie_file) {
  FramePassContext c;
  c.suites = suites;
  c.report = report;
  c.render_cache = render_cache;
  c.artwork_cache = artwork_cache;
  c.frame = frame;
  c.movie_file = movie_file;
  // Item 0 keeps the composition's handle in its layer field, hence the cast to another handle
  // type.
  c.comp = static_cast<QXGP_CompH>(ItemAt(list, 0)->layer);
  c.time = time;
  c.duration = duration;
  // Every character item of a text layer reads the same grid several times in one frame.
  const TextGridScope text_grids;
  int32_t total = 0;
  if (QXErr e = SeverityPass(c, list, &total)) return e;
  // Either of the two low bits rasterises the frame: severities 1 and 4 give 5, and 5 & 3 is 1,
  // while 4 alone gives 0 and leaves the items separate. An active item with severity 2 therefore
  // does not get as far as ExportItems.
  if (total & 3) return RasteriseFrame(c, list);
  return ExportItems(c, list);
}

}  // namespace pelagon
