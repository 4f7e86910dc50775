// psy_granule and the model's lifecycle. The lite model (scalefactor bands as partitions) is the one
// the encoder runs; the analysis switch selects the FFT model.
#include <cmath>
#include <cstring>

#include "mp3/core/mdct.h"
#include "mp3/core/psy_masking.h"
#include "mp3/core/psy_model.h"
#include "mp3/core/quant_kernels.h"
#include "mp3/core/stereo_decisions.h"
#include "mp3/front/aligned_memory.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

// In both models the attack detector reads 144 pairs ahead of the filterbank: 144 - 0 for the lite
// model and 896 - 752 for the FFT model. Changing one constant alone breaks that alignment and the
// fixed value psy_delay returns.
constexpr int32_t kLiteLookahead = 144;
constexpr int32_t kFftLookahead = 896;
constexpr int32_t kFftFilterbankOffset = 752;

void free_channel(PsyChannel& ch) {
  attack_state_free(ch.attack);
  mem_free(ch.filterbank, "", 0);
  for (int i = 0; i < 3; ++i) {
    mem_free(ch.fft[i], "", 0);
    mem_free(ch.power[i], "", 0);
  }
  // Clearing the channel leaves no pointer to the released buffers behind.
  ch = PsyChannel{};
}

}  // namespace

// Allocates but does not configure: psy_init must follow before any granule runs. The state starts
// zeroed, so on failure the pointers not yet reached are still null and psy_destroy can release a
// half-built state. The caller then sees a null *out and a return of 1.
int32_t psy_create(PsyState** out, const PsySettings& settings) {
  *out = nullptr;
  auto* s = static_cast<PsyState*>(mem_alloc_zeroed(1, sizeof(PsyState), "", 0));
  if (s == nullptr) return 1;
  s->spreading = psy_spreading_table();
  bool ok = s->spreading != nullptr && hann_window(&s->hann, kHannLength) == 0;
  const int32_t channels = settings.channels < 0 ? 0 : (settings.channels > 2 ? 2 : settings.channels);
  for (int32_t c = 0; ok && c < channels; ++c) {
    PsyChannel& ch = s->channel[c];
    ok = attack_state_alloc(&ch.attack) == 0;
    ch.filterbank = ok ? static_cast<PolyphaseState*>(mem_alloc_zeroed(1, sizeof(PolyphaseState), "", 0)) : nullptr;
    ok = ok && ch.filterbank != nullptr;
    // Three buffers hold the current spectrum and the two before it; psy_long rotates the pointers
    // instead of copying.
    for (int i = 0; ok && i < 3; ++i) {
      ch.fft[i] = static_cast<float*>(mem_alloc_zeroed(1024, sizeof(float), "", 0));
      ch.power[i] = static_cast<float*>(mem_alloc_zeroed(512, sizeof(float), "", 0));
      ok = ch.fft[i] != nullptr && ch.power[i] != nullptr;
    }
  }
  if (!ok) {
    psy_destroy(s);
    return 1;
  }
  *out = s;
  return 0;
}

void psy_destroy(PsyState* s) {
  if (s == nullptr) return;
  for (auto& ch : s->channel) free_channel(ch);
  input_ring_free(&s->ring);
  mem_free(s->spreading, "", 0);
  mem_free(s->hann, "", 0);
  mem_free(s, "", 0);
}

// May run again on the same state, because the ring buffer is replaced and both configurations are
// rebuilt from zero. The channel count may be lower than the one given to psy_create, but not
// higher.
int32_t psy_init(PsyState* s, const PsySettings& settings) {
  if (s == nullptr) return 1;
  if (settings.channels < 1 || settings.channels > 2) return 1;
  // psy_create fills channels in order, so the last requested channel having its attack state
  // shows that the earlier ones have theirs too.
  if (s->channel[settings.channels - 1].attack == nullptr) return 1;
  s->channels = settings.channels;
  s->fft_model = settings.analysis != 0 ? 1 : 0;
  const int32_t lookahead = s->fft_model ? kFftLookahead : kLiteLookahead;
  s->attack_offset = lookahead;
  s->filterbank_offset = s->fft_model ? kFftFilterbankOffset : 0;
  if (input_ring_init(&s->ring, lookahead) != 0) return 1;
  PsyConfig* configs[2] = {&s->long_config, &s->short_config};
  for (int32_t k = 0; k < 2; ++k) {
    PsyConfig& c = *configs[k];
    // This wipes the shared table pointers as well, so they are assigned again before
    // psy_configure runs.
    c = PsyConfig{};
    c.mid_side_enabled = settings.mid_side;
    c.fft_model = s->fft_model;
    c.spreading = s->spreading;
    c.hann = s->hann;
    const int32_t bit_rate = s->fft_model ? settings.max_bit_rate : settings.bit_rate;
    if (psy_configure(bit_rate, settings.sample_rate, settings.bandwidth, k == 0 ? 0 : 2, &c) != 0) return 1;
    // Applied after psy_configure, so the caller's switch has the last word on intensity stereo.
    if (settings.intensity_off) c.intensity_enabled = 0;
    float scratch[kPsyMaxPartitions];
    psy_partitions_init(k == 0 ? 576 : 192, settings.sample_rate, c.partition_count, c.partition_starts,
                        s->fft_model, c.bark_value, &c.bark_resolution, c.norm, scratch, s->spreading, c.slope_down, c.slope_up);
    psy_ath_init(c.partition_count, &c);
  }
  input_ring_reset(&s->ring);
  const int32_t version = s->long_config.version_index;
  // MPEG-2 and 2.5 positions step by 2^-1/2, which is what intensity_scale 1 tells the decoder.
  s->intensity_scale = version == 0 ? 0 : 1;
  for (int32_t c = 0; c < s->channels; ++c) {
    PsyChannel& ch = s->channel[c];
    s->width_factor[c] = 1.0f;
    ch.block_type = 0;
    ch.previous_block_type = 0;
    attack_state_reset(ch.attack);
    polyphase_reset(ch.filterbank);
    mdct_overlap_clear(ch.mdct_input);
    // No granule came before the first: its pre-echo memory must not limit anything. Zeroed
    // memory would pull the first granule's thresholds down to the pre-echo floor (a fraction of
    // its own), so it starts as "no limit", as it is set again after a start or stop block.
    vec_fill(1e20f, ch.previous_threshold, kPsyMaxPartitions);
    // Intensity positions belong to the channel pair, so they are set up once, with the second
    // channel. A previous kind of -1 means no granule has been seen yet, which keeps psy_granule
    // from converting positions that have no origin.
    if (c == 1) {
      vec_fill_int(version == 0 ? 3 : 0, s->intensity_positions, 39);
      s->previous_kind[0] = s->previous_kind[1] = -1;
    }
    if (s->fft_model) {
      vec_fill(0.0f, ch.segment_energy, 12);
      ch.segment_x = ch.segment_y = 0.0f;
      vec_fill(0.0f, ch.fft[1], 1024);
      vec_fill(0.0f, ch.fft[2], 1024);
      vec_fill(0.0f, ch.power[1], 512);
      vec_fill(0.0f, ch.power[2], 512);
    }
  }
  s->sticky_ms = 0;
  segment_weights_init();
  return 0;
}

int32_t psy_input(PsyState* s, const float* pairs, int32_t count) {
  input_ring_write(&s->ring, pairs, count);
  return 0;
}

float* psy_input_ptr(PsyState* s) { return input_ring_at(&s->ring, s->filterbank_offset, 0); }

// New input first lands at the ring's lookahead, which is 144 pairs past the filterbank's read
// point in both models, so the value does not depend on the state.
int32_t psy_delay(const PsyState*) { return 144; }

int32_t psy_intensity_scale(const PsyState* s) { return s->intensity_scale; }

// Copies one channel's results into the layout the later stages use. Long blocks copy straight
// across; short blocks are regrouped from window-major storage (13 * w + b) to band-major order (3
// * b + w), so the three windows of a band lie side by side.
void psy_channel_result(const PsyChannel& ch, const PsyConfig& cfg, PsyChannelResult* r) {
  const int32_t B = cfg.bands_below_lowpass;
  r->block_type = ch.block_type;
  if (ch.block_type != kBlockShort) {
    r->windows = 1;
    r->band_count = 22;
    r->coded_bands = B;
    std::memcpy(r->band_start, cfg.band_starts, sizeof(int32_t) * 23);
    std::memcpy(r->band_energy, ch.energy, sizeof(float) * 22);
    std::memcpy(r->mid_side_energy, ch.ms_energy, sizeof(float) * 22);
    std::memcpy(r->allowed_distortion, ch.allowed, sizeof(float) * 22);
    std::memcpy(r->lines, ch.spectrum, sizeof(float) * 576);
    return;
  }
  r->windows = 3;
  r->band_count = 39;
  r->coded_bands = 3 * B;
  for (int32_t b = 0; b < 13; ++b) {
    const int32_t width = cfg.band_starts[b + 1] - cfg.band_starts[b];
    for (int32_t w = 0; w < 3; ++w) {
      const int32_t i = 3 * b + w;
      const int32_t start = 3 * cfg.band_starts[b] + w * width;
      r->band_start[i] = start;
      r->band_energy[i] = ch.energy[13 * w + b];
      r->mid_side_energy[i] = ch.ms_energy[13 * w + b];
      r->allowed_distortion[i] = ch.allowed[13 * w + b];
      std::memcpy(r->lines + start, ch.spectrum + 192 * w + cfg.band_starts[b], sizeof(float) * std::size_t(width));
    }
  }
  // Closing edge, 3 * 192, so that band_start[b + 1] is valid for the last band too.
  r->band_start[39] = 576;
}

// Needs the layout from psy_channel_result: because windows are interleaved there, band_start[b +
// 1] ends band b for short blocks as well. The sum starts slightly above zero, so a silent band
// does not give a zero root sum.
void band_stats(PsyChannelResult* r) {
  for (int32_t b = 0; b < r->coded_bands; ++b) {
    double roots = 1e-10;
    float peak = 0.0f;
    for (int32_t k = r->band_start[b]; k < r->band_start[b + 1]; ++k) {
      const float a = std::fabs(r->lines[k]);
      roots += std::sqrt(double(a));
      peak = a > peak ? a : peak;
    }
    r->band_root_sum[b] = float(roots);
    r->band_max[b] = peak;
  }
}

// One table logarithm serves the model and the quantiser.
float approx_log2(float x) { return fast_log2(x); }

// Estimates how many lines of a band carry its energy, from the root sum that band_stats left.
// Four lines of amplitude 16 give E = 1024 and a root sum of 16; 16 / (1024 / 4)^(1/4) = 4, so all
// four count. With one such line and three zeros it is 4 / 64^(1/4) = 1.41, rounded to 1.
void band_level_estimate(const PsyChannelResult& r, BandEstimate* est) {
  for (int32_t b = 0; b < r.coded_bands; ++b) {
    const float E = r.band_energy[b], A = r.allowed_distortion[b];
    const int32_t w = r.band_start[b + 1] - r.band_start[b];
    if (E > A) {
      est->log2_energy[b] = 0.5f * fast_log2(E * E);
      // Over a band's lines the sum of square roots is at most w (E / w)^(1/4), so the estimate
      // never exceeds the band's width; a vanishing energy would otherwise make it huge, and a
      // value that is not a number counts no line.
      const double lines = r.band_root_sum[b] / std::pow(double(E) / w, 0.25);
      est->estimated_lines[b] = lines >= w ? w : (lines > 0.0 ? int32_t(std::lround(lines)) : 0);
    } else {
      est->log2_energy[b] = 0.0f;
      est->estimated_lines[b] = 0;
    }
  }
  est->pe_offset = r.block_type == kBlockShort ? 125 : 0;
}

// Perceptual entropy per band from the log ratio of energy to allowed distortion, times the
// estimated lines. It relies on log2_energy and estimated_lines from band_level_estimate: a band
// that was masked then has zero lines and keeps adding nothing, even if its allowed distortion is
// lowered later.
void pe_estimate(BandEstimate* est, const float* energy, const float* allowed, int32_t coded) {
  float pe = float(est->pe_offset), constant = float(est->pe_offset);
  int32_t active = 0;
  for (int32_t b = 0; b < coded; ++b) {
    float band_pe = 0.0f, band_constant = 0.0f;
    int32_t band_active = 0;
    if (energy[b] > allowed[b]) {
      const float ld = est->log2_energy[b];
      const float L = ld - 0.5f * fast_log2(allowed[b] * allowed[b]);
      const float w = float(est->estimated_lines[b]);
      // Below a ratio of 8 (L = 3) a flatter line takes over; both branches give about 3 per line
      // at the joint, so there is no jump. For w = 10, L = 2 gives 24.4 with 6 active lines, and L
      // = 4 gives 40 with 10. The constant part leaves out the allowed distortion, so pe is
      // roughly constant_part - active_lines * log2(allowed).
      if (L < 3.0f) {
        band_pe = (1.3219281f + 0.5593573f * L) * w;
        band_constant = (1.3219281f + 0.5593573f * ld) * w;
        band_active = int32_t(w * 0.5593573f + 0.5f);
      } else {
        band_pe = L * w;
        band_constant = ld * w;
        band_active = est->estimated_lines[b];
      }
    }
    est->pe[b] = band_pe;
    est->constant_part[b] = band_constant;
    est->active_lines[b] = band_active;
    pe += band_pe;
    constant += band_constant;
    active += band_active;
  }
  est->pe_sum = pe;
  est->constant_part_sum = constant;
  est->active_line_sum = active;
}

// Run this again after changing allowed distortions. The node's totals restart from zero, so they
// cover just the channels in [first, end), while estimates outside that range keep their old
// values.
void pe_recompute(GranuleRecord* node, PsyResult* result, int32_t first, int32_t end) {
  node->pe_total = 0.0f;
  node->constant_part_total = 0.0f;
  node->active_line_total = 0;
  for (int32_t c = first; c < end; ++c) {
    PsyChannelResult& r = result->channel[c];
    BandEstimate& est = node->estimate[c];
    pe_estimate(&est, r.band_energy, r.allowed_distortion, r.coded_bands);
    node->pe_total += est.pe_sum;
    node->constant_part_total += est.constant_part_sum;
    node->active_line_total += est.active_line_sum;
    r.entropy = est.pe_sum;
  }
}

// Analyses one granule of 576 pairs that must already be in the ring. Transforms depend on the
// block types, and these are settled for both channels together, so detection and filterbank run
// for every channel before any thresholds are computed.
int32_t psy_granule(PsyState* s, int32_t g, GranuleRecord* record, int32_t unpaired) {
  const int32_t channels = s->channels;
  for (int32_t c = 0; c < channels; ++c) {
    block_type_decide(s->channel[c].attack, input_ring_at(&s->ring, s->attack_offset, c));
    if (s->fft_model) segment_energies(&s->channel[c], input_ring_at(&s->ring, 0, c));
  }
  for (int32_t c = 0; c < channels; ++c) {
    PsyChannel& ch = s->channel[c];
    mdct_overlap_shift(ch.mdct_input);
    polyphase_analysis(ch.filterbank, input_ring_at(&s->ring, s->filterbank_offset, c), ch.mdct_input);
  }
  int32_t bt[2] = {0, 0};
  block_type_pair(s->channel[0].attack, channels > 1 ? s->channel[1].attack : nullptr, channels, !unpaired, &bt[0],
                  &bt[1]);
  // Channel 0 has to finish first: channel 1's pass reads its spectrum and energies for the
  // mid/side and intensity measures.
  for (int32_t c = 0; c < channels; ++c) {
    psy_hook();
    PsyChannel& ch = s->channel[c];
    ch.block_type = bt[c];
    const int32_t is_short = bt[c] == kBlockShort ? 1 : 0;
    const PsyConfig& cfg = is_short ? s->short_config : s->long_config;
    // Stored positions use the band layout of the previous block kind, so a change between long
    // and short needs a conversion first. Going to short, the source is the long set at index 0;
    // going to long, it is the last window's set at 26.
    if (c == 1 && cfg.intensity_enabled && s->previous_kind[1] >= 0 && s->previous_kind[1] != is_short) {
      is_positions_convert(cfg.version_index, s->previous_kind[1], is_short,
                           is_short ? s->intensity_positions : s->intensity_positions + 26, s->intensity_positions);
      // The conversion yields one set of 13, which serves as the starting point for all three
      // windows.
      if (is_short) {
        std::memcpy(s->intensity_positions + 13, s->intensity_positions, sizeof(int32_t) * 13);
        std::memcpy(s->intensity_positions + 26, s->intensity_positions, sizeof(int32_t) * 13);
      }
    }
    s->previous_kind[c] = is_short;
    if (s->fft_model)
      is_short ? psy_short(s, c) : psy_long(s, c, input_ring_at(&s->ring, 0, c));
    else
      is_short ? psy_lite_short(s, c, cfg) : psy_lite_long(s, c, cfg);
  }
  // Done after the last ring read of the granule, since every offset above is relative to the read
  // position.
  input_ring_advance(&s->ring, 576);

  PsyResult* result = record->psy;
  // The queue's records alternate, so every flag is written afresh; the frame's intensity decision
  // lives in the state from its first granule to its second.
  result->mid_side = 0;
  result->intensity = 0;
  if (g == 0) s->frame_intensity = 0;
  // Joint stereo compares the channels band by band, which needs the same band layout on both
  // sides.
  if (channels == 2 && bt[0] == bt[1]) {
    const PsyConfig& cfg = bt[0] == kBlockShort ? s->short_config : s->long_config;
    const int32_t B = cfg.bands_below_lowpass;
    PsyChannel& l = s->channel[0];
    PsyChannel& r = s->channel[1];
    const int32_t bounds_ms[3] = {s->intensity_bound[0], s->intensity_bound[1], s->intensity_bound[2]};
    if (cfg.mid_side_enabled)
      result->mid_side = stereo_ms_decide(cfg.windows, l.energy, r.energy, l.ms_energy, r.ms_energy, l.spectrum,
                                          r.spectrum, l.allowed, r.allowed, &s->sticky_ms, g, bounds_ms,
                                          cfg.band_starts) != 0;
    for (int32_t w = 0; w < cfg.windows; ++w) {
      result->channel[0].band_limit[w] = B;
      result->channel[1].band_limit[w] = s->intensity_bound[w];
    }
    // Decided in granule 0 and kept for granule 1, which follows the frame's choice even when its
    // own bounds differ.
    if (g == 0 && cfg.intensity_enabled)
      for (int32_t w = 0; w < cfg.windows; ++w)
        if (s->intensity_bound[w] < B) s->frame_intensity = 1;
    result->intensity = s->frame_intensity;
    if (result->intensity) {
      // Changes the channels' spectra, energies and allowed distortions in place, so it has to
      // come before psy_channel_result copies them.
      intensity_apply(cfg.version_index, l.energy, r.energy, l.spectrum, r.spectrum, l.allowed, r.allowed, s->k_right,
                      s->k_left, s->cross, result->channel[1].band_limit, B, cfg.band_starts, cfg.windows);
      for (int32_t w = 0; w < cfg.windows; ++w)
        for (int32_t b = 0; b < B; ++b)
          result->intensity_position[cfg.windows == 3 ? 3 * b + w : b] = s->intensity_positions[13 * w + b];
    }
  }
  record->short_block = 0;
  // The order matters: the copy supplies the lines, band_stats the root sums, and
  // band_level_estimate the figures pe_recompute works from.
  for (int32_t c = 0; c < channels; ++c) {
    const PsyConfig& cfg = bt[c] == kBlockShort ? s->short_config : s->long_config;
    psy_channel_result(s->channel[c], cfg, &result->channel[c]);
    band_stats(&result->channel[c]);
    band_level_estimate(result->channel[c], &record->estimate[c]);
    if (bt[c] == kBlockShort) record->short_block = 2;
  }
  pe_recompute(record, result, 0, channels);
  // Kept apart because a later pe_recompute overwrites pe_total.
  record->pe_total_for_statistics = record->pe_total;
  return 0;
}

}  // namespace mp3
