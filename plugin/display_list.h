// The render items of one export: the composition record first, then what the layers give,
// bottom-up, each with a fixed SWF depth.
#pragma once

#include <cstdint>

#include "plugin/suite_table.h"
#include "platform/tessary/mod_arr.h"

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
  void* effect_holder = nullptr;
  int32_t path_text_item = 0;
  QXGP_ColorVal solid_color{};
  int32_t index = 0;       // the SWF depth of the item's object
  int32_t clip_depth = 0;
  int32_t severity = 0;
  QXGP_StreamRefH mask_stream = nullptr;
  QXGP_StreamValue mask_outline{};
  SwfObject* object = nullptr;
  SwfShape* shape = nullptr;
  SwfCharacter* character = nullptr;
  QXGP_Matrix4 last_matrix{};
  float last_opacity = 0;
  uint8_t placed = 0;
};

// The list with its element dispose callback (reference value: the suite table).
QXErr NewDisplayList(ARR_ListH* list);
// The composition record; the layers' items are added by the layer traversal of the frame pass,
// which this build does not have yet, so the list holds the composition record only.
QXErr BuildDisplayList(const SuiteTable* suites, QXGP_CompH comp, ARR_ListH list);
QXErr DisposeRenderItem(void* suites, void* item);

}  // namespace pelagon
