// The encoder library's six-channel path: every block of 576 samples per channel (L, R, C, LFE,
// Ls, Rs) becomes a stereo downmix for the Layer III core, and a packet of quantised spatial
// parameters (level differences and coherence per band) that travels as ancillary data.
#pragma once

#include <cstdint>

#include "mp3/surround/surround_context.h"

namespace mp3 {

// Sample layouts the analysis reads and writes; the encoder uses interleaved floats.
enum SurroundSampleLayout : int32_t {
  kSurroundInterleavedFloat = 0,
  kSurroundPlanarFloat = 1,  // one plane per channel, `stride` samples apart
  kSurroundInterleavedInt16 = 2,
};

// 0, or -1 (context null) when memory runs out.
int32_t surround_context_new(SurroundContext** context);

// 1 on success, 0 on failure (memory, a band layout of 100 bands, an unknown variant, a core delay
// beyond three blocks, uneven window sizes). The path is enabled only for 6 channels in and 2 out.
int32_t surround_init(SurroundContext* context, int32_t rate, int32_t channels, int32_t output_channels,
                      int32_t core_delay, int32_t variant);

// One call's worth of samples: `count` interleaved floats of all channels (at most one packet of
// blocks). Writes the stereo downmix (frames x 2 floats) and the packet (at most 255 bytes).
// Returns 1, or 0 when there is no context, it cannot be initialised, it is not enabled, the
// analysis fails, or the payload does not fit its packet.
int32_t surround_encode_frame(SurroundContext* context, const float* samples, int32_t count, int32_t rate,
                              int32_t channels, int32_t output_channels, int32_t variant, int32_t core_delay,
                              uint8_t* packet, int32_t* packet_size, float* downmix, int32_t* downmix_count);

// The delay the path adds, in samples; 0 without a context.
int32_t surround_delay(const SurroundContext* context);

// Releases the coder and every buffer and clears the reference. 0, or -1 without a context.
int32_t surround_close(SurroundContext** context);

// One block: reads the block at `input`, writes block-length samples per output channel at
// `output`. `*_stride` is the distance between planes in samples (planar layouts only).
// Returns 1, or 0 for an unsupported parameter or channel setup.
int32_t surround_analyse_block(SurroundContext* context, const void* input, int32_t input_layout,
                               int32_t input_stride, void* output, int32_t output_layout, int32_t output_stride);

}  // namespace mp3
