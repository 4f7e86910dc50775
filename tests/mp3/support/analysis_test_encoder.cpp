/*
 * Pushes stereo samples through the psychoacoustic model granule by granule, quantises each
 * channel to a bit budget, and gathers the formatted frames. analysis_encode holds the model,
 * formatter and work buffer for the whole run; quantise_channel fills one channel of a QuantRecord
 * and adds to the shared Totals behind the signal-to-noise figure. A frame is formatted only after
 * its last granule, and the formatter is flushed at the end for what it still queues.
 * analysis_decode needs only the bytes and an installed decoder.
 */
#include "tests/mp3/support/analysis_test_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "mp3/core/frame_formatter.h"
#include "mp3/core/frame_header.h"
#include "mp3/core/psy_model.h"
#include "mp3/core/region_coder.h"
#include "mp3/core/scalefactor_compress.h"
#include "mp3/core/tables/layer3_tables.h"

namespace mp3::test {
namespace {

// The model works in the range of 16-bit samples; a stream carries samples in [-1, 1].
constexpr double kSampleScale = 1.0 / 32768;

// Energy sums over the quantised granules and channels, in the [-1, 1] scale; the lines of an
// intensity-coded right channel are left out.
struct Totals {
  double signal = 0, noise = 0;
};

// Quantises channel c of the analysed granule into the record with the smallest step that fits.
void quantise_channel(const PsyResult& r, int32_t c, int32_t version, int32_t intensity_scale, int32_t budget,
                      CountWork* work, QuantRecord* q, Totals* totals) {
  const PsyChannelResult& ch = r.channel[c];
  const bool intensity_right = c == 1 && r.intensity;
  int32_t* sf = q->scalefactor[c];
  std::fill(sf, sf + kBandSlots, 0);
  if (intensity_right)
    for (int32_t b = 0; b < ch.coded_bands; ++b) {
      // Short-block bands are numbered band by band with three windows each: b = 20 is band 6,
      // window 2. The limit is looked up per window.
      const int32_t band = ch.windows == 3 ? b / 3 : b;
      const int32_t w = ch.windows == 3 ? b % 3 : 0;
      if (band >= ch.band_limit[w]) sf[b] = r.intensity_position[b];
    }
  int32_t counts[4] = {0, 0, 0, 0}, lengths[4] = {0, 0, 0, 0}, sfc = 0;
  if (version == 0) {
    // Short blocks split 36 scalefactors into four groups of 9, other blocks split 21 into 6 + 5 +
    // 5 + 5.
    for (int32_t g = 0; g < 4; ++g) counts[g] = ch.block_type == kBlockShort ? 9 : (g == 0 ? 6 : 5);
  } else {
    sfc = scalefac_compress_mpeg2(intensity_right ? 1 : 0, ch.block_type, sf, 0, counts, lengths, ch.band_limit,
                                  ch.coded_bands);
  }
  const int32_t part2 = part2_bits(counts, lengths);
  double peak = 0;
  for (int32_t k = 0; k < 576; ++k) peak = std::max(peak, kSampleScale * std::fabs(ch.lines[k]));
  // Starts at the finest step that keeps the peak at or below 8000 after the 3/4 power law, so no
  // passes go to gains that would clip. A peak of 1.0 gives 210 - 69.15, rounded up to 141.
  // Silence starts at 0.
  int32_t gain = peak > 0 ? int32_t(std::ceil(210 + 4 * std::log2(peak / std::pow(8000.0, 4.0 / 3)))) : 0;
  gain = std::clamp(gain, 0, 255);
  // Each increment widens the step by a factor of 2^(1/4), about 1.19, and quantises afresh from
  // the original lines. The first gain that fits the budget wins; 255 is accepted whatever its
  // size, so the loop ends.
  for (;; ++gain) {
    const double step = std::pow(2.0, (gain - 210) / 4.0);
    int32_t* v = q->values[c];
    std::fill(v, v + kQuantBuffer, 0);
    for (int32_t k = 0; k < 576; ++k) {
      const double a = std::pow(kSampleScale * std::fabs(ch.lines[k]) / step, 0.75);
      const int32_t ix = int32_t(std::min(a + 0.5, 8000.0));
      v[k] = ch.lines[k] < 0 ? -ix : ix;
    }
    // count_granule_bits takes these maxima, so they must be renewed for each trial gain.
    for (int32_t b = 0; b < ch.band_count; ++b) {
      int32_t m = 0;
      for (int32_t k = ch.band_start[b]; k < ch.band_start[b + 1]; ++k) m = std::max(m, std::abs(v[k]));
      q->band_max[c][b] = m;
    }
    const int32_t bits = count_granule_bits(work, v, q->band_max[c], ch.block_type, ch.coded_bands, ch.band_start,
                                            &q->region[c]);
    if (bits + part2 <= budget || gain == 255) {
      q->part2_3_length[c] = bits + part2;
      break;
    }
  }
  const double step = std::pow(2.0, (gain - 210) / 4.0);
  for (int32_t k = 0; k < 576; ++k) {
    if (intensity_right) break;  // the right channel's high bands live in the left channel now
    const int32_t ix = std::abs(q->values[c][k]);
    const double x = kSampleScale * ch.lines[k];
    // Undoes the power law as a decoder would: ix = 8 comes back as 16 steps, with the sign of the
    // input line.
    const double xq = std::copysign(std::pow(double(ix), 4.0 / 3) * step, x);
    totals->signal += x * x;
    totals->noise += (x - xq) * (x - xq);
  }
  // The record holds the gain less 150: a gain of 210, where the step is 1, is stored as 60.
  q->global_gain[c] = gain - 150;
  std::fill(q->subblock_gain[c], q->subblock_gain[c] + 3, 0);
  q->scalefac_scale[c] = 0;
  q->scalefac_compress[c] = sfc;
  std::copy(counts, counts + 4, q->sfb_count[c]);
  std::copy(lengths, lengths + 4, q->sfb_length[c]);
  q->preflag[c] = 0;
  q->block_type[c] = ch.block_type;
  q->intensity_scale[c] = intensity_scale;
  q->channel_bits[c] = q->part2_3_length[c];
}

}  // namespace

TestEncoding analysis_encode(const std::vector<float>& input, const PsySettings& settings, int32_t bitrate_index,
                             int32_t bits_per_channel) {
  TestEncoding out;
  PsyState* psy = nullptr;
  if (psy_create(&psy, settings) != 0 || psy_init(psy, settings) != 0) return out;
  FrameFormatter* formatter = nullptr;
  formatter_create(&formatter);
  const FormatterSettings fs{settings.channels == 2 ? kModeJointStereo : kModeSingleChannel,
                             settings.bit_rate, settings.sample_rate, 0, 0, 0, 0, 0};
  formatter_init(formatter, fs);
  CountWork* work = nullptr;
  count_work_create(&work);
  auto result = std::make_unique<PsyResult>();
  auto record = std::make_unique<GranuleRecord>();
  record->psy = result.get();
  std::vector<std::unique_ptr<QuantRecord>> quant;
  quant.push_back(std::make_unique<QuantRecord>());
  quant.push_back(std::make_unique<QuantRecord>());
  const int32_t version = version_index_of_rate(settings.sample_rate);
  const int32_t granules_per_frame = version == 0 ? 2 : 1;
  std::vector<float> pairs = input;
  // Adds 2929 silent pairs. The division below drops a remainder of at most 575 pairs, so only
  // padding is lost there, not input.
  pairs.resize(pairs.size() + 2 * (1201 + 3 * 576), 0.0f);
  const size_t total_granules = pairs.size() / (2 * 576);
  Totals totals;
  std::vector<uint8_t> buffer(1 << 16);
  int32_t channel_bits[2] = {0, 0};
  int64_t marker = 0;
  int32_t marker_request = 0, mode_extension = 0;
  for (size_t k = 0; k < total_granules; ++k) {
    const int32_t g = int32_t(k % granules_per_frame);
    psy_input(psy, pairs.data() + 2 * 576 * k, 576);
    psy_granule(psy, g, record.get(), 0);
    // A frame header has one mode extension for its granules, so the flags gather over the frame
    // and start again at its first granule.
    if (g == 0) mode_extension = 0;
    if (result->intensity) mode_extension |= kModeExtIntensity;
    if (result->mid_side) mode_extension |= kModeExtMidSide;
    QuantRecord* q = quant[g].get();
    q->granule_bits = 0;
    for (int32_t c = 0; c < settings.channels; ++c) {
      quantise_channel(*result, c, version, psy_intensity_scale(psy), bits_per_channel, work, q, &totals);
      q->granule_bits += q->part2_3_length[c];
      if (result->channel[c].block_type == kBlockShort) ++out.short_granules;
    }
    if (result->intensity) ++out.intensity_granules;
    if (g + 1 < granules_per_frame) continue;
    QuantRecord* const frame[2] = {quant[0].get(), quant[1].get()};
    int32_t emitted = 0;
    const int32_t used = frame_format(formatter, frame, bitrate_index, 0, mode_extension, buffer.data(), buffer.size(),
                                      &emitted, 0, nullptr, nullptr, channel_bits, &marker, &marker_request, 0);
    if (used < 0) {
      out.mp3.clear();
      break;
    }
    ++out.frames;
    out.mp3.insert(out.mp3.end(), buffer.begin(), buffer.begin() + emitted);
  }
  int32_t emitted = 0;
  formatter_flush(formatter, buffer.data(), buffer.size(), &emitted);
  out.mp3.insert(out.mp3.end(), buffer.begin(), buffer.begin() + emitted);
  // The floor on the noise avoids a division by zero when nothing was lost; a ratio of 1000 reads
  // as 30 dB.
  out.spectral_snr_db = 10 * std::log10(totals.signal / std::max(totals.noise, 1e-30));
  work_buffer_free(work);
  formatter_destroy(formatter);
  psy_destroy(psy);
  return out;
}

std::vector<float> analysis_decode(const std::vector<uint8_t>& mp3, const std::string& decoder) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char dir_template[] = "/tmp/pelagon-mp3ana-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) return {};
  const std::filesystem::path folder(dir);
  const auto in = folder / "in.mp3", raw = folder / "out.raw", messages = folder / "messages.txt";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  const std::string command =
      decoder == "mpg123"
          ? "mpg123 -q -e f32 -s '" + in.string() + "' > '" + raw.string() + "' 2> '" + messages.string() + "'"
          : "ffmpeg -v error -i '" + in.string() + "' -f f32le -ac 2 - > '" + raw.string() + "' 2> '" +
                messages.string() + "'";
  const int status = std::system(command.c_str());
  std::vector<float> samples;
  // Exit status zero is not enough: any text on the error stream also leaves samples empty.
  if (status == 0 && std::filesystem::file_size(messages) == 0) {
    const auto bytes = std::filesystem::file_size(raw);
    samples.resize(bytes / sizeof(float));
    std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(samples.data()), std::streamsize(bytes));
  }
  std::filesystem::remove_all(folder);
  return samples;
}

}  // namespace mp3::test
