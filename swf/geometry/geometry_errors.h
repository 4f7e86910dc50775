#pragma once
#include "swf/tags/swf_exception.h"

// The exporter reports codes it does not know by name as "unknown error building SWF", which is
// what geometry that no outline can be built from deserves.

[[noreturn]] void ThrowInvalidGeometry(const char* message, const void* object);
