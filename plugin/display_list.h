// The render items of one export: the composition record first, then what the layers give,
// bottom-up, each with a fixed SWF depth.
#pragma once

#include <cstdint>

#include "plugin/suite_table.h"
#include "plugin/text/text_state.h"
#include "platform/tessary/mod_arr.h"
#include "platform/tessary/mod_q.h"

class SwfObject;
class SwfShape;
class SwfCharacter;
class SwfFillStyle;

namespace pelagon {

enum RenderItemKind : int16_t {
  kItemRendered = 0,
  kItemComposition = 1,
  kItemSolid = 2,
  kItemEffect = 3,
  kItemArtwork = 4,
  kItemGroupEnd = 5,
  kItemTextCharacter = 6,
};

struct RenderItem {
  int16_t kind = kItemRendered;
  void* layer = nullptr;  // the layer handle; the composition handle in the composition record
  uint16_t flags = 0;
  QXGP_MaskRefH mask = nullptr;
  QXGP_FootageH footage = nullptr;
  Q_Handle effect_holder = nullptr;  // an EffectHolder shared by every item of one effect
  int32_t path_text_item = 0;
  ItemTextState text;      // a text character's or path-text item's state between frames
  QXGP_ColorVal solid_color{};
  int32_t index = 0;       // the SWF depth of the item's object
  int32_t clip_depth = 0;
  int32_t severity = 0;
  QXGP_StreamRefH mask_stream = nullptr;
  QXGP_StreamValue mask_outline{};
  SwfObject* object = nullptr;
  SwfShape* shape = nullptr;
  SwfFillStyle* fill = nullptr;  // owned; the shape keeps its own copy
  SwfCharacter* character = nullptr;
  QXGP_Matrix4 last_matrix{};
  float last_opacity = 0;
  uint8_t placed = 0;
  // Artwork of a still sequence: the frame whose file the item last showed (-1: none yet, or
  // footage of one file). Layers showing one sequence at different frames each have their own.
  int32_t artwork_frame = -1;
};

// One layer effect shared by the items made from it; each item counts once.
struct EffectHolder {
  int32_t ref_count;
  QXGP_EffectRefH effect;
};

enum RenderItemFlags : uint16_t {
  kItemAllMasks = 0x1,           // every mask of the layer applies together
  kItemEffectsNotExported = 0x2,
  // One more mask of a text layer whose characters another item set draws: the item carries the
  // mask for the report of unsupported features and draws nothing.
  kItemMaskReportOnly = 0x4,
};

// The render items of one export: a host list of RenderItem records, element 0 the composition
// record, built once and walked every frame.
using DisplayList = ARR_ListH;

// The list with its element dispose callback (reference value: the suite table).
QXErr NewDisplayList(DisplayList* list);
// The composition record, then every exportable layer's items bottom-up, each at its own depth;
// a layer reaching the mask step reserves one depth for its group end.
QXErr BuildDisplayList(const SuiteTable* suites, QXGP_CompH comp, DisplayList list);
QXErr DisposeRenderItem(void* suites, void* item);

void ResetRenderItem(RenderItem* item, int32_t index);
QXErr InitRenderItem(RenderItem* item, int32_t index, QXGP_LayerH layer, const SuiteTable* suites, uint16_t flags,
                     QXGP_MaskRefH mask, Q_Handle effect_holder);
QXErr AppendGroupEndItem(RenderItem* item, int32_t index, QXGP_LayerH layer, int32_t clip_depth, uint16_t flags,
                         DisplayList list);
QXErr IsLayerExportable(const SuiteTable* suites, QXGP_LayerH layer, bool* skip);
QXErr ScanLayerEffects(const SuiteTable* suites, QXGP_LayerH layer, QXGP_EffectRefH* effect, bool* has_effects);
bool IsExpressionControl(const char* match_name);
QXErr MasksUsable(const SuiteTable* suites, QXGP_LayerH layer, int32_t mode, bool* all_same);
QXErr IsLayerOmitted(const SuiteTable* suites, const RenderItem& item, bool* drawn);
QXErr IsLayerActiveAt(const RenderItem& item, const Z_Time& time, bool* active, const SuiteTable* suites);

}  // namespace pelagon
