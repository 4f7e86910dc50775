#pragma once
// Bitmap definitions. The tags carry blocks that are already encoded (JPEG streams, zlib
// compressed alpha planes and pixels) and add only the few header fields of the format.
#include <cstdint>

#include "swf/tags/byte_block.h"
#include "swf/tags/swf_tag.h"

class SwfBitWriter;

// DefineBits (6), DefineBitsJPEG2 (21) and DefineBitsJPEG3 (35).
class DefineBitsJPEGTag : public SwfDefinitionTag {
 public:
  DefineBitsJPEGTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}

  // Each copies the block; a size of 0 leaves an earlier block as it was.
  void SetImageData(const uint8_t* bytes, uint32_t size);
  void SetTables(const uint8_t* bytes, uint32_t size);
  void SetAlphaData(const uint8_t* bytes, uint32_t size);

  void Write(SwfBitWriter& writer) override;

  uint32_t ImageSize() const { return image_.Size(); }
  uint32_t TablesSize() const { return tables_.Size(); }
  uint32_t AlphaSize() const { return alpha_.Size(); }

 private:
  ByteBlock image_;
  ByteBlock tables_;
  ByteBlock alpha_;
};

// DefineBitsLossless (20) and DefineBitsLossless2 (36).
class DefineBitsLosslessTag : public SwfDefinitionTag {
 public:
  DefineBitsLosslessTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}

  // Copies the compressed pixel block; a size of 0 leaves an earlier block as it was.
  void SetData(const uint8_t* bytes, uint32_t size);
  void Write(SwfBitWriter& writer) override;

  uint8_t format = 0;
  uint16_t width = 0;
  uint16_t height = 0;

  uint32_t DataSize() const { return data_.Size(); }

 private:
  ByteBlock data_;
};

// JPEGTables (8): the encoding tables shared by DefineBits tags.
class JPEGTablesTag : public SwfDefinitionTag {
 public:
  JPEGTablesTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}

  // Copies the block (also an empty one) and makes its size the body length.
  void SetTables(const uint8_t* bytes, uint32_t size);
  void Write(SwfBitWriter& writer) override;

 private:
  ByteBlock tables_;
};
