// Removing an item's object: only when placed, so that a depth is never removed twice.
#include <gtest/gtest.h>

#include "plugin/raster/placed_items.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"

namespace pelagon {
namespace {

TEST(PlacedItems, RemovedOnceWhenPlacedAndNeverWhenNot) {
  SwfAnimation movie;
  movie.SetFrameSize(10, 10);
  SwfFrame* frame = movie.NewFrame(true);
  SwfShape* shape = frame->NewShape();
  shape->Use();
  shape->MoveTo(0, 0);
  shape->LineTo(5, 5);
  RenderItem item;
  item.object = shape->NewObject();
  item.object->mDepth = 0;  // the whole-frame bitmap's depth

  RemovePlacedItem(frame, &item);  // nothing placed there yet
  EXPECT_EQ(frame->ControlTagCount(), 0u);

  frame->PlaceObject(item.object);
  item.placed = 1;
  const size_t after_place = frame->ControlTagCount();
  RemovePlacedItem(frame, &item);
  RemovePlacedItem(frame, &item);
  EXPECT_EQ(frame->ControlTagCount(), after_place + 1);
  EXPECT_EQ(item.placed, 0);
}

}  // namespace
}  // namespace pelagon
