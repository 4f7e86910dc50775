// The outline iterator's fields, opaque to the callers of the classic calls (tests build
// iterators over paths of their own with it).
#pragma once

#include <cstdint>

#include "engines/core/proc_tables.h"
#include "platform/broker/miv_types.h"

// Lives in broker memory; the ten state addresses point at words inside the path.
struct TLOutlineIter {
  MIVContainerHandle path;
  void* state[10];  // fields 2 to 11, in the order they are declared
  MIVTableRef pathInterface;
  uint32_t contourCount;
  const int32_t* contours;  // 8 bytes per contour: {first op index, first point index}
  uint32_t currentContour;
  bool newContourPending;
  uint32_t opCount;
  const float* points;
  const int32_t* ops;
  uint32_t pointCursor;
  uint32_t opCursor;
  // Floats in the point array. The engine's op codes are not trusted to stay within it: a step
  // whose points or further codes are missing ends the outline.
  uint32_t pointCount;
};

