/*
 * Keeps one block of glyph records, with records_ null exactly when count_ is 0, and frees it on
 * destruction.
 */
#include "fonts/classic/glyph_record_array.h"

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"

namespace tl_classic {

GlyphRecordArray::~GlyphRecordArray() {
  if (records_) miv_core::MemFree(records_);
}

void GlyphRecordArray::Resize(uint32_t n) {
  if (n == count_) return;
  if (n == 0) {
    miv_core::MemFree(records_);
    records_ = nullptr;
    count_ = 0;
    return;
  }
  const size_t bytes = static_cast<size_t>(n) * sizeof(TLGlyphRecord);
  void* block = records_ ? miv_core::MemRealloc(records_, bytes) : miv_core::MemAlloc(bytes);
  // Throwing before either member is assigned keeps the old pointer and count paired.
  if (block == nullptr) ThrowBadAlloc();
  records_ = static_cast<TLGlyphRecord*>(block);
  count_ = n;
}

}  // namespace tl_classic
