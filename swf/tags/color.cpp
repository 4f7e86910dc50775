/*
 * Writes red, green and blue, then alpha only when hasAlpha is set.
 */
#include "swf/tags/color.h"

#include "swf/tags/bit_writer.h"

void SwfColor::Write(SwfBitWriter& writer) {
    writer.PutU8(red);
    writer.PutU8(green);
    writer.PutU8(blue);
    if (hasAlpha) {
        writer.PutU8(alpha);
    }
}
