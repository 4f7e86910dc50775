#pragma once

#include <cstdint>
#include <vector>

#include "swf/model/character.h"

// A character carrying image data that the caller has already encoded.
class SwfBitmap : public SwfCharacter {
public:
  using SwfCharacter::SwfCharacter;
  virtual uint32_t SetSize(uint32_t width, uint32_t height);

  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
};

// JPEG image data, optional encoding tables and an optional zlib-compressed alpha plane.
// The blocks are the bitmap's own copies, so the caller may free its buffers at once; they
// are moved into the tag by CreateTags and gone from the bitmap afterwards.
class SwfJPEGBitmap : public SwfBitmap {
public:
  using SwfBitmap::SwfBitmap;

  void SetImageData(const uint8_t* data, uint32_t size);
  void SetTableData(const uint8_t* data, uint32_t size);
  void SetAlphaData(const uint8_t* data, uint32_t size);

  // DefineBitsJPEG3 when an alpha plane with data is set, else DefineBitsJPEG2 when tables
  // are set, else DefineBits.
  void CreateTags() override;
  void ReleaseBuildData() override;

  std::vector<uint8_t> mImageData;
  std::vector<uint8_t> mTableData;
  std::vector<uint8_t> mAlphaData;
};

// Lossless bitmap of format 3 (colour-mapped), 4 (15-bit) or 5 (24-bit), its pixel block
// compressed by the caller (for format 3 the block starts with what the format needs beyond
// the tag's fields).
class SwfZLibBitmap : public SwfBitmap {
public:
  SwfZLibBitmap(SwfAnimation* movie, uint32_t format);

  void SetData(const uint8_t* data, uint32_t size);
  void CreateTags() override;
  void ReleaseBuildData() override;

  std::vector<uint8_t> mData;
  uint8_t mHasAlpha = 0;
  uint32_t mFormat = 0;
};
