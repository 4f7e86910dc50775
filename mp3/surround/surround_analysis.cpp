// One block of the six-channel analysis: windowed spectra of every channel, band energies, level
// differences against the left channel, the smoothed L/Ls and R/Rs coherence, and the
// energy-corrected stereo downmix resynthesised by overlap-add.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3/surround/surround.h"

namespace mp3 {

namespace {

// Keeps level ratios and their logarithms finite in silence, and stands in for the LFE energy
// above the first band.
constexpr float kEnergyFloor = 1e-20f;
// Smoothed spectra below this become exactly 0, so that decaying averages do not linger as
// denormal numbers.
constexpr float kSmoothedFloor = 1e-29f;
// Upper limit of the downmix gain, about 1.995 in amplitude or 6 dB.
const float kMaxCorrection = std::pow(10.0f, 0.3f);

// 16-bit input keeps its integer scale, so float input is expected in that scale too; the activity
// threshold depends on it. An unknown layout is read as interleaved float.
float read_sample(const void* data, int32_t layout, int32_t stride, int32_t channels, int32_t frame, int32_t ch) {
  switch (layout) {
    case kSurroundPlanarFloat: return static_cast<const float*>(data)[int64_t(ch) * stride + frame];
    case kSurroundInterleavedInt16: return float(static_cast<const int16_t*>(data)[int64_t(frame) * channels + ch]);
    default: return static_cast<const float*>(data)[int64_t(frame) * channels + ch];
  }
}

void write_sample(SurroundContext* s, void* data, int32_t layout, int32_t stride, int32_t frame, int32_t ch, float v) {
  switch (layout) {
    case kSurroundPlanarFloat: static_cast<float*>(data)[int64_t(ch) * stride + frame] = v; return;
    case kSurroundInterleavedInt16: {
      const float r = v < 0.0f ? v - 0.5f : v + 0.5f;  // half away from zero
      int16_t out;
      // Negated comparisons also catch NaN, which is written as 32767. Testing before the
      // conversion keeps values out of int32_t range from reaching the cast.
      if (!(r < 32768.0f) || !(r > -32769.0f)) {
        ++s->clip_count;
        out = r < 0.0f ? int16_t(-32768) : int16_t(32767);
      } else {
        const int32_t i = static_cast<int32_t>(r);
        if (i > 32767 || i < -32768) ++s->clip_count;
        out = static_cast<int16_t>(std::clamp(i, -32768, 32767));
      }
      static_cast<int16_t*>(data)[int64_t(frame) * kSurroundOutputChannels + ch] = out;
      return;
    }
    default: static_cast<float*>(data)[int64_t(frame) * kSurroundOutputChannels + ch] = v; return;
  }
}

// Mean of re^2 + im^2 over each band of the edge list.
void band_energies(const SurroundBandLayout& layout, const float* re, const float* im, float* energy) {
  // Edges are exclusive upper bounds, so each band begins where the previous one ended and the
  // first begins at bin 0. An empty band gets energy 0.
  int32_t start = 0;
  for (int32_t b = 0; b < layout.count; ++b) {
    const int32_t end = layout.edges[b];
    double sum = 0.0;
    for (int32_t k = start; k < end; ++k) sum += double(re[k]) * re[k] + double(im[k]) * im[k];
    energy[b] = end > start ? float(sum / (end - start)) : 0.0f;
    start = end;
  }
}

// Moves everything on by one hop before new samples arrive. Row 1 holds the current block and row
// 0 the one before, so the copies must come before row 1 is reset or recomputed.
void shift_history(SurroundContext* s) {
  const SurroundConfig& c = s->config;
  const int32_t length = s->history + c.hop;
  for (int32_t ch = 0; ch < c.analysed_channels; ++ch)
    std::memmove(s->time[ch], s->time[ch] + c.hop, sizeof(float) * size_t(length - c.hop));
  for (auto& out : s->output) {
    // Drops the hop already delivered by the previous block; what remains is the overlap still
    // waiting for this block's contribution.
    std::memmove(out, out + c.hop, sizeof(float) * size_t(c.transform_size - c.hop));
    std::fill(out + c.transform_size - c.hop, out + c.transform_size, 0.0f);
  }
  std::memcpy(s->parameter_energy[0], s->parameter_energy[1], sizeof(s->parameter_energy[0]));
  std::memcpy(s->correction_energy[0], s->correction_energy[1], sizeof(s->correction_energy[0]));
  std::memcpy(s->level_difference[0], s->level_difference[1], sizeof(s->level_difference[0]));
  std::memcpy(s->pair_coherence[0], s->pair_coherence[1], sizeof(s->pair_coherence[0]));
  std::memcpy(s->coherence[0], s->coherence[1], sizeof(s->coherence[0]));
  // Parameters that are switched off get neutral values: a level difference of 0 dB and full
  // coherence.
  if (!(c.parameter_flags & kSurroundLevelDifferences)) std::memset(s->level_difference[1], 0, sizeof(s->level_difference[1]));
  if (!(c.parameter_flags & kSurroundCoherence) || (c.parameter_flags & kSurroundNoCoherence)) {
    std::fill(&s->coherence[1][0], &s->coherence[1][0] + kSurroundMaxBands, 1.0f);
    std::fill(&s->pair_coherence[1][0][0], &s->pair_coherence[1][0][0] + kSurroundPairs * kSurroundMaxBands, 1.0f);
  }
}

// Raises weak channels in place, so the coherence step, which runs later, weights its pairs with
// these limited energies.
void level_differences(SurroundContext* s) {
  const SurroundConfig& c = s->config;
  float (*e)[kSurroundMaxBands] = s->parameter_energy[1];
  // For a range of 24 this is 10^-2.4, about 0.004: no channel is taken as more than 24 dB below
  // the loudest one in its band.
  const float floor_ratio = std::pow(10.0f, -c.level_range / 10.0f);
  bool quiet[kSurroundChannels] = {};
  for (int32_t b = 0; b < s->parameter_bands.count; ++b) {
    float m = 0.0f;
    for (int32_t ch = 0; ch < c.analysed_channels; ++ch) m = std::max(m, e[ch][b]);
    for (int32_t ch = 0; ch < c.analysed_channels; ++ch) e[ch][b] = std::max(e[ch][b], m * floor_ratio);
    // Undoes the raise just applied. The LFE spectrum is cleared above the first band, so its
    // level there must not follow the loudest channel.
    if (b > 0) e[c.lfe_channel][b] = kEnergyFloor;
    if (m != 0.0f)
      for (int32_t ch = 0; ch < c.analysed_channels; ++ch) quiet[ch] = quiet[ch] || e[ch][b] < m * 1e-4f;
  }
  // This can only raise a flag: a channel the sample test marked as inactive may become active,
  // never the reverse.
  for (int32_t ch = 0; ch < c.analysed_channels; ++ch)
    if (!quiet[ch]) s->active[1][ch] = 1;
  for (int32_t ch = 1; ch < c.analysed_channels; ++ch)
    for (int32_t b = 0; b < s->parameter_bands.count; ++b) {
      // Half the reference energy gives about -3 dB. Two silent channels both rest on the floor,
      // so the ratio is 1 and the difference 0 dB.
      const float ratio = std::max(e[ch][b], kEnergyFloor) / std::max(e[c.reference_channel][b], kEnergyFloor);
      s->level_difference[1][ch - 1][b] = std::clamp(10.0f * std::log10(ratio), -c.level_range, c.level_range);
    }
}

// Must run before the downmix, which overwrites the spectra of channels 0 and 1. The
// cross-spectrum and both powers are smoothed per bin, because a single block alone would always
// give a coherence of 1.
void surround_coherence(SurroundContext* s) {
  static constexpr int32_t kPairs[kSurroundPairs][2] = {{0, 4}, {1, 5}};
  const int32_t bins = s->config.transform_size / 2 + 1;
  const float a = s->alpha_coherence, keep = 1.0f - a;
  float rho[kSurroundMaxBins];
  for (int32_t p = 0; p < kSurroundPairs; ++p) {
    const int32_t x = kPairs[p][0], y = kPairs[p][1];
    float* pp = s->cross[p][0];
    float* pq = s->cross[p][1];
    float* qr = s->cross[p][2];
    float* qi = s->cross[p][3];
    for (int32_t k = 0; k < bins; ++k) {
      const float ar = s->re[x][k], ai = s->im[x][k], br = s->re[y][k], bi = s->im[y][k];
      pp[k] = keep * pp[k] + a * (ar * ar + ai * ai);
      pq[k] = keep * pq[k] + a * (br * br + bi * bi);
      // Real and imaginary parts of X times the conjugate of Y; their magnitude over the root of
      // both powers is the coherence of the bin.
      qr[k] = keep * qr[k] + a * (ar * br + ai * bi);
      qi[k] = keep * qi[k] + a * (ai * br - ar * bi);
      if (pp[k] < kSmoothedFloor) pp[k] = 0.0f;
      if (pq[k] < kSmoothedFloor) pq[k] = 0.0f;
      if (std::fabs(qr[k]) < kSmoothedFloor) qr[k] = 0.0f;
      if (std::fabs(qi[k]) < kSmoothedFloor) qi[k] = 0.0f;
      rho[k] = float(std::sqrt((double(qr[k]) * qr[k] + 1e-20 + double(qi[k]) * qi[k]) /
                               (1e-20 + double(pp[k]) * pq[k])));
    }
    int32_t start = 0;
    for (int32_t b = 0; b < s->parameter_bands.count; ++b) {
      const int32_t end = s->parameter_bands.edges[b];
      double weighted = 0.0, total = 0.0;
      for (int32_t k = start; k < end; ++k) {
        // Bins count by their energy in the current block, so strong components decide the value
        // of the band.
        const double w = double(s->re[x][k]) * s->re[x][k] + double(s->im[x][k]) * s->im[x][k] +
                         double(s->re[y][k]) * s->re[y][k] + double(s->im[y][k]) * s->im[y][k];
        weighted += w * rho[k];
        total += w;
      }
      // The small terms make a band without energy come out as 1.
      const double r = (weighted + 1e-20) / (total + 1e-20);
      // Removes the bias left by short smoothing: with a = 0.26, a raw 0.63 becomes 0.37 / 0.74 =
      // 0.5, while 1 stays 1 and anything up to a becomes 0.
      s->pair_coherence[1][p][b] = float(std::max(0.0, (r - a) / (1.0 - a)));
      start = end;
    }
  }
  const float (*e)[kSurroundMaxBands] = s->parameter_energy[1];
  for (int32_t b = 0; b < s->parameter_bands.count; ++b) {
    const double left = double(e[0][b]) + e[4][b], right = double(e[1][b]) + e[5][b];
    // Merges both pairs, weighted by their energies, so the louder side dominates. In a silent
    // band the result is 0.
    s->coherence[1][b] =
        float((s->pair_coherence[1][1][b] * right + s->pair_coherence[1][0][b] * left) / (left + 1e-20 + right));
  }
}

struct DownmixTerm {
  int32_t channel;
  float weight;
};

// Stereo downmix of output channel `o`, built in the spectrum of its first input channel, with the
// smoothed energy correction per correction band applied through the overlapping band weights.
void surround_downmix_channel(SurroundContext* s, int32_t o) {
  const SurroundConfig& c = s->config;
  // Channel numbers are fixed here, with the LFE as 3. The first entry is also where the result is
  // stored; output 1 does not read channel 0, so overwriting it for output 0 does no harm.
  static constexpr DownmixTerm kSix[2][4] = {{{0, 0.63f}, {2, 0.44f}, {3, 0.44f}, {4, 0.63f}},
                                             {{1, 0.63f}, {2, 0.44f}, {3, 0.44f}, {5, 0.63f}}};
  static constexpr DownmixTerm kFive[2][4] = {{{0, 0.63f}, {2, 0.44f}, {3, 0.63f}, {-1, 0}},
                                              {{1, 0.63f}, {2, 0.44f}, {4, 0.63f}, {-1, 0}}};
  const DownmixTerm* terms = c.analysed_channels == 5 ? kFive[o] : kSix[o];
  const int32_t bins = c.transform_size / 2 + 1;
  const int32_t target = terms[0].channel;
  const SurroundBandLayout& bands = s->correction_bands;
  // The energy the mix would have if its channels were uncorrelated. It uses energies measured
  // earlier, since the target spectrum is about to be replaced.
  float expected[kSurroundMaxBands] = {};
  for (int32_t t = 0; t < 4 && terms[t].channel >= 0; ++t)
    for (int32_t b = 0; b < bands.count; ++b)
      expected[b] += terms[t].weight * terms[t].weight * s->correction_energy[1][terms[t].channel][b];
  for (int32_t k = 0; k < bins; ++k) {
    float r = 0.0f, i = 0.0f;
    for (int32_t t = 0; t < 4 && terms[t].channel >= 0; ++t) {
      r += terms[t].weight * s->re[terms[t].channel][k];
      i += terms[t].weight * s->im[terms[t].channel][k];
    }
    s->re[target][k] = r;
    s->im[target][k] = i;
  }
  if (!c.energy_correction) return;
  float actual[kSurroundMaxBands];
  band_energies(bands, s->re[target], s->im[target], actual);
  for (int32_t b = 0; b < bands.count; ++b) {
    float g = 1.0f;
    if (b >= c.low_band_start) {
      // Two identical channels at weight 0.63 add to 1.59 times their energy where 0.79 is
      // expected, giving a gain of 0.71. If they cancel completely the ratio is undefined and the
      // limit is used.
      if (actual[b] > 0.0f) g = std::min(std::sqrt(expected[b] / actual[b]), kMaxCorrection);
      else if (expected[b] != 0.0f) g = kMaxCorrection;
    }
    // Smoothing over blocks avoids audible gain jumps; the stored gain carries over to the next
    // call.
    s->gain[o][b] = (1.0f - s->alpha_gain) * s->gain[o][b] + s->alpha_gain * g;
  }
  // Sums start at 0, so the band weights must cover every bin: a bin outside all bands would be
  // silenced.
  float per_bin[kSurroundMaxBins] = {};
  for (int32_t b = 0; b < bands.count; ++b)
    for (int32_t j = 0; j < bands.bin_count[b]; ++j)
      per_bin[bands.first_bin[b] + j] += bands.weights[bands.weight_offset[b] + j] * s->gain[o][b];
  for (int32_t k = 0; k < bins; ++k) {
    s->re[target][k] *= per_bin[k];
    s->im[target][k] *= per_bin[k];
  }
}

// Modes 0 and 1: every channel with weight 1/sqrt(channels) into one output channel.
void downmix_mono(SurroundContext* s) {
  const int32_t bins = s->config.transform_size / 2 + 1, channels = s->config.analysed_channels;
  // Uncorrelated channels keep their mean energy with this weight; for six channels it is about
  // 0.41.
  const float w = 1.0f / std::sqrt(float(channels));
  for (int32_t k = 0; k < bins; ++k) {
    float r = 0.0f, i = 0.0f;
    for (int32_t ch = 0; ch < channels; ++ch) r += s->re[ch][k], i += s->im[ch][k];
    s->re[0][k] = w * r;
    s->im[0][k] = w * i;
  }
}

}  // namespace

int32_t surround_analyse_block(SurroundContext* s, const void* input, int32_t input_layout, int32_t input_stride,
                               void* output, int32_t output_layout, int32_t output_stride) {
  const SurroundConfig& c = s->config;
  // Both refusals come before any state changes, so a rejected block leaves history and smoothing
  // untouched.
  if (c.parameter_flags & kSurroundTimeDelay) return 0;
  if (c.downmix_mode == 2 && c.analysed_channels == kSurroundChannels && c.lfe_channel != 3) return 0;
  const int32_t n = c.transform_size, hop = c.hop, bins = n / 2 + 1;
  const int32_t length = s->history + hop;

  shift_history(s);
  for (int32_t ch = 0; ch < c.analysed_channels; ++ch)
    for (int32_t i = 0; i < hop; ++i)
      s->time[ch][length - hop + i] = read_sample(input, input_layout, input_stride, c.input_channels, i, ch);

  std::memcpy(s->active[0], s->active[1], sizeof(s->active[0]));
  for (int32_t ch = 0; ch < c.analysed_channels; ++ch) {
    // The transform covers the newest n samples: of 1199 buffered ones with n = 1024, it starts at
    // 175.
    const float* newest = s->time[ch] + length - n;
    bool active = false;
    // The test uses samples before windowing, so a sound at the block's edge still counts.
    for (int32_t i = 0; i < n && !active; ++i) active = std::fabs(newest[i]) > 16.0f;
    s->active[1][ch] = active ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) s->frame[i] = newest[i] * s->window[i];
    surround_fft_forward(&s->fft, s->frame, s->re[ch], s->im[ch]);
  }
  // Limits the LFE to the first parameter band. It has to precede the energy measurement, or the
  // discarded bins would count in levels and downmix.
  for (int32_t k = s->parameter_bands.edges[0]; k < bins; ++k) s->re[c.lfe_channel][k] = s->im[c.lfe_channel][k] = 0.0f;

  // Energies are taken while all channel spectra are intact; the level, coherence and downmix
  // steps below depend on them in that order.
  for (int32_t ch = 0; ch < c.analysed_channels; ++ch) {
    band_energies(s->parameter_bands, s->re[ch], s->im[ch], s->parameter_energy[1][ch]);
    band_energies(s->correction_bands, s->re[ch], s->im[ch], s->correction_energy[1][ch]);
  }
  if ((c.parameter_flags & kSurroundLevelDifferences) && c.analysed_channels > 2) level_differences(s);
  if ((c.parameter_flags & kSurroundCoherence) && !(c.parameter_flags & kSurroundNoCoherence) && c.downmix_mode > 1)
    surround_coherence(s);

  const int32_t outputs = c.downmix_mode == 2 ? kSurroundOutputChannels : 1;
  if (c.downmix_mode == 2) {
    for (int32_t o = 0; o < kSurroundOutputChannels; ++o) surround_downmix_channel(s, o);
  } else {
    downmix_mono(s);
  }
  for (int32_t o = 0; o < outputs; ++o) {
    surround_fft_inverse(&s->fft, s->re[o], s->im[o], s->frame);
    float* out = s->output[o];
    // Overlap-add with the second use of the window. For n = 1024 and a hop of 576, the first 448
    // samples complete the previous block's tail and the other 576 are new.
    for (int32_t i = 0; i < n - hop; ++i) out[i] += s->frame[i] * s->window[i];
    for (int32_t i = n - hop; i < n; ++i) out[i] = s->frame[i] * s->window[i];
  }
  // The first hop samples receive nothing from later blocks, so they are final. A mono downmix
  // leaves the second output channel at 0.
  for (int32_t i = 0; i < hop; ++i)
    for (int32_t o = 0; o < kSurroundOutputChannels; ++o)
      write_sample(s, output, output_layout, output_stride, i, o, o < outputs ? s->output[o][i] : 0.0f);
  ++s->block_counter;
  return 1;
}

}  // namespace mp3
