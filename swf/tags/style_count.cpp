/*
 * Writes a style list's count, refusing more than 65535 before any byte goes out.
 */
#include "swf/tags/style_count.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/field_checks.h"

void WriteStyleCount(SwfBitWriter& writer, uint64_t count, const void* list) {
  RequireFits(count <= 0xFFFF, list, "Too many styles for the style list's count field.");
  // 255 itself needs the long form, FF FF 00, because that byte value is the escape.
  if (count < 255) {
    writer.PutU8(static_cast<uint32_t>(count));
    return;
  }
  writer.PutU8(255);
  writer.PutU16(static_cast<uint32_t>(count));
}
