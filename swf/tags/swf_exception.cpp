/*
 * Raises code 6 for values too large for their field.
 */
#include "swf/tags/swf_exception.h"

void ThrowSwfOverflow(const char* message, const void* object) {
    throw SwfException(kSwfErrorFieldOverflow, message, object);
}
