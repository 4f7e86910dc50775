// What the SSE kernels share: the alignment test for their packed fast paths and the walk over an
// array in blocks of eight, then one of four, then the tail element by element.
#pragma once

#include <cstdint>

namespace mp3::sse {

inline bool aligned(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0; }

template <typename Packed, typename Scalar>
void elementwise(int32_t n, Packed packed, Scalar scalar) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    packed(i);
    packed(i + 4);
  }
  if (i + 4 <= n) {
    packed(i);
    i += 4;
  }
  for (; i < n; ++i) scalar(i);
}

}  // namespace mp3::sse
