/*
 * Packs bit fields into 16-bit words and unpacks them in the same order. Writes gather in an
 * accumulator that goes to the word array whenever 16 bits are complete, while reads take their
 * bits from the array, so the two sides meet in the one word that is still pending. Positions
 * count bits since the last init and are reduced modulo the ring size only to find a word, which
 * keeps laps apart.
 */
#include "mp3/core/bit_ring.h"

#include <cstring>

#include "mp3/front/aligned_memory.h"

namespace mp3 {

BitRing* bitring_create(int32_t bits) {
  if (bits <= 0) {
    return nullptr;
  }
  auto* ring = static_cast<BitRing*>(mem_alloc_zeroed(1, sizeof(BitRing), "", 0));
  if (ring == nullptr) {
    return nullptr;
  }
  ring->size_words = (bits + 15) / 16;
  ring->words = static_cast<uint16_t*>(mem_alloc_zeroed(ring->size_words, sizeof(uint16_t), "", 0));
  if (ring->words == nullptr) {
    mem_free(ring, "", 0);
    return nullptr;
  }
  bitring_init(ring);
  return ring;
}

void bitring_init(BitRing* ring) {
  std::memset(ring->words, 0, sizeof(uint16_t) * ring->size_words);
  ring->write_acc = 0;
  ring->write_free = 16;
  ring->write_index = 0;
  ring->read_pos = 0;
  ring->fill = 0;
  ring->total = 0;
  ring->overflow = 0;
}

void bitring_destroy(BitRing* ring) {
  if (ring != nullptr) {
    mem_free(ring->words, "", 0);
    mem_free(ring, "", 0);
  }
}

void bitring_write(BitRing* ring, uint32_t value, int32_t n) {
  if (n <= 0) {
    return;
  }
  // A refused write changes nothing but the flag: no part of the value is stored and the counters
  // keep their place.
  if (n > 16 || ring->fill + n > bitring_capacity(ring)) {
    ring->overflow = 1;
    return;
  }
  value &= (1u << n) - 1;
  // At most 15 bits wait here before a write, so with 16 new ones the accumulator needs 31 of its
  // 32 bits.
  ring->write_acc = (ring->write_acc << n) | value;
  ring->write_free -= n;
  ring->fill += n;
  ring->total += n;
  if (ring->write_free <= 0) {
    // The word is complete: its top 16 bits go to the ring, the rest start the next word.
    const int32_t spill = -ring->write_free;
    // With 3 bits free, a 5-bit value leaves spill 2: the word takes the value's top 3 bits, 2
    // stay pending and write_free becomes 14.
    ring->words[ring->write_index] = static_cast<uint16_t>(ring->write_acc >> spill);
    ring->write_index = (ring->write_index + 1) % ring->size_words;
    ring->write_free += 16;
    ring->write_acc &= (1u << spill) - 1;
  }
}

void bitring_put(BitRing* ring, uint32_t value, int32_t n) {
  if (n > 16) {
    bitring_write(ring, value >> 16, n - 16);
    bitring_write(ring, value & 0xFFFFu, 16);
  } else {
    bitring_write(ring, value, n);
  }
}

void bitring_sync(BitRing* ring) {
  // Without pending bits there is nothing to store, and in a full ring this slot holds the oldest
  // unread word, which a store would destroy. The accumulator is kept, so the finished word later
  // replaces the partial one.
  if (ring->write_free < 16) {
    ring->words[ring->write_index] = static_cast<uint16_t>(ring->write_acc << ring->write_free);
  }
}

namespace {

// Bits of one word starting at a bit offset; merges the pending word first when the reader has
// reached it.
uint32_t read_within_word(BitRing* ring, int32_t n) {
  const int32_t word = static_cast<int32_t>((ring->read_pos / 16) % ring->size_words);
  const int32_t offset = static_cast<int32_t>(ring->read_pos % 16);
  // Only the word still being written (same absolute position, not an earlier lap) is pending.
  if (ring->read_pos / 16 == ring->total / 16) {
    bitring_sync(ring);
  }
  const uint32_t w = ring->words[word];
  ring->read_pos += n;
  return (w >> (16 - offset - n)) & ((1u << n) - 1);
}

}  // namespace

uint32_t bitring_read(BitRing* ring, int32_t n) {
  if (n <= 0) {
    return 0;
  }
  if (n > 16 || n > ring->fill) {
    ring->overflow = 1;
    return 0;
  }
  ring->fill -= n;
  uint32_t result = 0;
  while (n > 0) {
    const int32_t room = 16 - static_cast<int32_t>(ring->read_pos % 16);
    // A read is cut at word boundaries: 10 bits from offset 12 come as 4 bits and then 6.
    const int32_t take = n < room ? n : room;
    result = (result << take) | read_within_word(ring, take);
    n -= take;
  }
  return result;
}

uint32_t bitring_read16(BitRing* ring) {
  if (ring->read_pos % 16 != 0) {
    ring->overflow = 1;
    return 0;
  }
  return bitring_read(ring, 16);
}

void bitring_read_bytes(BitRing* ring, uint8_t* destination, int32_t count) {
  int32_t i = 0;
  // Whole words move two bytes at a time once the read position is word-aligned.
  while (i < count && ring->read_pos % 16 != 0) {
    destination[i++] = static_cast<uint8_t>(bitring_read(ring, 8));
  }
  while (count - i >= 2 && ring->read_pos % 16 == 0) {
    const uint32_t w = bitring_read16(ring);
    destination[i++] = static_cast<uint8_t>(w >> 8);
    destination[i++] = static_cast<uint8_t>(w);
  }
  while (i < count) {
    destination[i++] = static_cast<uint8_t>(bitring_read(ring, 8));
  }
}

int64_t bitring_fill(const BitRing* ring) { return ring->fill; }
int64_t bitring_total(const BitRing* ring) { return ring->total; }

}  // namespace mp3
