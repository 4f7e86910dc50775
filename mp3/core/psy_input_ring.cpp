/*
 * Keeps interleaved stereo pairs in a circular buffer whose first span pairs are repeated after
 * its end, so a reader can take span consecutive pairs from input_ring_at without handling the
 * wrap. Reading and writing advance separately and nothing here compares their positions, so
 * callers must keep them in step.
 */
#include <cstring>

#include "mp3/core/psy_state.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {

int32_t input_ring_init(InputRing* ring, int32_t lookahead) {
  const int32_t span = lookahead + 576;
  const int32_t length = lookahead + 1728;
  auto* buffer = static_cast<float*>(mem_alloc_zeroed(std::size_t(length + span) * 2, sizeof(float), "", 0));
  // Allocating before freeing leaves the old ring usable on failure.
  if (buffer == nullptr) return -1;
  mem_free(ring->buffer, "", 0);
  ring->buffer = buffer;
  ring->span = span;
  ring->length = length;
  ring->read = 0;
  ring->write = lookahead;
  return 0;
}

void input_ring_free(InputRing* ring) {
  mem_free(ring->buffer, "", 0);
  ring->buffer = nullptr;
}

void input_ring_reset(InputRing* ring) {
  std::memset(ring->buffer, 0, sizeof(float) * 2 * std::size_t(ring->length + ring->span));
  ring->read = 0;
}

void input_ring_write(InputRing* ring, const float* pairs, int32_t count) {
  const int32_t w = ring->write;
  const int32_t n = count < ring->length - w ? count : ring->length - w;
  std::memcpy(ring->buffer + 2 * w, pairs, sizeof(float) * 2 * std::size_t(n));
  // The wrapped part also goes to the repeated area, where it must fit span; counts up to 576 do,
  // as span is lookahead + 576.
  if (n < count) {
    const std::size_t rest = sizeof(float) * 2 * std::size_t(count - n);
    std::memcpy(ring->buffer, pairs + 2 * n, rest);
    std::memcpy(ring->buffer + 2 * ring->length, pairs + 2 * n, rest);
  }
  if (w < ring->span) {
    const int32_t upto = ring->span < w + n ? ring->span : w + n;
    std::memcpy(ring->buffer + 2 * (ring->length + w), ring->buffer + 2 * w, sizeof(float) * 2 * std::size_t(upto - w));
  }
  ring->write = (w + count) % ring->length;
}

float* input_ring_at(InputRing* ring, int32_t offset, int32_t channel) {
  return ring->buffer + 2 * ((ring->read + offset) % ring->length) + channel;
}

void input_ring_advance(InputRing* ring, int32_t n) { ring->read = (ring->read + n) % ring->length; }

}  // namespace mp3
