// Building blocks of the six-channel parameter coding: refinement split of the fine level
// indices, differences, the symmetric pair map, grouped PCM, and pair coding with the code books.
#pragma once

#include <cstdint>

#include "mp3/surround/bit_writer.h"

namespace mp3 {

inline constexpr int32_t kParamLevels = 1;     // kind: level differences
inline constexpr int32_t kParamCoherence = 4;  // kind: coherence

// For each value v other than the centre: its lowest bit is appended to *bits (most significant
// first) and v becomes (v + (v & 1)) >> 1 above the centre, v >> 1 below it; the centre becomes
// centre / 2 with no bit. Returns the number of bits.
int32_t cld_split_refinement(int32_t* values, int32_t centre, int32_t n, uint32_t* bits);

// d[0] = x[0] - reference, d[i] = x[i] - x[i - 1].
void diff_frequency(int32_t* d, const int32_t* x, int32_t n, int32_t reference);
// d[i] = x[i] - y[i].
void diff_time(int32_t* d, const int32_t* x, const int32_t* y, int32_t n);

struct SymmetricPair {
  int32_t s, d;         // both in [0, lav]
  uint32_t sign_bits;   // the sign of the sum first
  int32_t sign_count;
};
SymmetricPair pair_symmetric_map(int32_t a, int32_t b, int32_t lav);

// Bits of m values of alphabet `alphabet` sent in groups (see the table in the .cpp).
int32_t pcm_group_bits(int32_t m, int32_t alphabet);
void pcm_group_write(BitWriter* writer, const int32_t* values, int32_t m, int32_t alphabet);
// Group size and bits of a group of k values, shared with readers of the stream.
int32_t pcm_group_size(int32_t alphabet);
int32_t pcm_group_bits_for(int32_t alphabet, int32_t k);

// Largest absolute value of A and B (n values each, at least 2), made even for levels and odd
// for coherence.
int32_t lav_choose(const int32_t* a, const int32_t* b, int32_t kind, int32_t n);

// A set of pairs (first[i * stride], second[i * stride]), i < count, coded with one block.
struct PairSet {
  const int32_t* first;
  const int32_t* second;
  int32_t stride;
  int32_t count;
};

// Cost and writing of one set with `table` and `lav`: level (even LAV) and coherence (odd LAV)
// code books. Escaped pairs follow the set as grouped PCM of alphabet 2 lav + 1.
int32_t pairs_cost_even(const PairSet& set, int32_t table, int32_t lav);
int32_t pairs_cost_odd(const PairSet& set, int32_t table, int32_t lav);
void pairs_write_even(BitWriter* writer, const PairSet& set, int32_t table, int32_t lav);
void pairs_write_odd(BitWriter* writer, const PairSet& set, int32_t table, int32_t lav);

struct PairModeCost {
  int32_t bits;
  int32_t pairing;  // 0 frequency pairs, 1 time pairs
};
// Cheaper of frequency pairing (A and B each in pairs of neighbouring bands; only for even n)
// and time pairing (A[i], B[i]), including the pairing flag and the LAV code.
PairModeCost pair_mode_cost(int32_t kind, const int32_t* a, const int32_t* b, int32_t direction_a,
                            int32_t direction_b, int32_t n, int32_t lav);
void pair_set_write(BitWriter* writer, int32_t kind, const int32_t* a, const int32_t* b, int32_t direction_a,
                    int32_t direction_b, int32_t n, int32_t lav, int32_t pairing);

}  // namespace mp3
