// Granule quantisation and the rate loop: first steps per band from the allowed distortion, a
// global gain and scalefactors, then quantise, count and coarsen until every channel fits its bit
// limit and the 8191 magnitude limit. Also the bit-budget operations the granule driver performs
// around it.
#pragma once

#include <cstdint>

#include "mp3/core/granule_records.h"
#include "mp3/core/quant_state.h"

namespace mp3 {

inline constexpr int32_t kMaxGain = 105;     // bitstream value 255
inline constexpr int32_t kMinGain = -150;    // bitstream value 0
inline constexpr int32_t kMaxPart23 = 4092;

// Group list of the budget groups: count, then each group's channel.
struct StereoGroups {
  int32_t count;
  int32_t channel[2];
};

void stereo_groups_set(StereoGroups* groups, int32_t count);

int32_t quant_record_create(QuantRecord** out);
void quant_record_destroy(QuantRecord* record);

int32_t quant_granule(QuantState* state, GranuleRecord* node, const GranuleRecord* tail, QuantRecord* record,
                      const StereoGroups& groups, int32_t ancillary_bits);

// Rewrites channel `ch` of the record as silence: no values, no scalefactor bits beyond what the
// intensity right channel of MPEG-2 needs.
void quant_record_silence(QuantRecord* record, int32_t ch, int32_t rate_class, bool intensity);

int32_t quant_anc_bits(int32_t ancillary_bits_per_frame, int32_t ancillary_mode, const int32_t* pending,
                       const int32_t* extra_packet, int32_t granules_per_frame);

void reservoir_add(QuantState* state, int32_t bits, int32_t group);
int32_t reservoir_level(const QuantState* state, int32_t group);
void reservoir_clear_credit(QuantState* state, int32_t group);
void reservoir_account(QuantState* state, int32_t bits, int32_t group);

// The stages of the loop, exposed for tests.
void quant_band_steps(const PsyChannelResult& channel, int32_t* steps);
int32_t quant_band_step(int32_t block_type, int32_t band, int32_t scalefactor, int32_t scale, int32_t gain,
                        const int32_t* subblock_gain, int32_t preflag);
void quant_minmax(const int32_t* values, int32_t count, int32_t stride, int32_t* min_out, int32_t* max_out);
int32_t quant_band_max(int32_t coded_bands, const int32_t* band_starts, const int32_t* values, int32_t* maxima);

struct GainResult {
  int32_t gain;
  int32_t subblock_gain[3];
  int32_t scale;
  int32_t preflag;
};
// v: the band entries of quant_band_steps, rewritten as scalefactors; limits: per-band scalefactor
// limits (band refinement only, may be null).
GainResult quant_gain_search(const PsyChannelResult& channel, int32_t* v, const int32_t* counts,
                             const int32_t* lengths, int32_t preflag_allowed, int32_t refinement, int32_t* limits);

}  // namespace mp3
