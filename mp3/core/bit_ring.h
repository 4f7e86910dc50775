// A ring of 16-bit words that bits are written into and read out of, most significant bit first.
// The core keeps two: headers with side information, and the continuous main-data stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mp3 {

struct BitRing {
  int32_t size_words;
  uint16_t* words;
  uint32_t write_acc;    // bits of the current word not yet stored, right-aligned
  int32_t write_free;    // free bits of the current word (16 at start)
  int32_t write_index;   // word the accumulator belongs to
  int64_t read_pos;      // bits read since creation
  int64_t fill;          // bits written and not yet read
  int64_t total;         // bits written since creation
  int32_t overflow;      // set once a write found no room or a read found too few bits
};

// A ring with room for `bits` bits, zeroed; null when memory runs out or bits is not positive.
BitRing* bitring_create(int32_t bits);
void bitring_init(BitRing* ring);  // empties the ring
void bitring_destroy(BitRing* ring);

// n from 0 to 16; `value` must fit in n bits. A write that would overrun unread bits is refused
// and sets the overflow flag, so a too-small ring never silently corrupts its data.
void bitring_write(BitRing* ring, uint32_t value, int32_t n);
// n up to 32: the high n - 16 bits, then the low 16.
void bitring_put(BitRing* ring, uint32_t value, int32_t n);

// The next n bits (n up to 16). Reading past the written bits returns zeros and sets overflow.
uint32_t bitring_read(BitRing* ring, int32_t n);
// The next whole word; only at a word boundary of the stream.
uint32_t bitring_read16(BitRing* ring);
void bitring_read_bytes(BitRing* ring, uint8_t* destination, int32_t count);

// Stores the pending bits of the current word, so that it can be read before it is complete.
void bitring_sync(BitRing* ring);

int64_t bitring_fill(const BitRing* ring);
int64_t bitring_total(const BitRing* ring);
inline int64_t bitring_capacity(const BitRing* ring) { return int64_t{ring->size_words} * 16; }

}  // namespace mp3
