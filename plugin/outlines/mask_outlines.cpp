/*
 * Turns host rectangles and mask outlines into move, line, curve and close commands on a SwfShape.
 * The bounds functions find an item, read its size and end in AddRectanglePath; the mask functions
 * read an outline from a host stream and end in MaskOutlineToPath. A host call's error is returned
 * at once, except inside the loop of MasksToPath, which first gives back what it holds. After an
 * error the shape may keep part of a path.
 */
#include "plugin/outlines/mask_outlines.h"

#include "swf/model/shape.h"

namespace pelagon {

void AddRectanglePath(const HostRect& r, SwfShape* shape) {
  shape->MoveTo(int32_t{r.left}, int32_t{r.top});
  shape->LineTo(int32_t{r.right}, int32_t{r.top});
  shape->LineTo(int32_t{r.right}, int32_t{r.bottom});
  shape->LineTo(int32_t{r.left}, int32_t{r.bottom});
  // ClosePath draws the fourth side, from the bottom left back to the top left.
  shape->ClosePath();
}

QXErr AddItemBoundsPath(const SuiteTable* suites, QXGP_ItemH item, SwfShape* shape) {
  int32_t width = 0, height = 0;
  if (QXErr e = suites->item->GetItemDimensions(item, &width, &height)) return e;
  // The rectangle's fields are 16-bit: an item past that range is drawn at the range's edge.
  const auto clamp16 = [](int32_t v) { return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < 0 ? 0 : v); };
  // HostRect lists top, left, bottom, right, so the height comes before the width. An item 40000
  // wide and 300 high gets a right edge of 32767 and a bottom of 300.
  AddRectanglePath(HostRect{0, 0, clamp16(height), clamp16(width)}, shape);
  return kErrNone;
}

QXErr AddLayerBoundsPath(const SuiteTable* suites, QXGP_LayerH layer, SwfShape* shape) {
  int32_t type = 0;
  if (QXErr e = suites->layer->GetLayerObjectType(layer, &type)) return e;
  QXGP_ItemH item = nullptr;
  if (type == QXGP_ObjectType_TEXT) {
    QXGP_CompH comp = nullptr;
    if (QXErr e = suites->layer->GetLayerParentComp(layer, &comp)) return e;
    if (QXErr e = suites->comp->GetItemFromComp(comp, &item)) return e;
  } else if (QXErr e = suites->layer->GetLayerSourceItem(layer, &item)) {
    return e;
  }
  return AddItemBoundsPath(suites, item, shape);
}

QXErr AddCompBoundsPath(const SuiteTable* suites, QXGP_CompH comp, SwfShape* shape) {
  QXGP_ItemH item = nullptr;
  if (QXErr e = suites->comp->GetItemFromComp(comp, &item)) return e;
  return AddItemBoundsPath(suites, item, shape);
}

// The stream pointer is cleared first, so a caller can tell by null that no stream was made; if
// just the value fails, the stream is set and still has to be disposed.
QXErr GetMaskStream(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, QXGP_StreamRefH* stream,
                    QXGP_StreamValue* value) {
  *stream = nullptr;
  if (QXErr e = suites->stream->GetNewMaskStream(gPluginId, mask, QXGP_MaskStream_OUTLINE, stream)) return e;
  return suites->stream->GetNewStreamValue(gPluginId, *stream, QXGP_LTimeMode_CompTime, &time, 0, value);
}

QXErr MaskOutlineToPath(const SuiteTable* suites, QXGP_MaskOutlineValH outline, SwfShape* shape) {
  int32_t n = 0;
  if (QXErr e = suites->mask_outline->GetMaskOutlineNumSegments(outline, &n)) return e;
  if (n <= 0) return kErrNone;
  QXGP_MaskVertex previous{};
  if (QXErr e = suites->mask_outline->GetMaskOutlineVertexInfo(outline, 0, &previous)) return e;
  shape->MoveTo(static_cast<float>(previous.x), static_cast<float>(previous.y));
  // n segments need n + 1 vertices, so index n is read too: 4 segments give one move and 4 curves.
  for (int32_t i = 1; i <= n; ++i) {
    QXGP_MaskVertex v{};
    if (QXErr e = suites->mask_outline->GetMaskOutlineVertexInfo(outline, i, &v)) return e;
    // Tangents are offsets from their own vertex: x = 10 with tan_out_x = 5 puts the first control
    // point at 15.
    shape->CurveTo(static_cast<float>(previous.x + previous.tan_out_x), static_cast<float>(previous.y + previous.tan_out_y),
                   static_cast<float>(v.x + v.tan_in_x), static_cast<float>(v.y + v.tan_in_y), static_cast<float>(v.x),
                   static_cast<float>(v.y));
    previous = v;
  }
  return kErrNone;
}

QXErr AddMaskPath(const QXGP_StreamValue& value, const SuiteTable* suites, QXGP_LayerH layer, QXGP_MaskRefH mask,
                  SwfShape* shape) {
  uint8_t open = 0, inverted = 0;
  if (QXErr e = suites->mask_outline->IsMaskOutlineOpen(value.val.mask, &open)) return e;
  if (QXErr e = suites->layer_mask->GetMaskInvert(mask, &inverted)) return e;
  // Tested before inversion, so an open outline gives the rectangle whether the mask is inverted
  // or not.
  if (open) return AddLayerBoundsPath(suites, layer, shape);
  if (QXErr e = MaskOutlineToPath(suites, value.val.mask, shape)) return e;
  if (!inverted) {
    shape->ClosePath();
    return kErrNone;
  }
  return AddLayerBoundsPath(suites, layer, shape);
}

QXErr MasksToPath(const SuiteTable* suites, QXGP_LayerH layer, const Z_Time& time, SwfShape* shape) {
  int32_t count = 0;
  if (QXErr e = suites->layer_mask->GetLayerNumMasks(layer, &count)) return e;
  QXErr result = kErrNone;
  for (int32_t i = 0; i < count && !result; ++i) {
    QXGP_MaskRefH mask = nullptr;
    // Nothing has been made yet in this round, so leaving at once skips no disposal.
    if ((result = suites->layer_mask->GetLayerMaskByIndex(layer, i, &mask))) break;
    QXGP_StreamRefH stream = nullptr;
    QXGP_StreamValue value{};
    bool have_value = false;
    result = GetMaskStream(suites, mask, time, &stream, &value);
    // The value may be disposed only if it was obtained, while the stream can exist without it;
    // hence the two separate tests below.
    have_value = !result;
    if (!result) {
      uint8_t open = 0;
      result = suites->mask_outline->IsMaskOutlineOpen(value.val.mask, &open);
      if (!result && !open) result = MaskOutlineToPath(suites, value.val.mask, shape);
    }
    // Each is given back even after an error; the first error is the one returned.
    if (have_value) {
      const QXErr e = suites->stream->DisposeStreamValue(&value);
      if (!result) result = e;
    }
    if (stream) {
      const QXErr e = suites->stream->DisposeStream(stream);
      if (!result) result = e;
    }
    const QXErr e = suites->layer_mask->DisposeMask(mask);
    if (!result) result = e;
  }
  if (!result) shape->ClosePath();
  return result;
}

}  // namespace pelagon
