/*
 * Expands a text layer into one display-list item per renderable character, then answers for each
 * such item its colours, outline, matrix and opacity at a frame. ExportTextLayer comes first and
 * sizes the set by the largest count over the work area, so at a given frame an item's character
 * may not exist; the per-frame functions then give empty attributes, no outline or opacity 0. They
 * turn comp time into layer time and look the character up through TextGridAt. MakeTextCharFill
 * refreshes the attributes kept in item.text.chars, against which the two Unchanged functions
 * compare fresh ones.
 */
#include "plugin/text/text_layers.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "plugin/export_driver.h"
#include "plugin/guarded_call.h"
#include "plugin/outlines/mask_outlines.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_z.h"
#include "swf/model/fill_style.h"
#include "swf/model/shape.h"

namespace pelagon {
namespace {

constexpr int32_t kTextErrorCode = 0x13A70015;
constexpr int32_t kTextErrorLevel = 8;
constexpr QXErr kErrInvalidText = 3;

// Turns a host code into a throw, so whatever is held across a Check must be given back before it
// or by a guard.
void Check(QXErr e) {
  if (e) throw QXErr{e};
}

Z_Time LayerTime(const SuiteTable* suites, QXGP_LayerH layer, const Z_Time& comp_time) {
  Z_Time t = comp_time;
  Check(suites->layer->ConvertCompToLayerTime(layer, &comp_time, &t));
  return t;
}

// Negative when a is before b, positive when after, 0 when equal.
int32_t Order(const Z_Time& a, const Z_Time& b) {
  int32_t order = 0;
  Check(Z_CompareTime(&a, &b, &order));
  return order;
}

Z_Time Add(const Z_Time& a, const Z_Time& b) {
  Z_Time sum{0, 1};
  Check(Z_AddTime(&a, &b, &sum));
  return sum;
}

// The item's character in the grid, or null when there is none then.
const WRD_GridChar* FindChar(const IndexedTextGrid& grid, int32_t n) {
  const int32_t index = FindRenderableCharIndex(grid, n);
  return index < 0 ? nullptr : &grid.Grid().GetChar(index);
}

NVX_Stream TextDocumentStream(QXGP_LayerH layer) {
  NVX_StreamPath path = GetTextDocStreamPath();
  NVX_Stream stream = nullptr;
  const QXErr e = ORB_GetStream(layer, path, &stream);
  // Disposed before the code is checked, so that a failed stream request does not leak the path.
  NVX_DisposeStreamIDPath(path);
  Check(e);
  return stream;
}

void CountAt(const ORB_TextLayer& text, const Z_Time& layer_time, int32_t* most) {
  *most = std::max(*most, CountRenderableChars(text, layer_time));
}

// The largest renderable count over the work area: every frame when something beside the keys
// drives the text, else at each key in the work area (once for a document without keys).
int32_t MostRenderableChars(const SuiteTable* suites, QXGP_LayerH layer, QXGP_CompH comp, const ORB_TextLayer& text) {
  Z_Time start{0, 1}, duration{0, 1}, frame{0, 1};
  int32_t frames = 0;
  Check(CountCompFrames(suites, comp, &start, &duration, &frame, &frames));
  // The work area is half-open: a key that falls exactly on end is not counted.
  const Z_Time end = Add(start, duration);
  const NVX_Stream stream = TextDocumentStream(layer);
  const ORB_TextDocumentStream* document = CheckedDynamicCast(stream, kTextErrorCode, "invalid text doc stream.");
  int32_t most = 0;
  const ORB_TextLinkedRecord* linked = document->GetLinkedRecord();
  if (linked && !(linked->flags & 1) && linked->status == 0) {
    Z_Time t = start;
    for (int32_t i = 0; i < frames; ++i, t = Add(t, frame)) {
      uint8_t active = 0;
      Z_Time layer_time = t;
      // Answers both whether the layer shows at t and the layer time there, which the grid is
      // asked with.
      Check(ORB_LayerActive(layer, &t, 0, &active, nullptr, &layer_time));
      if (active) CountAt(text, layer_time, &most);
    }
    return most;
  }
  const bool constant = (document->GetStreamFlags() & 1) != 0;
  // t walks in comp time, while keys are searched in layer time. With a frame of 1 and a key found
  // at comp time 10 from t = 0, the text is counted at that key, t jumps to 10 and the loop step
  // makes it 11.
  for (Z_Time t = start; Order(t, end) < 0; t = Add(t, frame)) {
    uint8_t active = 0;
    Z_Time layer_time = t;
    Check(ORB_LayerActive(layer, &t, 0, &active, nullptr, &layer_time));
    // The layer may become active later in the work area, so an inactive frame moves on by one
    // step instead of ending the walk.
    if (!active) continue;
    // For a constant document the search is skipped and the first active frame is the one counted.
    Z_Time key = layer_time;
    if (!constant) {
      uint8_t found = 0;
      Check(NVX_FindKeyTime(stream, &layer_time, 0, 0, &found, 0, &key));
      if (!found) break;
    }
    // A layer's time can be shifted or stretched against the comp's, so the key is converted back
    // before it is compared with end and t.
    Z_Time key_comp = key;
    Check(ORB_LayerToCompTime(layer, &key, &key_comp));
    if (Order(key_comp, end) >= 0) break;
    CountAt(text, key, &most);
    if (constant) break;
    // The next search starts a frame after this key, never before the current time.
    if (Order(key_comp, t) > 0) t = key_comp;
  }
  return most;
}

void CopyAttributes(const WRD_GridChar& c, TextCharAttributes* out) {
  c.GetFillColor(out->fill);
  c.GetStrokeColor(out->stroke);
  out->stroke_over_fill = c.GetStrokeOverFill() ? 1 : 0;
  out->stroke_width = c.GetStrokeWidth();
  out->font = c.GetFontDictionary();
  out->glyph = c.GetOffsetGlyphID();
  out->glyph_transform = c.GetGlyphTransform();
  // Blur in one direction alone, such as 4 by 0, leaves the flag at 0.
  double bx = 0, by = 0;
  c.GetBlur(&bx, &by);
  out->blur = bx != 0 && by != 0 ? 1 : 0;
}

// Compares exactly, without a tolerance. Fill and blur are left out: TextCharUnchanged adds the
// fill itself, and a change of blur alone counts as unchanged.
bool SameStroke(const TextCharAttributes& a, const TextCharAttributes& b) {
  return std::equal(a.stroke, a.stroke + 4, b.stroke) && a.stroke_width == b.stroke_width &&
         a.stroke_over_fill == b.stroke_over_fill && a.font == b.font && a.glyph == b.glyph &&
         a.glyph_transform == b.glyph_transform;
}

}  // namespace

NVX_StreamPath GetTextDocStreamPath() {
  const int32_t ids[2] = {NVX_StreamID(ORB_StreamGroupName_TEXT), NVX_StreamID(ORB_StreamName_TEXT_DOCUMENT)};
  NVX_StreamPath path = nullptr;
  Check(NVX_StreamIDPath(2, ids, &path));
  return path;
}

ORB_TextLayer* TextLayerOf(QXGP_LayerH layer) {
  ORB_TextLayer* text = ORB_GetTextLayer(layer);
  if (!text) {
    Qp_ReportErrString(kTextErrorCode, kTextErrorLevel, "invalid text layer.");
    throw QXErr{kErrInvalidText};
  }
  return text;
}

ORB_TextDocumentStream* CheckedDynamicCast(NVX_Stream stream, int32_t code, const char* message) {
  // A null stream object ends in the report too, since dynamic_cast of null gives null.
  auto* document = dynamic_cast<ORB_TextDocumentStream*>(NVX_GetStreamObject(stream));
  if (!document) {
    Qp_ReportErrString(code, kTextErrorLevel, message);
    throw QXErr{kErrInvalidText};
  }
  return document;
}

int32_t CountRenderableChars(const ORB_TextLayer& layer, const Z_Time& layer_time) {
  std::unique_ptr<WRD_TextGrid> grid;
  // Asks the host for a grid of its own, because the count needs no index of the characters.
  Check(layer.GetTextGrid(layer_time, &grid));
  if (!grid) throw QXErr{kErrGeneric};
  return grid->NumRenderableChars();
}

int32_t FindRenderableCharIndex(const IndexedTextGrid& grid, int32_t n) { return grid.IndexOf(n); }

QXErr AddLayerItems(const SuiteTable* suites, QXGP_LayerH layer, QXGP_CompH comp, int32_t* next_depth,
                    RenderItem* item, DisplayList list) {
  if (item->kind == kItemTextCharacter) return GuardedHost([&] { ExportTextLayer(suites, layer, comp, next_depth, item, list); });
  // The depth moves on after the insert has succeeded, so a failed item does not use one up.
  if (QXErr e = ARR_Insert(item, -1, list)) return e;
  ++*next_depth;
  return kErrNone;
}

void ExportTextLayer(const SuiteTable* suites, QXGP_LayerH layer, QXGP_CompH comp, int32_t* next_depth,
                     RenderItem* item, DisplayList list) {
  // The mask goes with the first character item; copies must not share it, or it would be
  // given back once per character.
  QXGP_MaskRefH mask = item->mask;
  item->mask = nullptr;
  // The guard holds the address of the local mask, not its value, so setting the local to null
  // calls the disposal off. It covers a throw before the first item is in the list, and a count of
  // 0.
  struct MaskGuard {
    const SuiteTable* suites;
    QXGP_MaskRefH* mask;
    ~MaskGuard() {
      if (*mask) suites->layer_mask->DisposeMask(*mask);
    }
  } guard{suites, &mask};
  const ORB_TextLayer* text = TextLayerOf(layer);
  const int32_t count = MostRenderableChars(suites, layer, comp, *text);
  for (int32_t i = 0; i < count; ++i) {
    RenderItem character = *item;
    // With *next_depth at 5 and a count of 3, the copies get depths 5, 6 and 7 with char_index 0,
    // 1 and 2, and *next_depth ends at 8.
    character.index = *next_depth;
    character.text.char_index = i;
    character.mask = i == 0 ? mask : nullptr;
    Check(ARR_Insert(&character, -1, list));
    // Must follow the insert: if that throws for the first character, mask is still set and the
    // guard disposes it.
    if (i == 0) mask = nullptr;   // the list's item owns it now
    ++*next_depth;
  }
}

void GetTextCharInfo(const SuiteTable* suites, const RenderItem& item, const Z_Time& comp_time,
                     TextCharAttributes* out) {
  *out = TextCharAttributes{};
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  const ORB_TextLayer* text = TextLayerOf(layer);
  const auto grid = TextGridAt(*text, LayerTime(suites, layer, comp_time));
  if (const WRD_GridChar* c = FindChar(*grid, item.text.char_index)) CopyAttributes(*c, out);
}

void MakeTextCharFill(const SuiteTable* suites, RenderItem* item, const Z_Time& comp_time) {
  GetTextCharInfo(suites, *item, comp_time, &item->text.chars);
  const float* fill = item->text.chars.fill;
  // The item owns its fill. The pointer is cleared before a new fill is made, and stays null for
  // alpha 0 or an absent character.
  delete item->fill;
  item->fill = nullptr;
  // The attributes hold alpha first, while the fill takes it last.
  if (fill[0] > 0) item->fill = new SwfSolidFill(fill[1], fill[2], fill[3], fill[0]);
}

void DrawTextCharShape(const SuiteTable* suites, RenderItem* item, const Z_Time& comp_time) {
  // Must run first: it refreshes item->text.chars, from which the stroke below is taken.
  MakeTextCharFill(suites, item, comp_time);
  auto* layer = static_cast<QXGP_LayerH>(item->layer);
  const ORB_TextLayer* text = TextLayerOf(layer);
  const Z_Time layer_time = LayerTime(suites, layer, comp_time);
  // Outlines are asked for by grid index, not by char_index: when grid entry 1 is not renderable
  // but entries 0 and 2 are, renderable character 1 is at index 2.
  const int32_t index = FindRenderableCharIndex(*TextGridAt(*text, layer_time), item->text.char_index);
  if (index < 0) return;
  ORB_TextShapesArray outlines;
  Check(text->AcquireTextOutlines(layer_time, index, index + 1, true, &outlines));
  const TextCharAttributes& a = item->text.chars;
  if (item->fill) item->shape->SetFillStyle(*item->fill);
  // A line of width 0 would be drawn by players as a hairline, which the host never shows.
  if (a.stroke_width > 0)
    item->shape->SetLineStyle(a.stroke[1], a.stroke[2], a.stroke[3], a.stroke[0], static_cast<float>(a.stroke_width));
  for (int32_t i = 0; i < outlines.Size(); ++i) Check(MaskOutlineToPath(suites, outlines[i], item->shape));
}

void TextCharMatrix(const SuiteTable* suites, const RenderItem& item, const Z_Time& comp_time, G_Matrix4* matrix,
                    float* opacity) {
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  const ORB_TextLayer* text = TextLayerOf(layer);
  const auto grid = TextGridAt(*text, LayerTime(suites, layer, comp_time));
  const WRD_GridChar* c = FindChar(*grid, item.text.char_index);
  if (!c) {
    // An absent character discards the matrix passed in.
    G_IdentityMatrix4(matrix);
    *opacity = 0;
    return;
  }
  const G_Matrix3 m3 = c->GetCharAndParentTransform();
  G_Matrix4 m4{};
  G_Matrix3ToMatrix4(&m3, &m4);
  // matrix is read as well as written: the character's transform is combined with the one the
  // caller put there, whereas opacity is simply overwritten.
  G_ConcatMatrix4(&m4, matrix, matrix);
  *opacity = c->GetOpacity();
}

// The fresh attributes are not stored, so the kept ones stay the baseline until MakeTextCharFill
// runs again. A character absent both then and now compares as unchanged.
bool TextGlyphUnchanged(const SuiteTable* suites, RenderItem* item, const Z_Time& comp_time) {
  TextCharAttributes fresh;
  GetTextCharInfo(suites, *item, comp_time, &fresh);
  return SameStroke(fresh, item->text.chars);
}

bool TextCharUnchanged(const SuiteTable* suites, const RenderItem& item, const Z_Time& comp_time) {
  TextCharAttributes fresh;
  GetTextCharInfo(suites, item, comp_time, &fresh);
  const TextCharAttributes& kept = item.text.chars;
  return std::equal(fresh.fill, fresh.fill + 4, kept.fill) && SameStroke(fresh, kept);
}

}  // namespace pelagon
