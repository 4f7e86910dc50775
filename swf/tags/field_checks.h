#pragma once
// A value computed from the data (a width, a count, an offset) that does not fit its field
// stops the write with a field overflow instead of producing a record that players misread.
#include "swf/tags/swf_exception.h"

inline void RequireFits(bool fits, const void* object, const char* message) {
  if (!fits) ThrowSwfOverflow(message, object);
}
