/*
 * Turns a requested bit rate into whole frames. Table init computes the frame length of each index
 * in whole bytes, works out a period of frames and bytes, and starts the scheduler on the two
 * sizes around the request. After that, one bitrate_scheduler_next call per frame updates the
 * error, and scheduler_index and scheduler_padding report that choice until the next call. The
 * scheduler compares lengths as products with the denominator, so no rounding error builds up.
 */
#include "mp3/core/bitrate_scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "mp3/core/tables/layer3_lookup.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {

namespace {

constexpr int32_t kDivisors[] = {2, 3, 5, 7, 11, 13, 17, 19, 31, 61, 89, 107, 127};

int32_t granules_for_version(int32_t version) { return version == 0 ? 2 : 1; }

bool fits_int32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void reduce_fraction(int64_t& x, int64_t& y) {
  for (int32_t d : kDivisors) {
    // A zero on one side still lets the other shrink, and two zeros would divide forever without
    // the last test. For 128000 bit/s at 44100 Hz, 147456000/44100 becomes 163840/49.
    while (x % d == 0 && y % d == 0 && (x != 0 || y != 0)) {
      x /= d;
      y /= d;
    }
  }
}

void reduce_fraction(int32_t& x, int32_t& y) {
  int64_t a = x;
  int64_t b = y;
  reduce_fraction(a, b);
  x = static_cast<int32_t>(a);
  y = static_cast<int32_t>(b);
}

int32_t frame_size_table_create(FrameSizeTable** table) {
  *table = static_cast<FrameSizeTable*>(mem_alloc_zeroed(1, sizeof(FrameSizeTable), "", 0));
  return *table == nullptr ? 1 : 0;
}

void frame_size_table_destroy(FrameSizeTable* table) { mem_free(table, "", 0); }

int32_t frame_bits_for_index(int32_t version, int32_t sample_rate, int32_t index) {
  if (version < 0 || version > 2 || sample_rate <= 0 || index < 0 || index > 15) {
    return -1;
  }
  if (index == 15) {
    return -1;
  }
  const int64_t rate = index == 0 ? (version == 0 ? 8000 : 4000) : tables::bitrate_bps(version, index);
  const int64_t per_byte = 576 * granules_for_version(version) / 8;
  return static_cast<int32_t>(8 * (per_byte * rate / sample_rate));
}

int32_t bitrate_scheduler_init(PaddingScheduler* s, int32_t num, int32_t den, int32_t count,
                               const int32_t* frame_bits, int32_t mode) {
  if (count < 2 || count > kBitrateIndexCount || den <= 0) {
    return 1;
  }
  reduce_fraction(den, num);
  s->den = den;
  s->num = num;
  s->err = 0;
  s->high = 0;
  s->padding = 0;
  const int64_t n = num;
  const int64_t d = den;
  // Index 0 is left out of the range, so the request must reach the frame of index 1; at the top,
  // one padding byte above the largest frame is still reachable.
  if (n < d * frame_bits[1] || n > d * (frame_bits[count - 1] + 8)) {
    return 1;
  }
  int32_t low = count - 1;
  int32_t high = count - 1;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t here = d * frame_bits[i];
    if (here == n) {
      low = high = i;
      break;
    }
    const bool last = i == count - 1;
    // Sizes of 768 and 960 bits bracket a request of 864. Above the largest size both indices stay
    // at the top and only padding can close the gap.
    if (here < n && (last || d * frame_bits[i + 1] > n)) {
      low = i;
      high = last ? i : i + 1;
      break;
    }
  }
  s->mode = mode;
  s->low_index = low;
  s->high_index = high;
  s->low_bits = frame_bits[low];
  s->high_bits = frame_bits[high];
  return 0;
}

void bitrate_scheduler_next(PaddingScheduler* s) {
  // This frame's requested share is charged first, so each candidate's value is the total error it
  // would leave behind.
  const int64_t e = s->err - s->num;
  bool found = false;
  int64_t best = 0;
  for (int32_t candidate = 0; candidate < 4; ++candidate) {
    const int32_t high = candidate >> 1;
    const int32_t padded = candidate & 1;
    if ((s->mode == kPadAlways && padded == 0) || (s->mode == kPadNever && padded != 0)) {
      continue;
    }
    const int64_t bits = (high != 0 ? s->high_bits : s->low_bits) + 8 * padded;
    const int64_t v = s->den * bits + e;
    // The strict comparison keeps the earlier candidate on a tie, the low index before the high
    // and unpadded before padded. For 163840/49 from error 0, 3336 bits leave -376 and 3344 leave
    // +16, so the padded frame is taken.
    if (!found || std::llabs(v) < best) {
      found = true;
      best = std::llabs(v);
      s->high = high;
      s->padding = padded;
    }
  }
  const int64_t chosen = (s->high != 0 ? s->high_bits : s->low_bits) + 8 * s->padding;
  s->err = e + s->den * chosen;
}

int32_t scheduler_index(const PaddingScheduler* s) { return s->high != 0 ? s->high_index : s->low_index; }
int32_t scheduler_padding(const PaddingScheduler* s) { return s->padding; }

int32_t frame_size_table_init(FrameSizeTable* t, int32_t bit_rate, int32_t sample_rate,
                              int32_t padding_mode) {
  const int32_t version = tables::version_index(sample_rate);
  if (version < 0 || bit_rate <= 0) {
    return 1;
  }
  const int32_t g = granules_for_version(version);
  t->version_index = version;
  t->index_count = version == 2 ? 9 : kBitrateIndexCount;
  const int32_t count = t->index_count;
  for (int32_t i = 0; i < kBitrateIndexCount; ++i) {
    const int64_t bits = int64_t{tables::bitrate_bps(version, i)} * 576 * g / sample_rate;
    t->frame_bits[i] = i < count ? static_cast<int32_t>(bits / 8 * 8) : 0;
  }
  const int64_t frame_rate_bits = int64_t{bit_rate} * 576 * g;  // bits per frame x sample rate
  const int64_t f = frame_rate_bits / sample_rate;
  if (f / 8 * 8 > t->frame_bits[count - 1] || !fits_int32(frame_rate_bits)) {
    return 1;
  }
  t->period_frames = 1;
  t->period_bytes = 1;
  const int32_t* fb = t->frame_bits;
  if (padding_mode == kPadFree) {
    return bitrate_scheduler_init(&t->scheduler, static_cast<int32_t>(frame_rate_bits), sample_rate,
                                  count, fb, kPadFree);
  }
  int32_t p = 0;
  int32_t mode = kPadNever;
  if (padding_mode == kPadAlways) {
    p = 1;
    mode = kPadAlways;
  } else if (padding_mode == kPadByRemainder) {
    // At 44100 Hz, 128000 bit/s leaves remainder 29700, more than 22050, so every frame is padded.
    const bool small_remainder = frame_rate_bits % sample_rate <= sample_rate / 2;
    p = small_remainder ? 0 : 1;
    mode = small_remainder ? kPadNever : kPadAlways;
  }
  int32_t equal = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (tables::bitrate_bps(version, i) == bit_rate) {
      equal = i;
    }
  }
  if (equal > 0) {
    t->period_frames = 1;
    t->period_bytes = p + fb[equal] / 8;
    // A table rate counts as met by its own cut-down frame, so the scheduler is given that length
    // as an exact target and has no error to make up.
    return bitrate_scheduler_init(&t->scheduler, 8 * p + fb[equal], 1, count, fb, mode);
  }
  int32_t low = -1;
  for (int32_t l = 0; l + 1 < count; ++l) {
    if (fb[l] + 8 * p <= f && f < fb[l + 1] + 8 * p) {
      low = l;
      break;
    }
  }
  int64_t a = 0;
  int64_t b = 1;
  int32_t num = 0;
  int32_t den = 1;
  if (low < 0 || low == 0) {
    low = low < 0 ? count - 1 : 1;
    num = 8 * p + fb[low];
  } else {
    const int32_t high = low + 1;
    // a and b are the distances to the lower and upper size, and a upper frames with b lower ones
    // average to the request. For 36000 bit/s at 48000 Hz without padding, 768 and 960 bits lie
    // equally far away: a and b reduce to 1, giving 2 frames and 216 bytes.
    a = frame_rate_bits - int64_t{sample_rate} * (fb[low] + 8 * p);
    b = int64_t{sample_rate} * (fb[high] + 8 * p) - frame_rate_bits;
    num = static_cast<int32_t>(frame_rate_bits);
    den = sample_rate;
    reduce_fraction(a, b);
  }
  // With a at 0, low may be the last index, where low + 1 would lie outside the valid entries.
  const int32_t high = (a == 0) ? low : low + 1;
  const int64_t frames = a + b;
  const int64_t bytes = p * frames + b * (fb[low] / 8) + a * (fb[high] / 8);
  if (!fits_int32(frames) || !fits_int32(bytes)) {
    return 1;
  }
  t->period_frames = static_cast<int32_t>(frames);
  t->period_bytes = static_cast<int32_t>(bytes);
  return bitrate_scheduler_init(&t->scheduler, num, den, count, fb, mode);
}

int32_t frame_bits_at(const FrameSizeTable* t, int32_t index) {
  return index >= 0 && index < t->index_count ? t->frame_bits[index] : -1;
}
int32_t period_frames(const FrameSizeTable* t) { return t->period_frames; }
int32_t period_bytes(const FrameSizeTable* t) { return t->period_bytes; }

int32_t frame_size_pick(const FrameSizeTable* t, int32_t bits, int32_t* ancillary_bits,
                        int32_t reserve_top) {
  const int32_t limit = t->index_count - (reserve_top != 0 ? 1 : 0);
  const int64_t target = int64_t{bits} + (ancillary_bits != nullptr ? *ancillary_bits : 0);
  int32_t result = limit;
  for (int32_t i = 1; i < limit; ++i) {
    // The allowance of 8 is the padding byte: a 3336-bit frame is accepted for a target of 3340.
    if (int64_t{t->frame_bits[i]} + 8 >= target) {
      result = i;
      break;
    }
  }
  if (ancillary_bits != nullptr && result == limit - 1 && *ancillary_bits >= 0) {
    *ancillary_bits = 0;
  }
  // "None fits" would name the index count itself, which no header can carry.
  return std::min(result, t->index_count - 1);
}

}  // namespace mp3
