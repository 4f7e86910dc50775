/*
 * Turns one analysed block's level differences and coherence into small integer indices and stores
 * them in the delay line. Each value is scaled so that its range spans the index steps, then
 * rounded and limited by one shared helper. A block's slot lies ahead by the core's delay in
 * blocks, so its parameters leave correspondingly later than they were measured. The analysis must
 * have filled row 1 of the context's arrays beforehand.
 */
#include <algorithm>
#include <cmath>

#include "mp3/surround/param_coding.h"
#include "mp3/surround/param_frame.h"

namespace mp3 {

namespace {

// Truncates, so callers add 0.5 to round. The negated comparison also sends NaN to index 0.
int32_t limited_index(float value, int32_t levels) {
  // Compared as floats first, so that no out-of-range value reaches the integer conversion.
  if (!(value > 0.0f)) return 0;
  if (value >= float(levels - 1)) return levels - 1;
  return std::clamp(static_cast<int32_t>(value), 0, levels - 1);
}

}  // namespace

// With range 24 and 17 levels a step is 3: an input of 3 gives 1 + 8 + 0.5 = 9.5, hence index 9,
// and 0 gives the middle index 8.
void surround_quantise_uniform(int32_t* out, float range, int32_t end_band, int32_t start_band, int32_t levels,
                               const float* in) {
  for (int32_t b = start_band; b < end_band; ++b)
    out[b] = limited_index(in[b] * float(levels - 1) / (2.0f * range) + float((levels - 1) / 2) + 0.5f, levels);
}

void surround_quantise_unipolar(int32_t* out, float range, int32_t end_band, int32_t start_band, int32_t levels,
                                const float* in) {
  for (int32_t b = start_band; b < end_band; ++b)
    out[b] = limited_index(in[b] * float(levels - 1) / range + 0.5f, levels);
}

void surround_quantise_block(BitWriter* writer, const SurroundContext* context, SurroundParamState* state,
                             int32_t block) {
  const SurroundConfig& c = context->config;
  const int32_t slot_index = block + context->delay_blocks;
  // With a delay of two blocks, blocks 0 and 1 go to slots 2 and 3.
  if (slot_index < 0 || slot_index >= kSurroundSlots) return;
  SurroundSlot& slot = state->slots[slot_index];
  const int32_t bands = context->parameter_bands.count;
  if (c.downmix_mode == 1) bitwriter_put(writer, uint32_t(c.low_band_start), 7);
  for (int32_t ch = 0; ch < kSurroundChannels; ++ch) slot.active[ch] = context->active[0][ch];
  if (c.parameter_flags & kSurroundLevelDifferences) {
    for (int32_t box = 0; box < kSurroundLevelBoxes; ++box) {
      const float* cld = context->level_difference[1][box];
      for (int32_t sub = 0; sub < c.sub_blocks; ++sub) {
        if (box == kSurroundLfeBox) {
          if (c.low_band_start != 0) continue;
          surround_quantise_uniform(slot.fine[box], c.level_range, 1, 0, c.level_steps, cld);
          // The coarse set halves the resolution over the same range: 17 fine levels become 9,
          // with a step of 6 instead of 3.
          surround_quantise_uniform(slot.coarse[box], c.level_range, 1, 0, (c.level_steps + 1) / 2, cld);
        } else {
          surround_quantise_uniform(slot.fine[box], c.level_range, bands, c.low_band_start, c.level_steps, cld);
          surround_quantise_uniform(slot.coarse[box], c.level_range, bands, c.low_band_start,
                                    (c.level_steps + 1) / 2, cld);
        }
      }
    }
  }
  if (c.parameter_flags & kSurroundTimeDelay) {
    const float none[kSurroundMaxBands] = {};
    surround_quantise_uniform(slot.delay, float(c.delay_range), bands, 0, 17, none);
  }
  if (c.parameter_flags & kSurroundCoherence)
    surround_quantise_unipolar(slot.coherence, 1.0f, bands, 0, c.coherence_steps, context->coherence[1]);
}

}  // namespace mp3
