/*
 * Raises SwfException with the invalid-geometry code, the message and the object.
 */
#include "swf/geometry/geometry_errors.h"

#include "swf/tags/swf_exception.h"

void ThrowInvalidGeometry(const char* message, const void* object) {
    throw SwfException(kSwfErrorInvalidGeometry, message, object);
}
