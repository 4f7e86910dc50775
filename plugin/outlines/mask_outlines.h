// Host rectangles and mask outlines as path commands of the shape under construction. Every
// exported layer item's outline is one of these: the layer's bounds, or its masks.
#pragma once

#include <cstdint>

#include "plugin/suite_table.h"

class SwfShape;

namespace pelagon {

struct HostRect {
  int16_t top, left, bottom, right;  // layer pixels
};

void AddRectanglePath(const HostRect& rect, SwfShape* shape);
QXErr AddItemBoundsPath(const SuiteTable* suites, QXGP_ItemH item, SwfShape* shape);
// A text layer's bounds are its composition's; any other layer's its source's.
QXErr AddLayerBoundsPath(const SuiteTable* suites, QXGP_LayerH layer, SwfShape* shape);
QXErr AddCompBoundsPath(const SuiteTable* suites, QXGP_CompH comp, SwfShape* shape);

// The outline stream of mask and its value at the composition time; the caller disposes both
// (DisposeStreamValue, DisposeStream), also when this fails after making them.
QXErr GetMaskStream(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, QXGP_StreamRefH* stream,
                    QXGP_StreamValue* value);
// The outline as one sub-path, not closed (callers close it).
QXErr MaskOutlineToPath(const SuiteTable* suites, QXGP_MaskOutlineValH outline, SwfShape* shape);
// One mask item's path: the outline closed; inverted: the outline and the layer's rectangle; an
// open outline hides nothing: the rectangle alone.
QXErr AddMaskPath(const QXGP_StreamValue& value, const SuiteTable* suites, QXGP_LayerH layer, QXGP_MaskRefH mask,
                  SwfShape* shape);
// Every closed mask of the layer as a sub-path of one shape, then one close.
QXErr MasksToPath(const SuiteTable* suites, QXGP_LayerH layer, const Z_Time& time, SwfShape* shape);

}  // namespace pelagon
