// Frame sizes per bit-rate index and the scheduler that picks, frame by frame, a bit-rate index
// and the padding bit so that the stream keeps a requested bit rate that need not be a table rate:
// each frame takes the candidate that keeps the accumulated difference between written and
// requested bits smallest.
#pragma once

#include <cstdint>

namespace mp3 {

inline constexpr int32_t kBitrateIndexCount = 15;

struct PaddingScheduler {
  int32_t den;  // frame-rate denominator
  int32_t num;  // requested frame length is num / den bits
  int64_t err;  // den x (bits written) - num x (frames written)
  int32_t high;     // the frame just chosen uses the high index
  int32_t padding;  // and the padding byte
  int32_t mode;     // 0 free padding, 1 never pad, 2 always pad
  int32_t low_index;
  int32_t high_index;
  int32_t low_bits;
  int32_t high_bits;
};

struct FrameSizeTable {
  PaddingScheduler scheduler;
  int32_t frame_bits[kBitrateIndexCount];  // without padding, whole bytes
  int32_t period_frames;
  int32_t period_bytes;
  int32_t version_index;
  int32_t index_count;  // 15, or 9 for MPEG-2.5
};

// Padding modes of the settings.
inline constexpr int32_t kPadFree = 0;
inline constexpr int32_t kPadNever = 1;
inline constexpr int32_t kPadAlways = 2;
inline constexpr int32_t kPadByRemainder = 3;

// 0, or 1 when memory runs out.
int32_t frame_size_table_create(FrameSizeTable** table);
void frame_size_table_destroy(FrameSizeTable* table);

// 0, or 1 when the sample rate is not one of the nine, the bit rate is not positive, or the
// requested frame does not fit the version's largest frame.
int32_t frame_size_table_init(FrameSizeTable* table, int32_t bit_rate, int32_t sample_rate,
                              int32_t padding_mode);

int32_t frame_bits_at(const FrameSizeTable* table, int32_t index);
int32_t period_frames(const FrameSizeTable* table);
int32_t period_bytes(const FrameSizeTable* table);

// Frame length in bits without padding for any index 0..15 of a version (index 0 reads as
// 8000 bit/s for MPEG-1, 4000 otherwise; 15 gives -1); -1 for an index or rate outside the tables.
int32_t frame_bits_for_index(int32_t version_index, int32_t sample_rate, int32_t index);

// Smallest index from 1 whose frame (plus a padding byte) holds `bits` (plus the ancillary bits
// when given), or the top index (one less with `reserve_top`) when none does; never an index a
// header cannot carry.
int32_t frame_size_pick(const FrameSizeTable* table, int32_t bits, int32_t* ancillary_bits,
                        int32_t reserve_top);

// 0, or 1 when num/den lies outside the table.
int32_t bitrate_scheduler_init(PaddingScheduler* scheduler, int32_t num, int32_t den,
                               int32_t index_count, const int32_t* frame_bits, int32_t mode);
void bitrate_scheduler_next(PaddingScheduler* scheduler);
int32_t scheduler_index(const PaddingScheduler* scheduler);
int32_t scheduler_padding(const PaddingScheduler* scheduler);

// Divides both by the common factors among a fixed list of small primes only (2 .. 19, 31, 61,
// 89, 107, 127), so the result need not be in lowest terms.
void reduce_fraction(int32_t& x, int32_t& y);
void reduce_fraction(int64_t& x, int64_t& y);

}  // namespace mp3
