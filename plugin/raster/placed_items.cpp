/*
 * Takes a placed item's object off the frame and clears its placed flag.
 */
#include "plugin/raster/placed_items.h"

#include "swf/model/frame.h"

namespace pelagon {

void RemovePlacedItem(SwfFrame* frame, RenderItem* item) {
  if (!item->placed || item->object == nullptr) return;
  frame->RemoveObject(item->object);
  item->placed = 0;
}

}  // namespace pelagon
