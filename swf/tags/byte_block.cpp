/*
 * Keeps its own copy of a caller's bytes and replays it through the writer; null or empty input
 * clears the copy.
 */
#include "swf/tags/byte_block.h"

#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"

void ByteBlock::Assign(const uint8_t* bytes, uint32_t size, const void* owner) {
  if (size == 0 || bytes == nullptr) {
    bytes_.clear();
    return;
  }
  SwfGuardAlloc(owner, [&] { bytes_.assign(bytes, bytes + size); });
}

void ByteBlock::Write(SwfBitWriter& writer) const {
  for (uint8_t byte : bytes_) writer.PutU8(byte);
}
