// The records that carry one granule from stage to stage of the Layer III core. They hold no
// behaviour; each field's comment names the stage that computes it.
#pragma once

#include <cstdint>

namespace mp3 {

inline constexpr int32_t kGranuleLines = 576;
inline constexpr int32_t kLongBands = 22;
inline constexpr int32_t kShortBands = 13;
inline constexpr int32_t kBandSlots = 39;     // 3 windows x 13 short bands, enough for 22 long
inline constexpr int32_t kBandArray = 40;     // band arrays carry one spare (the end line)
inline constexpr int32_t kQuantBuffer = 580;  // 576 values and 4 spare for pair-wise reads
inline constexpr int32_t kAncillaryBytesMax = 268;
// Mode 1 packets: marker 0xA5, a length byte (so at most 255 bytes), the data and a checksum.
inline constexpr int32_t kAncillaryPacketMax = 255;
inline constexpr int32_t kAncillaryPacketOverhead = 3;
inline constexpr int32_t kScalefactorZero = -9999;  // band quantised to zero (rate loop only)

// Block types of Layer III.
inline constexpr int32_t kBlockNormal = 0;
inline constexpr int32_t kBlockStart = 1;
inline constexpr int32_t kBlockShort = 2;
inline constexpr int32_t kBlockStop = 3;

struct StereoPreproc;  // stereo pre-processing state of the stage that owns it

// Per-channel estimate held in the look-ahead queue element.
struct BandEstimate {
  float log2_energy[kBandArray];
  int32_t estimated_lines[kBandSlots];
  int32_t pe_offset;  // 125 for short blocks, else 0
  float pe[kBandArray];
  float constant_part[kBandArray];
  int32_t active_lines[kBandArray];
  float pe_sum;
  float constant_part_sum;
  int32_t active_line_sum;
};

struct PsyChannelResult {
  int32_t block_type;   // 0..3
  int32_t windows;      // 1 or 3
  int32_t band_count;   // 22 long, 39 short
  int32_t coded_bands;  // bands below the low-pass (3 x B for short)
  // Long: 22 starts and the end; short: per band its start in windows 0, 1, 2 of the interleaved
  // layout, then the end 576.
  int32_t band_start[kBandArray];
  float band_energy[kBandArray];
  float mid_side_energy[kBandArray];
  float allowed_distortion[kBandArray];
  float band_root_sum[kBandArray];
  float band_max[kBandArray];
  float lines[kGranuleLines];  // band order; short: per band window 0, 1, 2
  int32_t band_limit[3];       // per window: B, or the intensity bound for channel 1
  float entropy;
};

struct PsyResult {
  int32_t mid_side;                  // 1 = mid/side
  int32_t intensity;                 // intensity stereo in use
  int32_t intensity_position[kBandArray];  // channel 1; short: entry 3b + w
  PsyChannelResult channel[2];
  StereoPreproc* stereo_preproc;     // or null
  int32_t sample_count;              // 0 for a granule of the drain
};

// One element of the look-ahead queue.
struct GranuleRecord {
  PsyResult* psy;  // or null
  GranuleRecord* next;
  GranuleRecord* previous;
  int32_t analysed;     // 1 once the model has analysed the granule, 0 after recycling
  int32_t short_block;  // 2 when either channel is short, else 0
  BandEstimate estimate[2];
  float pe_total;
  float pe_total_for_statistics;
  float constant_part_total;
  int32_t active_line_total;
  int32_t ancillary_length;  // bytes of the caller's pending data this granule carries
  uint8_t ancillary[kAncillaryBytesMax];
};

// How the quantised values of one channel split into regions, and what each costs.
struct RegionInfo {
  int32_t zero_lines;     // lines of the zero region at the top (even)
  int32_t count1;         // quadruples
  int32_t count1_table;   // 0 = A, 1 = B
  int32_t count1_bits;
  int32_t big_values;     // pairs
  int32_t region_count;   // 3 for block type 0, else 2
  int32_t region0_count;  // bands of region 0, minus one
  int32_t region1_count;  // bands of region 1, minus one
  int32_t table_select[3];
  int32_t region_bits[3];
  int32_t region_pairs[3];
  int32_t big_value_bits;
  int32_t total_bits;  // big values and count1
};

// One quantised granule, both channels (entries are [channel], channel 0 first).
struct QuantRecord {
  int32_t granule_bits;
  int32_t channel_bits[2];
  int32_t values[2][kQuantBuffer];      // signed, line order
  int32_t band_max[2][kBandSlots];
  int32_t scalefactor[2][kBandSlots];
  int32_t global_gain[2];               // the bitstream value is this + 150
  int32_t subblock_gain[2][3];
  int32_t scalefac_scale[2];
  int32_t scalefac_compress[2];         // 4 bits MPEG-1, 9 bits MPEG-2 (intensity_scale bit 0)
  int32_t sfb_count[2][4];              // scalefactor band counts per group
  int32_t sfb_length[2][4];             // bits per scalefactor, per group
  int32_t part2_3_length[2];
  int32_t preflag[2];
  int32_t block_type[2];
  RegionInfo region[2];
  // MPEG-2 and 2.5 intensity right channel: the intensity_scale bit that the position table of
  // the stereo decisions assumed; the formatter writes it as the lowest bit of scalefac_compress.
  int32_t intensity_scale[2];
};

}  // namespace mp3
