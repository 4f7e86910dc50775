// 16-byte-aligned blocks for every stage of the encoder library and the core, so that the SSE
// kernels can take their fast path. The file and line arguments are for diagnostics only;
// callers pass "" and 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mp3 {

inline constexpr std::size_t kMemAlignment = 16;

// A block of `size` bytes on a 16-byte boundary, or null when size is 0 or memory runs out.
void* mem_alloc(std::size_t size, const char* file, int32_t line);

// A zero-filled block of count * size bytes; null when the product is 0, overflows, or memory
// runs out.
void* mem_alloc_zeroed(std::size_t count, std::size_t size, const char* file, int32_t line);

// Gives back a block of mem_alloc; null is allowed.
void mem_free(void* block, const char* file, int32_t line);

}  // namespace mp3
