// Quantisation of the six-channel parameters into the delay line, and the coding of one packet's
// slots (level differences, then coherence) into the payload.
#pragma once

#include <cstdint>

#include "mp3/surround/bit_writer.h"
#include "mp3/surround/surround_context.h"

namespace mp3 {

// index = trunc(x (levels - 1) / (2 range) + (levels - 1) / 2 + 0.5), limited to [0, levels - 1].
void surround_quantise_uniform(int32_t* out, float range, int32_t end_band, int32_t start_band, int32_t levels,
                               const float* in);
// index = trunc(x (levels - 1) / range + 0.5), limited to [0, levels - 1].
void surround_quantise_unipolar(int32_t* out, float range, int32_t end_band, int32_t start_band, int32_t levels,
                                const float* in);

// Quantises the analysed block `block` of the current call into its delay-line slot.
void surround_quantise_block(BitWriter* writer, const SurroundContext* context, SurroundParamState* state,
                             int32_t block);

// Codes the packet's slots of one kind (kParamLevels or kParamCoherence) and moves that kind's part
// of the delay line on by one packet. Returns 1.
int32_t surround_param_frame_write(BitWriter* writer, const SurroundContext* context, SurroundParamState* state,
                                   int32_t kind);

// 1, or 0 when the coder cannot be set up. The sink is optional (the encoder has none).
int32_t surround_coder_init(SurroundCoder* coder, std::ostream* sink, const SurroundContext* context);
// Builds the statistics' Huffman codes (kept in the coder for inspection only) and releases the coder.
void surround_coder_close(SurroundCoder* coder);

}  // namespace mp3
