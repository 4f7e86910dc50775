// Taking an item's object off the display list before a whole-frame bitmap takes the frame, or
// when the item leaves the frame.
#pragma once

#include "plugin/display_list.h"

class SwfFrame;

namespace pelagon {

// Removes the item's object in frame only when it is placed (so that nothing is removed twice,
// and an empty depth gets no RemoveObject); clears the placed flag. Always succeeds.
void RemovePlacedItem(SwfFrame* frame, RenderItem* item);

}  // namespace pelagon
