// A growable array of caller-visible glyph records in broker memory.
#pragma once

#include <cstdint>

#include "fonts/client/tl_classic.h"

namespace tl_classic {

class GlyphRecordArray {
 public:
  GlyphRecordArray() noexcept = default;
  GlyphRecordArray(const GlyphRecordArray&) = delete;
  GlyphRecordArray& operator=(const GlyphRecordArray&) = delete;
  ~GlyphRecordArray();
  // n records (kept ones keep their contents); 0 frees them. std::bad_alloc when there is no
  // memory (the array is then unchanged).
  void Resize(uint32_t n);
  TLGlyphRecord* Records() const noexcept { return records_; }
  uint32_t Count() const noexcept { return count_; }

 private:
  TLGlyphRecord* records_ = nullptr;
  uint32_t count_ = 0;
};

}  // namespace tl_classic
