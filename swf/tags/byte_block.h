#pragma once
// An owned copy of a caller's data block (JPEG data, alpha planes, pixels, sound frames).
#include <cstdint>
#include <vector>

class SwfBitWriter;

class ByteBlock {
 public:
  // Copies `size` bytes; the caller keeps its buffer. A failed allocation becomes SwfException
  // code 1 carrying `owner`.
  void Assign(const uint8_t* bytes, uint32_t size, const void* owner);
  void Write(SwfBitWriter& writer) const;
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
};
