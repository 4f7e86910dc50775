/*
 * Turns the quantised records of one frame into bits, in three stages: frame_format first checks
 * every record and settles reservoir, stuffing and ancillary sizes, then writes header and side
 * information to the side ring and main data to the main ring, and last hands the frame's sizes to
 * the frame queue, which joins the two rings into output. reservoir_bytes links the frames: each
 * one writes the value its predecessor left, then updates it for the next. A formatter needs
 * formatter_create and then formatter_init before its first frame, and formatter_flush after the
 * last to bring out frames still waiting for main data.
 */
#include "mp3/core/frame_formatter.h"

#include <algorithm>
#include <cstring>

#include "mp3/core/bitrate_scheduler.h"
#include "mp3/core/frame_header.h"
#include "mp3/core/huffman_coder.h"
#include "mp3/core/tables/layer3_lookup.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {

namespace {

constexpr int32_t kMaxPart23 = 4095;  // 12-bit field
constexpr int32_t kStuffLimit = 4092;
// Caps frame bits plus reservoir, and also bounds how far stuffing may lengthen the granules.
constexpr int32_t kFrameMainLimit = 7680;

// These are the largest values of the field side_info_head writes: 9 bits for MPEG-1, 8 bits
// otherwise.
int32_t max_main_data_begin(int32_t version) { return version == 0 ? 511 : 255; }

// Where a decoder puts the region boundaries for a channel: the ends of regions 0 and 1, in lines.
void decoder_region_ends(const FrameFormatter* f, const QuantRecord& q, int32_t ch, int32_t* end0,
                         int32_t* end1) {
  const tables::ScalefactorBands* bands = tables::bands_for_rate(f->settings.sample_rate);
  const RegionInfo& r = q.region[ch];
  // Boundaries are clipped to the big-values lines, so a region starting beyond them comes out
  // empty.
  const int32_t limit = 2 * r.big_values;
  if (q.block_type[ch] == kBlockNormal) {
    // The stored counts are one less than the number of bands, hence + 1 for one region and + 2
    // for both. The largest fields, 15 and 7, would give index 24, so the index is held at 22.
    const int32_t i0 = std::min(r.region0_count + 1, 22);
    const int32_t i1 = std::min(r.region0_count + r.region1_count + 2, 22);
    *end0 = std::min(bands->long_start[i0], limit);
    *end1 = std::min(bands->long_start[i1], limit);
  } else {
    // Other block types carry no region counts in the side information, so the first boundary is
    // fixed by the band table and region 1 takes all the remaining pairs.
    const int32_t first = q.block_type[ch] == kBlockShort ? 3 * bands->short_start[3] : bands->long_start[8];
    *end0 = std::min(first, limit);
    *end1 = limit;
  }
}

// The scalefactor groups of the record must be the ones a decoder derives from
// scalefac_compress, or it would read the main data with other lengths.
bool scalefactor_layout_matches(const FrameFormatter* f, const QuantRecord& q, int32_t ch, bool intensity) {
  const int32_t sfc = q.scalefac_compress[ch];
  const bool is_short = q.block_type[ch] == kBlockShort;
  int32_t counts[4];
  int32_t lengths[4] = {0, 0, 0, 0};
  int32_t preflag = q.preflag[ch];
  if (f->version_index == 0) {
    // Short blocks have 9 scalefactors a group (3 bands in 3 windows), 36 in all; long ones have 6
    // + 5 + 5 + 5 = 21.
    for (int32_t g = 0; g < 4; ++g) counts[g] = is_short ? 9 : (g == 0 ? 6 : 5);
    lengths[0] = lengths[1] = tables::mpeg1_slen1[sfc];
    lengths[2] = lengths[3] = tables::mpeg1_slen2[sfc];
  } else {
    int32_t row = 0;
    int32_t v = 0;
    if (intensity) {
      // The lowest bit is intensity_scale and plays no part in the lengths. For example, 401 gives
      // isc 200, which selects row 4 with v = 20.
      const int32_t isc = sfc >> 1;
      row = isc < 180 ? 3 : (isc < 244 ? 4 : 5);
      v = isc - (row == 3 ? 0 : (row == 4 ? 180 : 244));
      preflag = 0;
    } else {
      row = sfc < 400 ? 0 : (sfc < 500 ? 1 : 2);
      v = sfc - (row == 0 ? 0 : (row == 1 ? 400 : 500));
      preflag = row == 2 ? 1 : 0;
    }
    // v is a mixed-radix number whose last digit belongs to group 3, so the lengths are peeled off
    // backwards. With radices 5, 5, 4, 4 and v = 127 the steps leave 31, 7, 1 and 0, giving
    // lengths 1, 2, 3, 3.
    for (int32_t g = 3; g >= 0; --g) {
      const int32_t radix = tables::mpeg2_slen_radices[row][g];
      lengths[g] = v % radix;
      v /= radix;
    }
    for (int32_t g = 0; g < 4; ++g) counts[g] = tables::mpeg2_nr_of_sfb[row][is_short ? 1 : 0][g];
  }
  int32_t total = 0;
  for (int32_t g = 0; g < 4; ++g) {
    if (q.sfb_count[ch][g] != counts[g]) return false;
    // The length of an empty group is ignored, since no bits are read with it.
    if (counts[g] != 0 && q.sfb_length[ch][g] != lengths[g]) return false;
    total += counts[g];
  }
  // The bound on total keeps the scalefactor loops inside their array. MPEG-2 sends no preflag
  // bit: a decoder infers it from scalefac_compress, so outside intensity the record has to agree
  // with that.
  return total <= kBandSlots && (f->version_index == 0 || intensity || preflag == q.preflag[ch]);
}

// Checks one channel of a granule against the bitstream's field widths and the tables, and
// returns the bits its scalefactors and Huffman data really take (-1 when it cannot be written).
int32_t checked_channel_bits(const FrameFormatter* f, const QuantRecord& q, int32_t ch, bool intensity) {
  const RegionInfo& r = q.region[ch];
  const bool mpeg1 = f->version_index == 0;
  const int32_t block = q.block_type[ch];
  if (block < 0 || block > 3 || q.part2_3_length[ch] < 0 || q.part2_3_length[ch] > kMaxPart23) return -1;
  // A pair covers two lines and a count1 group four. This limit, with the region checks below,
  // keeps each index into values within the granule.
  if (r.big_values < 0 || r.big_values > 288 || r.count1 < 0 || 2 * r.big_values + 4 * r.count1 > kGranuleLines) return -1;
  // The gain is stored without the offset of 150 that side_info_channel adds: -150 is written as 0
  // and 105 as 255.
  if (q.global_gain[ch] + 150 < 0 || q.global_gain[ch] + 150 > 255) return -1;
  if (q.scalefac_compress[ch] < 0 || q.scalefac_compress[ch] > (mpeg1 ? 15 : 511)) return -1;
  if (q.scalefac_scale[ch] < 0 || q.scalefac_scale[ch] > 1 || q.preflag[ch] < 0 || q.preflag[ch] > 1) return -1;
  if (r.count1_table < 0 || r.count1_table > 1) return -1;
  const int32_t regions = block == kBlockNormal ? 3 : 2;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t t = r.table_select[i];
    // Layer III defines no tables 4 and 14. Blocks other than normal send only two table numbers,
    // so the third is not examined for them.
    if (i < regions && (t < 0 || t > 31 || t == 4 || t == 14)) return -1;
    if (q.subblock_gain[ch][i] < 0 || q.subblock_gain[ch][i] > 7) return -1;
  }
  if (block == kBlockNormal && (r.region0_count < 0 || r.region0_count > 15 || r.region1_count < 0 || r.region1_count > 7)) return -1;
  // The pairs of each region must be where a decoder will look for them.
  int32_t end0 = 0;
  int32_t end1 = 0;
  decoder_region_ends(f, q, ch, &end0, &end1);
  // Each entry is the line at which that region has to stop. In a short block with a first
  // boundary of 36 and big_values 100, region 0 must hold 18 pairs, region 1 the other 82 and
  // region 2 none.
  const int32_t ends[3] = {end0, std::max(end0, end1), 2 * r.big_values};
  int32_t bits = 0;
  int32_t line = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t pairs = r.region_pairs[i];
    if (pairs < 0 || (i >= regions && pairs != 0)) return -1;
    if (line + 2 * pairs != ends[i] && !(i == 1 && regions == 2 && line + 2 * pairs == ends[2])) return -1;
    for (int32_t p = 0; p < pairs; ++p, line += 2) {
      const int32_t b = huff_pair_bits(r.table_select[i], std::abs(q.values[ch][line]), std::abs(q.values[ch][line + 1]));
      // A negative size means that the selected table cannot carry this pair.
      if (b < 0) return -1;
      bits += b;
    }
  }
  if (line != 2 * r.big_values) return -1;
  for (int32_t k = 0; k < r.count1; ++k, line += 4) {
    int32_t index = 0;
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t v = q.values[ch][line + j];
      if (v < -1 || v > 1) return -1;
      // Only the zero or nonzero state of the four values forms the index, first value highest: 1,
      // 0, -1, 1 gives binary 1011, or 11.
      index = index * 2 + (v != 0 ? 1 : 0);
    }
    bits += huff_count1_bits(r.count1_table, index);
  }
  // This must come before the loop below, which trusts the group counts when it walks the
  // scalefactor array.
  if (!scalefactor_layout_matches(f, q, ch, intensity)) return -1;
  int32_t sf = 0;
  for (int32_t g = 0; g < 4; ++g) {
    const int32_t count = q.sfb_count[ch][g];
    const int32_t len = q.sfb_length[ch][g];
    for (int32_t i = 0; i < count; ++i, ++sf) {
      const int32_t v = q.scalefactor[ch][sf];
      // A zero-length group sends nothing, so its scalefactors may only be 0 or the
      // kScalefactorZero mark. A length of 3 allows 0 to 7 and refuses the mark.
      if (len == 0 ? (v > 0 || (v < 0 && v != kScalefactorZero)) : (v < 0 || v >= (1 << len))) return -1;
    }
    bits += count * len;
  }
  return bits;
}

// Writes at most 16 bits a call; 37 ones become 16, 16 and then 5 bits of value 31. n must not be
// negative, because the last step shifts by it.
void write_ones(BitRing* ring, int32_t n) {
  for (; n >= 16; n -= 16) bitring_write(ring, 0xFFFF, 16);
  bitring_write(ring, (1u << n) - 1, n);
}

void write_zeros(BitRing* ring, int32_t n) {
  for (; n >= 16; n -= 16) bitring_write(ring, 0, 16);
  bitring_write(ring, 0, n);
}

// Writes one channel's fields in the order a decoder reads them. It must run after frame_format
// has spread the stuffing, since part2_3_length has to include it.
void side_info_channel(FrameFormatter* f, const QuantRecord& q, int32_t ch, int32_t mode_extension) {
  BitRing* ring = f->side;
  const RegionInfo& r = q.region[ch];
  const bool mpeg1 = f->version_index == 0;
  bitring_write(ring, static_cast<uint32_t>(q.part2_3_length[ch]), 12);
  bitring_write(ring, static_cast<uint32_t>(r.big_values), 9);
  bitring_write(ring, static_cast<uint32_t>(q.global_gain[ch] + 150), 8);
  uint32_t sfc = static_cast<uint32_t>(q.scalefac_compress[ch]);
  if (!mpeg1 && ch == 1 && (mode_extension & kModeExtIntensity) != 0) {
    // The intensity right channel's lowest bit is intensity_scale: it must say what the
    // position table of the stereo decisions assumed.
    sfc = (sfc & ~1u) | static_cast<uint32_t>(q.intensity_scale[ch] & 1);
  }
  bitring_write(ring, sfc, mpeg1 ? 4 : 9);
  const int32_t block = q.block_type[ch];
  bitring_write(ring, block != kBlockNormal ? 1u : 0u, 1);
  // Both branches write 22 bits (2 + 1 + 10 + 9 or 15 + 4 + 3), which keeps the side information
  // at a fixed size whatever the block type.
  if (block != kBlockNormal) {
    bitring_write(ring, static_cast<uint32_t>(block), 2);
    bitring_write(ring, 0, 1);  // mixed_block_flag
    bitring_write(ring, static_cast<uint32_t>(r.table_select[0]), 5);
    bitring_write(ring, static_cast<uint32_t>(r.table_select[1]), 5);
    for (int32_t w = 0; w < 3; ++w) bitring_write(ring, static_cast<uint32_t>(q.subblock_gain[ch][w]), 3);
  } else {
    for (int32_t i = 0; i < 3; ++i) bitring_write(ring, static_cast<uint32_t>(r.table_select[i]), 5);
    bitring_write(ring, static_cast<uint32_t>(r.region0_count), 4);
    bitring_write(ring, static_cast<uint32_t>(r.region1_count), 3);
  }
  if (mpeg1) bitring_write(ring, static_cast<uint32_t>(q.preflag[ch]), 1);
  bitring_write(ring, static_cast<uint32_t>(q.scalefac_scale[ch]), 1);
  bitring_write(ring, static_cast<uint32_t>(r.count1_table), 1);
}

// main_data_begin and the private bits (and, in MPEG-1, the unused scalefactor-sharing bits).
void side_info_head(FrameFormatter* f) {
  // reservoir_bytes still holds what the preceding frame left; frame_format must not update it
  // before this call.
  if (f->version_index == 0) {
    bitring_write(f->side, static_cast<uint32_t>(f->reservoir_bytes), 9);
    bitring_write(f->side, 0, f->channels == 1 ? 5 : 3);
    bitring_write(f->side, 0, 4 * f->channels);  // scfsi: scalefactors are never shared
  } else {
    bitring_write(f->side, static_cast<uint32_t>(f->reservoir_bytes), 8);
    bitring_write(f->side, 0, f->channels == 1 ? 1 : 2);
  }
}

// Writes scalefactors, big-value pairs and count1 groups, then fills up to part2_3_length with
// ones. The fill covers both the slack in the record and the stuffing frame_format added to the
// length.
void main_data_channel(FrameFormatter* f, const QuantRecord& q, int32_t ch) {
  BitRing* ring = f->main;
  const int64_t start = bitring_total(ring);
  int32_t sf = 0;
  for (int32_t g = 0; g < 4; ++g) {
    for (int32_t i = 0; i < q.sfb_count[ch][g]; ++i, ++sf) {
      const int32_t v = q.scalefactor[ch][sf];
      // The kScalefactorZero mark is negative in the record and goes out as 0.
      bitring_write(ring, v > 0 ? static_cast<uint32_t>(v) : 0u, q.sfb_length[ch][g]);
    }
  }
  const RegionInfo& r = q.region[ch];
  const int32_t* values = q.values[ch];
  int32_t line = 0;
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t p = 0; p < r.region_pairs[i]; ++p, line += 2) {
      huff_write_big_values(values[line], values[line + 1], r.table_select[i], ring);
    }
  }
  for (int32_t k = 0; k < r.count1; ++k, line += 4) {
    huff_write_count1(values[line], values[line + 1], values[line + 2], values[line + 3], r.count1_table, ring);
  }
  // The count cannot be negative, because frame_format refuses a record whose real bits exceed
  // part2_3_length, and stuffing only raises that length.
  write_ones(ring, q.part2_3_length[ch] - static_cast<int32_t>(bitring_total(ring) - start));
}

}  // namespace

int32_t formatter_create(FrameFormatter** formatter) {
  auto* f = static_cast<FrameFormatter*>(mem_alloc_zeroed(1, sizeof(FrameFormatter), "", 0));
  if (f == nullptr) return 1;
  f->side = bitring_create(kSideRingBits);
  f->main = bitring_create(kMainRingBits);
  // Either ring may be null here. The caller's pointer is set only on success, so after a failure
  // there is nothing for it to release.
  if (f->side == nullptr || f->main == nullptr) {
    formatter_destroy(f);
    return 1;
  }
  frame_queue_init(&f->queue, f->side, f->main);
  *formatter = f;
  return 0;
}

void formatter_destroy(FrameFormatter* f) {
  if (f == nullptr) return;
  bitring_destroy(f->side);
  bitring_destroy(f->main);
  mem_free(f, "", 0);
}

// Bad settings are refused before any field changes. On success the rings and the queue are reset,
// so frames still waiting are dropped; flush them first.
int32_t formatter_init(FrameFormatter* f, const FormatterSettings& s) {
  const int32_t rate = tables::rate_index(s.sample_rate);
  if (rate < 0 || s.header_mode < 0 || s.header_mode > 3) return 1;
  f->settings = s;
  f->channels = s.header_mode == kModeSingleChannel ? 1 : 2;
  // The nine rates are grouped in threes by version: rate index 4 gives version 1 (MPEG-2) and
  // frequency index 1.
  f->version_index = rate / 3;
  f->frequency_index = rate % 3;
  f->granules = f->version_index == 0 ? 2 : 1;
  // These sizes must equal what side_info_head and side_info_channel write. MPEG-1 stereo: 9 + 3 +
  // 8 bits and four channel parts of 59 make 256. MPEG-2 mono: 8 + 1 + 63 = 72.
  if (f->version_index == 0) {
    f->side_info_bits = f->channels == 1 ? 136 : 256;
  } else {
    f->side_info_bits = f->channels == 1 ? 72 : 136;
  }
  f->header_bits = 32;
  f->crc_bits = s.crc != 0 ? 16 : 0;
  f->header_side_bits = f->header_bits + f->crc_bits + f->side_info_bits;
  f->reservoir_bytes = 0;
  bitring_init(f->side);
  bitring_init(f->main);
  frame_queue_init(&f->queue, f->side, f->main);
  return 0;
}

int64_t marker_block_write(FrameFormatter* f) {
  const uint8_t block[9] = {0xB4, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
  uint32_t crc = 0xFF;
  for (uint8_t b : block) {
    bitring_write(f->main, b, 8);
    crc16_update(0x45, 0x80, crc, b);
  }
  // The register is wider than 8 bits and crc16_update never masks it, so only its low byte is the
  // check value.
  bitring_write(f->main, crc & 0xFF, 8);
  // The totals already include the 10 bytes just written, hence - 80. The header, side information
  // and granules of the frame must be in the rings before this call for the offset to count them.
  return (bitring_total(f->side) + bitring_total(f->main) - 80) / 8;
}

int32_t frame_format(FrameFormatter* f, QuantRecord* const* granules, int32_t bitrate_index,
                     int32_t padding, int32_t mode_extension, uint8_t* output, std::size_t capacity,
                     int32_t* bytes_emitted, int32_t ancillary_mode, const uint8_t* ancillary,
                     int32_t* pending_ancillary, int32_t* channel_bits, int64_t* marker_position,
                     int32_t* marker_request, int32_t ancillary_bits) {
  *bytes_emitted = 0;
  // Version 2 accepts bitrate indices 1 to 8 only. Room in the queue is also tested here, because
  // frame_assemble would otherwise find it full after the rings had been written.
  const int32_t count = f->version_index == 2 ? 9 : kBitrateIndexCount;
  if (bitrate_index < 1 || bitrate_index >= count || padding < 0 || padding > 1 || mode_extension < 0 ||
      mode_extension > 3 || ancillary_bits < 0 || frame_queue_waiting(&f->queue) >= kFrameQueueEntries - 1) {
    return kFormatInternalError;
  }
  const int32_t frame_bits = frame_bits_for_index(f->version_index, f->settings.sample_rate, bitrate_index) + 8 * padding;
  const int32_t slot_bits = frame_bits - f->header_side_bits;
  // 4088 and 2040 are 511 and 255 bytes, the limits of main_data_begin.
  int32_t reserve = f->version_index == 0 ? 4088 : 2040;
  // Large frames get a smaller reservoir, rounded down to bytes. With 5008 frame bits, 7680 - 5008
  // = 2672 bits or 334 bytes remain; from 7680 bits up there is none.
  if (frame_bits + reserve > kFrameMainLimit) reserve = std::max(0, (kFrameMainLimit - frame_bits) / 8) * 8;
  if (f->reservoir_bytes < 0 || f->reservoir_bytes > max_main_data_begin(f->version_index) || slot_bits < 0) {
    return kFormatInternalError;
  }

  // Everything is checked before anything is written, so a bad record never leaves half a frame.
  int32_t granule_bits = 0;
  for (int32_t g = 0; g < f->granules; ++g) {
    for (int32_t ch = 0; ch < f->channels; ++ch) {
      const bool intensity = f->version_index != 0 && ch == 1 && (mode_extension & kModeExtIntensity) != 0;
      const int32_t needed = checked_channel_bits(f, *granules[g], ch, intensity);
      if (needed < 0 || needed > granules[g]->part2_3_length[ch]) return kFormatInternalError;
      granule_bits += granules[g]->part2_3_length[ch];
    }
  }

  // Ancillary data: A bits reserved, of which the marker block takes 80. Only whole bytes are
  // written, so the accounting below uses what is really written.
  const bool marker = marker_request != nullptr && *marker_request > 0 && ancillary_bits >= 80;
  const int32_t marker_bits = marker ? 80 : 0;
  // The marker's share comes off first: 203 reserved bits with a marker leave 123, so 15 bytes are
  // sent and 3 bits go unused.
  const int32_t anc_bytes = ancillary_bits > 0 ? (ancillary_bits - marker_bits) / 8 : 0;
  if (anc_bytes > (ancillary_mode == 1 ? kAncillaryPacketMax : kAncillaryBytesMax) || (anc_bytes > 0 && ancillary == nullptr && ancillary_mode == 0)) {
    return kFormatInternalError;
  }
  const int32_t anc_written_bits = marker_bits + 8 * anc_bytes;

  // Bits by which the reservoir would pass its limit after this frame: they become stuffing.
  const int32_t excess = 8 * f->reservoir_bytes + slot_bits - granule_bits - anc_written_bits - reserve;
  // With 500 reservoir bytes, a 3000-bit slot, 2000 granule bits, no ancillary data and a reserve
  // of 4088, the excess is 4000 + 3000 - 2000 - 4088 = 912, and the next reservoir is 500 - 364 +
  // 375 = 511 bytes. Without excess, stuffing only completes the last byte: 2005 granule bits need
  // 3.
  int32_t stuffing = excess >= 1 ? excess : (8 - granule_bits % 8) % 8;
  const int64_t used = int64_t{granule_bits} + stuffing + anc_written_bits;
  const int64_t next_reservoir = f->reservoir_bytes - used / 8 + slot_bits / 8;
  if (next_reservoir < 0 || next_reservoir > reserve / 8) {
    return kFormatInternalError;  // the granules do not fit the reservoir and the slot
  }

  // Ancillary packets (mode 1) and the caller's pending count.
  int32_t packet_bytes = 0;
  if (ancillary_bits > 0 && pending_ancillary != nullptr && *pending_ancillary != 0) {
    // A packet is a start byte, its total length, the payload and a sum of all earlier bytes
    // modulo 256. Those three extra bytes mean 20 bytes carry 17 of payload, and that fewer than 4
    // could carry none.
    if (ancillary_mode == 1 && anc_bytes >= 4) {
      f->packet[0] = 0xA5;
      f->packet[1] = static_cast<uint8_t>(anc_bytes);
      if (ancillary != nullptr) {
        std::memcpy(f->packet + 2, ancillary, static_cast<std::size_t>(anc_bytes - 3));
      } else {
        std::memset(f->packet + 2, 0, static_cast<std::size_t>(anc_bytes - 3));
      }
      uint32_t sum = 0;
      for (int32_t i = 0; i < anc_bytes - 1; ++i) sum += f->packet[i];
      f->packet[anc_bytes - 1] = static_cast<uint8_t>(sum);
      packet_bytes = anc_bytes;
      *pending_ancillary = std::max(0, *pending_ancillary - (anc_bytes - 3));
    } else if (ancillary_mode == 0) {
      *pending_ancillary = std::max(0, *pending_ancillary - anc_bytes);
    }
  }

  // Taken before stuffing changes the lengths, because the stuffing is shared out separately
  // below.
  int64_t counts[2] = {channel_bits != nullptr ? channel_bits[0] : 0, channel_bits != nullptr ? channel_bits[1] : 0};
  for (int32_t g = 0; g < f->granules; ++g) {
    for (int32_t ch = 0; ch < f->channels; ++ch) counts[ch] += granules[g]->part2_3_length[ch];
  }

  // Stuffing goes first into the granules as one bits (each part2_3_length at most 4092, in
  // steps of 4), the rest as zero bits after the main data.
  int32_t added = 0;
  // Padding that merely completes a byte skips this step and stays as zero bits after the main
  // data.
  if (excess >= 1) {
    int32_t counted = 0;
    for (int32_t g = 0; g < f->granules; ++g) {
      for (int32_t ch = 0; ch < f->channels; ++ch) {
        QuantRecord& q = *granules[g];
        counted += q.part2_3_length[ch];
        int32_t add = std::min({stuffing, kStuffLimit - q.part2_3_length[ch],
                                kFrameMainLimit - (f->header_side_bits + counted)});
        // A length already above 4092 makes the room negative, which becomes 0. Rounding down to 4
        // can leave a few bits over: 914 adds 912, and 2 stay in stuffing.
        add = std::max(0, add) / 4 * 4;
        // This alters the caller's record, and must precede the writing below: side_info_channel
        // sends the new length and main_data_channel fills it with ones.
        q.part2_3_length[ch] += add;
        counted += add;
        granule_bits += add;
        added += add;
        stuffing -= add;
      }
    }
  }

  // Each channel's share of the frame for dual-channel accounting: half of the ancillary bits
  // and of the stuffing, evened out between the channels.
  const int64_t total = counts[0] + counts[1] + added + stuffing;
  for (int32_t ch = 0; ch < 2; ++ch) {
    // Counts of 1000 and 600 with 500 stuffing bits give d = 50 and 450, so both reach 1050. With
    // only 100 bits the results would be -150 and 250, which the clamp turns into 0 and 100.
    const int64_t twice = total - 2 * counts[ch] + 1;  // (T/2 - count) rounded, halves up
    int64_t d = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    d = std::clamp<int64_t>(d, 0, int64_t{added} + stuffing);
    if (channel_bits != nullptr) channel_bits[ch] = static_cast<int32_t>(counts[ch] + ancillary_bits / 2 + d);
  }

  frame_header_write(f->version_index, f->settings.crc, bitrate_index, f->frequency_index, f->settings.header_mode,
                     padding, mode_extension, f->settings.private_bit, f->settings.copyright,
                     f->settings.original, f->side);
  side_info_head(f);
  for (int32_t g = 0; g < f->granules; ++g) {
    for (int32_t ch = 0; ch < f->channels; ++ch) side_info_channel(f, *granules[g], ch, mode_extension);
  }
  for (int32_t g = 0; g < f->granules; ++g) {
    for (int32_t ch = 0; ch < f->channels; ++ch) main_data_channel(f, *granules[g], ch);
  }
  // Stuffing moved into granules left one term and joined the other, so the sum still equals the
  // one checked as next_reservoir.
  f->reservoir_bytes = static_cast<int32_t>(f->reservoir_bytes - (int64_t{granule_bits} + anc_written_bits + stuffing) / 8 + slot_bits / 8);
  // These zeros bring the main data to a byte boundary, so the marker and ancillary bytes that
  // follow start on one.
  write_zeros(f->main, stuffing);
  if (marker) {
    const int64_t position = marker_block_write(f);
    if (marker_position != nullptr) *marker_position = position;
    *marker_request = 0;
  }
  // Without a packet built for this frame, mode 1 sends zeros rather than the previous packet.
  for (int32_t i = 0; i < anc_bytes; ++i) {
    uint8_t byte = 0;
    if (ancillary_mode == 0) {
      // ancillary is not null here, since mode 0 with bytes to send and no buffer was refused
      // earlier.
      byte = ancillary[i];
    } else if (i < packet_bytes) {
      byte = f->packet[i];
    }
    bitring_write(f->main, byte, 8);
  }
  // May emit several frames or none: a frame leaves only once the main ring holds its whole slot,
  // which later frames may have to fill.
  const int32_t emitted = frame_assemble(&f->queue, f->settings.crc, f->header_side_bits, slot_bits, output, capacity);
  if (emitted < 0) return kFormatInternalError;
  *bytes_emitted = emitted;
  return granule_bits + anc_written_bits + f->header_side_bits + stuffing;
}

// capacity should cover all waiting frames. Those that do not fit stay queued, and the result is
// still 0.
int32_t formatter_flush(FrameFormatter* f, uint8_t* output, std::size_t capacity, int32_t* bytes_emitted) {
  const int32_t n = frame_assemble_flush(&f->queue, f->settings.crc, output, capacity);
  *bytes_emitted = n < 0 ? 0 : n;
  return n < 0 ? 1 : 0;
}

const int32_t* formatter_emitted(const FrameFormatter* f, int32_t* count) {
  *count = std::min(f->queue.emitted_count, kEmittedListSize);
  return f->queue.emitted_bytes;
}

void formatter_clear_emitted(FrameFormatter* f) { frame_queue_clear_emitted(&f->queue); }

// Includes header and CRC, unlike the field of the same name: 32 + 16 + 256 = 304 for MPEG-1
// stereo with CRC.
int32_t side_info_bits(const FrameFormatter* f) { return f->header_side_bits; }

}  // namespace mp3
