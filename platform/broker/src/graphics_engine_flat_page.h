// The flattener's page: transparency resolved against the artwork's own paint by the shapes it
// really covers (graphics_engine_flat_areas.h).
//
// The page keeps a planar map of what has been painted, each region with the colour and alpha
// of all the paint on it. Paint of a constant colour is split by that map: the part over nothing
// keeps its alpha, the part over opaque paint becomes the opaque colour of the two blended, the
// part over transparent paint takes the colour and alpha of the whole stack, and the paint it
// stands for is cut away beneath it, so that nothing transparent is drawn over other paint. Paint
// that lies over nothing is drawn as it came (its curves and strokes as they were); a split part
// is drawn as the polygons of its region. A transparency group with an alpha below 1 is resolved
// on its own first (its paint does not overlap then), and its parts are then put on the page with
// the group's alpha; a group at full alpha draws the same as its paint drawn inline.
//
// What has no one colour (shadings, patterns, images, text, soft masks, dashed strokes, colours
// that do not convert) is drawn as it came, with its alpha set around it; later paint over it
// keeps its own alpha and is drawn over it. Blending modes are dropped: over nothing a blend
// shows the colour itself. A page whose paint splits into more parts than a few thousand stops
// splitting there: what follows is drawn as it came, with its own alpha.
#pragma once

#include <vector>

#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {

// Draws the flattened page of ops into destination: colours in rgbSpace (RGB) and rgbaSpace (RGB
// with an alpha channel). Progress goes from 0 to 1; a stop asked for through it draws the page
// resolved so far and ends.
MIVErrorHandle DrawFlattenedPage(const std::vector<DrawOp>& ops, MIVContainerHandle destination,
                                 MIVContainerHandle rgbSpace, MIVContainerHandle rgbaSpace,
                                 MIVProgressHandle progress);

}  // namespace miv_broker
