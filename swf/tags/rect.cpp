/*
 * Writes a rectangle as a 5-bit width followed by four signed coordinates of that width, and
 * computes a width that suits all four.
 */
#include "swf/tags/rect.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"

void SwfRect::Write(SwfBitWriter& writer) {
    writer.BeginBits();
    writer.PutFieldBits(width_, 5, this);
    // Both x limits precede both y limits, unlike the argument order of the constructor and
    // RectWidthFor.
    writer.PutSignedFieldBits(xmin_, width_, this);
    writer.PutSignedFieldBits(xmax_, width_, this);
    writer.PutSignedFieldBits(ymin_, width_, this);
    writer.PutSignedFieldBits(ymax_, width_, this);
    // Pads the last byte so that what follows starts on a byte boundary.
    writer.FlushBits();
}

uint32_t RectWidthFor(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    return SignedWidthFor({xmin, ymin, xmax, ymax});
}
