#pragma once
// The psychoacoustic model as the granule driver of the core uses it: create, init, input, one
// granule, destroy; plus the per-granule estimates it hands to quantisation.
#include <cstdint>

#include "mp3/core/granule_records.h"
#include "mp3/core/psy_state.h"

namespace mp3 {

int32_t psy_create(PsyState** out, const PsySettings& settings);
int32_t psy_init(PsyState* state, const PsySettings& settings);
void psy_destroy(PsyState* state);
int32_t psy_input(PsyState* state, const float* pairs, int32_t count);
float* psy_input_ptr(PsyState* state);
int32_t psy_delay(const PsyState* state);
int32_t psy_granule(PsyState* state, int32_t granule, GranuleRecord* record, int32_t unpaired);
// The intensity_scale bit that the MPEG-2/2.5 intensity positions of this model assume; the
// quantised record must carry it for the right channel (QuantRecord::intensity_scale).
int32_t psy_intensity_scale(const PsyState* state);
// The point where a variant of the model would look at each channel, and at each new quantised
// record, before the granule is analysed; this model has nothing to do there.
inline void psy_hook() {}

void psy_channel_result(const PsyChannel& channel, const PsyConfig& config, PsyChannelResult* result);
void band_stats(PsyChannelResult* result);
void band_level_estimate(const PsyChannelResult& result, BandEstimate* estimate);
float approx_log2(float x);

// Perceptual entropy of one channel's coded bands, and of the channels first to end - 1 of a
// granule (node totals and each channel's entropy field).
void pe_estimate(BandEstimate* estimate, const float* energy, const float* allowed, int32_t coded_bands);
void pe_recompute(GranuleRecord* node, PsyResult* result, int32_t first, int32_t end);

}  // namespace mp3
