#include "swf/tags/bitmap_tags.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/field_checks.h"

namespace {
constexpr uint16_t kDefineBitsJPEG3 = 35;
}  // namespace

void DefineBitsJPEGTag::SetImageData(const uint8_t* bytes, uint32_t size) {
  if (size != 0) image_.Assign(bytes, size, this);
}

void DefineBitsJPEGTag::SetTables(const uint8_t* bytes, uint32_t size) {
  if (size != 0) tables_.Assign(bytes, size, this);
}

void DefineBitsJPEGTag::SetAlphaData(const uint8_t* bytes, uint32_t size) {
  if (size != 0) alpha_.Assign(bytes, size, this);
}

void DefineBitsJPEGTag::Write(SwfBitWriter& writer) {
  writer.PutU16(CharacterId());
  if (Code() == kDefineBitsJPEG3) {
    const uint64_t alpha_offset = uint64_t{tables_.Size()} + image_.Size();
    RequireFits(alpha_offset <= 0xFFFFFFFFu, this, "JPEG data too large for the 32-bit alpha offset.");
    writer.PutU32(static_cast<uint32_t>(alpha_offset));
  }
  tables_.Write(writer);
  image_.Write(writer);
  alpha_.Write(writer);
}

void DefineBitsLosslessTag::SetData(const uint8_t* bytes, uint32_t size) {
  if (size != 0) data_.Assign(bytes, size, this);
}

void DefineBitsLosslessTag::Write(SwfBitWriter& writer) {
  writer.PutU16(CharacterId());
  writer.PutU8(format);
  writer.PutU16(width);
  writer.PutU16(height);
  data_.Write(writer);
}

void JPEGTablesTag::SetTables(const uint8_t* bytes, uint32_t size) {
  tables_.Assign(bytes, size, this);
  SetBodyLength(tables_.Size());
}

// The block is written whole: its size is the body length that SetTables recorded, and a body
// length changed afterwards must not make the write run past the block.
void JPEGTablesTag::Write(SwfBitWriter& writer) {
  tables_.Write(writer);
}
