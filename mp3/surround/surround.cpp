/*
 * Drives the six-channel path from set-up to finished packet. The first encoding call initialises
 * the context, and later calls reuse that configuration whatever rate or variant they pass. Each
 * call then analyses its blocks one by one, quantises each into the delay line, codes levels and
 * coherence through the context's bit writer, and wraps the bytes into a packet. Filters, smoothed
 * values and the delay line persist between calls, so blocks must arrive in stream order.
 */
#include "mp3/surround/surround.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3/front/aligned_memory.h"
#include "mp3/surround/packet.h"
#include "mp3/surround/param_coding.h"
#include "mp3/surround/param_frame.h"

namespace mp3 {

namespace {

struct Variant {
  int32_t blocks_per_packet, hop, transform, window;
};
constexpr Variant kVariants[] = {{2, 576, 1024, 1024}, {2, 512, 1024, 1024}, {4, 512, 1024, 1024}, {2, 588, 2048, 1176}};

void configure(SurroundConfig& c, int32_t rate, const Variant& v, int32_t core_delay) {
  c.parameter_flags = kSurroundLevelDifferences | kSurroundCoherence;
  c.input_channels = kSurroundChannels;
  c.analysed_channels = kSurroundChannels;
  c.reference_channel = 0;
  c.lfe_channel = 3;
  c.rate = rate;
  c.blocks_per_packet = v.blocks_per_packet;
  c.hop = v.hop;
  c.transform_size = v.transform;
  c.window_length = v.window;
  c.sub_blocks = 1;
  c.level_range = 24.0f;
  c.delay_range = static_cast<int32_t>(double(rate) * 0.0004);
  c.level_steps = 17;
  c.coherence_steps = 8;
  c.parameter_resolution = 2.0f;
  c.parameter_start_hz = 200.0f;
  c.parameter_min_width = 1;
  c.correction_resolution = 0.5f;
  c.correction_start_hz = 1.0f;
  c.correction_min_width = 5;
  c.energy_correction = 1;
  c.downmix_mode = 2;
  c.low_band_start = 0;
  // The bits that one hop lasts for at 20000 bits per second: 576 samples at 44100 Hz give 261.
  c.level_bit_budget = static_cast<int32_t>(int64_t(v.hop) * 20000 / rate);
  c.independent = 1;
  c.core_delay = core_delay;
}

// The window is applied twice, before the forward and after the inverse transform, so its squares,
// summed over overlapping blocks, must be 1. Returns 0 for a length that does not fit the
// transform or is no multiple of the hop.
int32_t build_window(SurroundContext* s) {
  const int32_t n = s->config.transform_size, hop = s->config.hop, length = s->config.window_length;
  std::fill(std::begin(s->window), std::end(s->window), 0.0f);
  if (n < 2 * hop) {
    // Power-complementary halves over the overlap of consecutive blocks, flat between.
    const int32_t overlap = n - hop;
    // With 1024 points and a hop of 576 the overlap is 448: a sine rise over 448 samples, 128
    // samples of 1, then a cosine fall over 448, so sin^2 + cos^2 = 1 where blocks meet.
    for (int32_t i = 0; i < n; ++i) {
      if (i < overlap) s->window[i] = float(std::sin(M_PI * i / (2.0 * overlap)));
      else if (i < hop) s->window[i] = 1.0f;
      else s->window[i] = float(std::sin(M_PI * (overlap + (i - hop)) / (2.0 * overlap)));
    }
    return 1;
  }
  if (length > n || length % hop != 0) return 0;
  // A window shorter than the transform is centred between zeros: 1176 in 2048 starts at 436. The
  // scale offsets the number of overlapping windows and is 1 when the length is two hops.
  const int32_t start = (n - length) / 2;
  const double scale = std::sqrt(2.0 * hop / length);
  for (int32_t i = 0; i < length; ++i) s->window[start + i] = float(std::sin(M_PI * i / length) * scale);
  return 1;
}

void release(SurroundContext* s) {
  surround_band_layout_free(&s->parameter_bands);
  surround_band_layout_free(&s->correction_bands);
  surround_fft_free(&s->fft);
}

}  // namespace

// Zeroed memory matters: it marks the context as uninitialised and makes the sample history start
// as silence.
int32_t surround_context_new(SurroundContext** context) {
  *context = static_cast<SurroundContext*>(mem_alloc_zeroed(1, sizeof(SurroundContext), "", 0));
  return *context != nullptr ? 0 : -1;
}

int32_t surround_init(SurroundContext* s, int32_t rate, int32_t channels, int32_t output_channels, int32_t core_delay,
                      int32_t variant) {
  if (s == nullptr) return 0;
  if (s->initialised) return 1;
  if (variant < 0 || variant >= int32_t(std::size(kVariants)) || rate <= 0) return 0;
  const Variant& v = kVariants[variant];
  SurroundConfig& c = s->config;
  configure(c, rate, v, core_delay);
  s->enabled = channels == kSurroundChannels && output_channels == kSurroundOutputChannels;

  // The core delay is rounded up to whole blocks. A delay of 1105 with a hop of 576 gives 2
  // blocks, a pad of 47 and a history of 576 + 47 = 623 samples.
  s->delay_blocks = core_delay > 0 ? (core_delay + c.hop - 1) / c.hop : 0;
  if (s->delay_blocks > kSurroundMaxDelayBlocks) return 0;
  s->pad = core_delay > 0 ? s->delay_blocks * c.hop - core_delay : 0;
  s->history = std::max(c.hop, c.transform_size - c.hop) + s->pad;
  if (s->history + c.hop > kSurroundTimeLength) return 0;
  s->reported_delay = s->delay_blocks * c.hop + c.transform_size / 2 + c.hop;
  // One-pole smoothing factors with time constants of about 50 ms and 80 ms; a hop of 576 at 44100
  // Hz gives about 0.26 and 0.16.
  s->alpha_coherence = float(c.hop) / (float(rate) * 0.05f);
  s->alpha_gain = float(c.hop) / (float(rate) * 0.08f);

  // The coder comes last because the band layouts must exist when it receives the context. After a
  // failure the context stays uninitialised, so the next encoding call tries again.
  if (!surround_band_layout(&s->parameter_bands, rate, c.transform_size, c.parameter_resolution, c.parameter_start_hz,
                            c.parameter_min_width, false) ||
      !surround_band_layout(&s->correction_bands, rate, c.transform_size, c.correction_resolution,
                            c.correction_start_hz, c.correction_min_width, true) ||
      !build_window(s) || !surround_fft_init(&s->fft, c.transform_size) ||
      !surround_coder_init(&s->coder, nullptr, s)) {
    release(s);
    return 0;
  }
  for (auto& row : s->gain) std::fill(std::begin(row), std::end(row), 1.0f);
  std::memset(s->active, 1, sizeof(s->active));
  // The starting memories are neutral: 4 is the coarse index of a zero level difference among 9
  // levels, and 7 is the index of coherence 1 among 8 steps.
  for (auto& box : s->params.level_memory) std::fill(std::begin(box), std::end(box), 4);
  std::fill(std::begin(s->params.coherence_memory), std::end(s->params.coherence_memory), 7);
  std::memset(s->params.active_memory, 1, sizeof(s->params.active_memory));
  s->initialised = 1;
  return 1;
}

int32_t surround_encode_frame(SurroundContext* s, const float* samples, int32_t count, int32_t rate, int32_t channels,
                              int32_t output_channels, int32_t variant, int32_t core_delay, uint8_t* packet,
                              int32_t* packet_size, float* downmix, int32_t* downmix_count) {
  *packet_size = 0;
  *downmix_count = 0;
  if (s == nullptr) return 0;
  if (!s->initialised && !surround_init(s, rate, channels, output_channels, core_delay, variant)) return 0;
  if (!s->enabled || channels != s->config.input_channels || count < 0) return 0;
  const SurroundConfig& c = s->config;
  const int32_t frames = count / channels;
  // Only whole blocks are processed, and frames left over are not kept for the next call, so
  // callers should pass multiples of the hop.
  const int32_t blocks = frames / c.hop;
  // The delay line holds one packet of blocks beyond the core's delay.
  if (blocks > c.blocks_per_packet) return 0;

  BitWriter* w = &s->coder.writer;
  bitwriter_put(w, 0, 1);
  bitwriter_put(w, 1, 1);
  bitwriter_put(w, 1, 1);
  bitwriter_put(w, 0, 3);
  bitwriter_put(w, 3, 6);
  for (int32_t b = 0; b < blocks; ++b) {
    if (!surround_analyse_block(s, samples + int64_t(b) * channels * c.hop, kSurroundInterleavedFloat, 0,
                                downmix + int64_t(b) * kSurroundOutputChannels * c.hop, kSurroundInterleavedFloat, 0)) {
      // The writer belongs to the context and outlives this call, so the begun bit sequence is
      // ended on this path too.
      bitwriter_finish(w);
      return 0;
    }
    surround_quantise_block(w, s, &s->params, b);
  }
  // All blocks must be quantised by now, since each of these calls also advances its part of the
  // delay line. Levels go first, which fixes their order in the payload.
  surround_param_frame_write(w, s, &s->params, kParamLevels);
  surround_param_frame_write(w, s, &s->params, kParamCoherence);
  const int64_t bits = bitwriter_finish(w);
  // On this failure the downmix samples are already written and the delay line has advanced, but
  // both output counts remain 0.
  if (bits < 0 || bits / 8 > kSurroundPayloadMaxBytes) return 0;
  const int32_t bytes = int32_t(bits / 8);
  bitwriter_copy_out(w, s->payload, bytes);
  *downmix_count = blocks * c.hop * kSurroundOutputChannels;
  return surround_packet_write(packet, packet_size, s->payload, bytes);
}

int32_t surround_delay(const SurroundContext* s) { return s != nullptr ? s->reported_delay : 0; }

int32_t surround_close(SurroundContext** context) {
  if (context == nullptr || *context == nullptr) return -1;
  SurroundContext* s = *context;
  // Coder set-up is the final step that can fail during initialisation, so an uninitialised
  // context has no open coder to close.
  if (s->initialised) surround_coder_close(&s->coder);
  release(s);
  mem_free(s, "", 0);
  *context = nullptr;
  return 0;
}

}  // namespace mp3
