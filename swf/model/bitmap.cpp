/*
 * Holds the bytes of JPEG and lossless bitmaps until each is turned into one definition tag. The
 * setters copy the caller's data into blocks, and CreateTags picks the tag code from what is
 * present, fills the tag, frees the blocks and marks the character ready. Size and data must
 * therefore be set before CreateTags runs.
 */
#include "swf/model/bitmap.h"

#include "swf/model/model_tags.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/swf_exception.h"

namespace {

void CopyBlock(std::vector<uint8_t>& target, const uint8_t* data, uint32_t size,
               const void* owner) {
  SwfGuardAlloc(owner, [&] {
    // Null data or a zero size empties the block, which for alpha or tables also changes the tag
    // code chosen later.
    if (size == 0 || data == nullptr) {
      target.clear();
    } else {
      target.assign(data, data + size);
    }
  });
}

// Frees a block's storage, not only its contents.
void DropBlock(std::vector<uint8_t>& block) { std::vector<uint8_t>().swap(block); }

uint32_t BlockSize(const std::vector<uint8_t>& block) {
  return static_cast<uint32_t>(block.size());
}

}  // namespace

uint32_t SwfBitmap::SetSize(uint32_t width, uint32_t height) {
  mWidth = width;
  mHeight = height;
  return width;
}

void SwfJPEGBitmap::SetImageData(const uint8_t* data, uint32_t size) {
  CopyBlock(mImageData, data, size, this);
}

void SwfJPEGBitmap::SetTableData(const uint8_t* data, uint32_t size) {
  CopyBlock(mTableData, data, size, this);
}

void SwfJPEGBitmap::SetAlphaData(const uint8_t* data, uint32_t size) {
  CopyBlock(mAlphaData, data, size, this);
}

void SwfJPEGBitmap::CreateTags() {
  // Any state but in-use is left alone, so a repeated call adds no second tag.
  if (mTagState != kStateInUse) return;
  // An alpha plane without bytes is no alpha plane: DefineBitsJPEG3 would announce one.
  uint32_t code = !mAlphaData.empty() ? 35 : (!mTableData.empty() ? 21 : 6);
  // Alpha outranks tables: alpha with or without tables gives 35, tables alone 21, neither 6.
  auto tag = MakeModelTag<DefineBitsJPEGTag>(code, this);
  tag->SetCharacterId(static_cast<uint16_t>(mCharacterId));
  tag->SetTables(mTableData.data(), BlockSize(mTableData));
  tag->SetImageData(mImageData.data(), BlockSize(mImageData));
  if (code == 35) tag->SetAlphaData(mAlphaData.data(), BlockSize(mAlphaData));
  AppendTag(std::move(tag));
  ReleaseBuildData();
  mTagState = kStateReady;
}

void SwfJPEGBitmap::ReleaseBuildData() {
  DropBlock(mImageData);
  DropBlock(mTableData);
  DropBlock(mAlphaData);
}

SwfZLibBitmap::SwfZLibBitmap(SwfAnimation* movie, uint32_t format)
    : SwfBitmap(movie), mFormat(format) {}

void SwfZLibBitmap::SetData(const uint8_t* data, uint32_t size) {
  CopyBlock(mData, data, size, this);
}

void SwfZLibBitmap::CreateTags() {
  if (mTagState != kStateInUse) return;
  // Checked before the casts below, where 65536 would become 0. The throw comes before any change,
  // so the data and state are kept.
  if (mWidth > 0xFFFF || mHeight > 0xFFFF) {
    ThrowSwfOverflow("A lossless bitmap is wider or higher than 65535 pixels.", this);
  }
  auto tag = MakeModelTag<DefineBitsLosslessTag>(mHasAlpha != 0 ? 36 : 20, this);
  tag->SetCharacterId(static_cast<uint16_t>(mCharacterId));
  tag->width = static_cast<uint16_t>(mWidth);
  tag->height = static_cast<uint16_t>(mHeight);
  // A format outside 3 to 5 leaves the tag's own initial value in place.
  if (mFormat >= 3 && mFormat <= 5) tag->format = static_cast<uint8_t>(mFormat);
  tag->SetData(mData.data(), BlockSize(mData));
  AppendTag(std::move(tag));
  ReleaseBuildData();
  mTagState = kStateReady;
}

void SwfZLibBitmap::ReleaseBuildData() { DropBlock(mData); }
