/*
 * Joins two texts in a temporary broker block and makes the result string from it.
 */
#include "engines/core/string_concat.h"

#include <cstring>
#include <limits>

#include "engines/core/miv_error.h"
#include "engines/core/miv_memory.h"

namespace {

// Frees the block on scope exit, also when making the result string throws.
struct BrokerBlock {
  void* block;
  ~BrokerBlock() { MIVFreeBlock(block); }
};

}  // namespace

MIVString MIVConcatStrings(const MIVString& a, const MIVString& b) {
  const char* first = a.Text() ? a.Text() : "";
  const char* second = b.Text() ? b.Text() : "";
  size_t n1 = std::strlen(first);
  size_t n2 = std::strlen(second);
  // Keeps n1 + n2 + 1 from wrapping: with n1 = 5 and n2 = max - 5 the sum would be 0.
  if (n2 >= std::numeric_limits<size_t>::max() - n1) ThrowBadAlloc();
  BrokerBlock joined{MIVAllocOrThrow(n1 + n2 + 1)};
  char* text = static_cast<char*>(joined.block);
  std::memcpy(text, first, n1);
  // The extra byte is the terminator: "ab" and "cde" take 6 bytes, 4 of them copied here.
  std::memcpy(text + n1, second, n2 + 1);
  return MIVString(text);
}
