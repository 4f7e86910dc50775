/*
 * Runs the encoder one granule per call. Opening checks the settings, builds the model, quantiser,
 * frame-size table and formatter, and derives the smallest output capacity a call accepts. Each
 * encode call then rotates a queue of granule records: new input is analysed at the head, while
 * the record at the middle, now backed by look-ahead, is quantised, and the last granule of a
 * frame triggers frame_format. Calls with a count of 0 end the input and drain the queue until
 * kCoreDrained comes back. The SSE2 and x87 entry points share this path and differ in the kernel
 * table given at opening.
 */
#include "mp3/core/core_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "mp3/core/alloc_strategy.h"
#include "mp3/core/frame_header.h"
#include "mp3/core/core_state.h"
#include "mp3/core/psy_model.h"
#include "mp3/core/stereo_preprocess.h"
#include "mp3/front/aligned_memory.h"

namespace mp3 {
namespace {

constexpr int32_t kRates[9] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

bool known_rate(int32_t rate) { return std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates); }

RateStats* stats_of(const CoreSettings& s) { return reinterpret_cast<RateStats*>(s.statistics); }

// Bits of ancillary data a frame reserves: the ancillary rate's share of the frame in whole bytes
// (64 bits without a rate), plus the marker, length and checksum bytes of a packet in mode 1.
int32_t ancillary_allowance(const CoreSettings& s) {
  const int32_t g = s.sample_rate < 32000 ? 1 : 2;
  // An ancillary rate of 8000 bit/s at 44100 Hz gives 208 bits for two granules, already whole
  // bytes, and 232 in mode 1.
  int32_t anc = s.ancillary_bit_rate != 0 ? int32_t(int64_t{s.ancillary_bit_rate} * 576 * g / s.sample_rate) : 64;
  anc = anc / 8 * 8;
  if (s.ancillary_mode == 1) anc += 24;
  return anc;
}

bool settings_valid(const CoreSettings& s) {
  if (s.input_channels < 1 || s.input_channels > 2) return false;
  if (s.coded_channels < 1 || s.coded_channels > 2 || s.coded_channels > s.input_channels) return false;
  if (s.quality_mode != 0 && (s.quality < 0 || s.quality > 100)) return false;
  if (s.analysis != 0 && s.max_bit_rate != 0 && s.max_bit_rate != 320000) return false;
  if (s.quality_mode == 0) {
    if (s.bit_rate / s.coded_channels < 8000) return false;
    const bool low = s.sample_rate < 32000;
    if (low ? (s.bit_rate < 8000 || s.bit_rate > 160000) : (s.bit_rate < 32000 || s.bit_rate > 320000)) return false;
  }
  if (s.dual_channel != 0 && s.mid_side != 0) return false;
  if (s.max_bit_rate != 0 && s.analysis == 0) return false;
  // The queue needs a head, a middle and a tail of its own: fewer records would hand the one
  // result record back and forth and lose it.
  if (s.ancillary_bit_rate < 0 || s.lookahead_length < 0 || s.lookahead_length == 1 || s.lookahead_length == 2)
    return false;
  // ancillary_allowance divides by the sample rate, so the rate must be known before the packet
  // length is worked out.
  if (!known_rate(s.sample_rate)) return false;
  // A packet states its length in one byte: a rate whose packets would be longer cannot be carried.
  return s.ancillary_mode != 1 || ancillary_allowance(s) / 8 <= kAncillaryPacketMax;
}

// The tests run in order of priority: dual channel needs mid-side off and intensity_off set, and
// when intensity_off is 0 two channels come out as joint stereo even if dual_channel is set.
int32_t header_mode(const CoreSettings& s) {
  if (s.coded_channels == 1) return kModeSingleChannel;
  if (s.mid_side == 0 && s.intensity_off != 0 && s.dual_channel != 0) return kModeDualChannel;
  if (s.mid_side != 0 || s.intensity_off == 0) return kModeJointStereo;
  return kModeStereo;
}

float default_bandwidth(const CoreSettings& s, int32_t side_bits, int32_t g) {
  float bw;
  if (s.bit_rate == 0 && s.max_bit_rate == 0) {
    bw = float(s.sample_rate) * (s.quality < 71 ? 0.32f : 0.38f);
  } else {
    const int32_t b = (s.bit_rate != 0 ? s.bit_rate : s.max_bit_rate) - s.ancillary_bit_rate;
    if (s.coded_channels == 1) {
      bw = 0.182f * float(b) + 1810.0f;
    } else if (b < 32000) {
      bw = 0.1125f * float(b) + 1600.0f;
    } else {
      const int32_t f = int32_t(int64_t{b} * 576 * g / s.sample_rate);
      const float k = s.sample_rate < 32000 ? 1.39f : (s.analysis != 0 ? 1.75f : 1.85f);
      // For 128000 bit/s at 44100 Hz with 288 side bits and analysis off, f is 3343; the remaining
      // 3055 bits, spread over 2 granules and 2 channels at 1.85 bits per spectral line, pay for
      // about 15804 Hz.
      bw = (float(s.sample_rate) / 2.0f / 576.0f) * float(f - side_bits) / (2.0f * float(g) * k);
      if (s.analysis != 0) bw = std::min(bw, 20000.0f);
    }
  }
  return std::min(bw, float(s.sample_rate) / 2.0f);
}

void queue_free(CoreState* c) {
  LookaheadQueue& q = c->queue;
  // Results are freed through their own array, not through the records, because rotation moves the
  // psy pointers from record to record. Each preprocessor must go before the array that holds its
  // pointer.
  if (q.results != nullptr)
    for (int32_t i = 0; i <= q.length / 2; ++i) stereo_preprocess_destroy(q.results[i].stereo_preproc);
  mem_free(q.results, "", 0);
  mem_free(q.records, "", 0);
  q.results = nullptr;
  q.records = nullptr;
}

// `count` zeroed results, so each starts with sample count 0; null when memory runs out.
PsyResult* psy_result_alloc(int32_t count) {
  return static_cast<PsyResult*>(mem_alloc_zeroed(size_t(count), sizeof(PsyResult), "", 0));
}

// Only the records from head to middle get a result. A length of 3 makes three records but two
// results, with record 1 as the middle. A failure leaves the partial queue in place for
// core_close.
int32_t queue_create(CoreState* c, int32_t n) {
  LookaheadQueue& q = c->queue;
  q.length = n;
  q.records = static_cast<GranuleRecord*>(mem_alloc_zeroed(size_t(n), sizeof(GranuleRecord), "", 0));
  q.results = psy_result_alloc(n / 2 + 1);
  if (q.records == nullptr || q.results == nullptr) return 1;
  const CoreSettings& s = c->settings;
  for (int32_t i = 0; i < n; ++i) {
    GranuleRecord& r = q.records[i];
    r.previous = i > 0 ? &q.records[i - 1] : nullptr;
    r.next = i + 1 < n ? &q.records[i + 1] : nullptr;
    if (i <= n / 2) {
      r.psy = &q.results[i];
      const int32_t rate = i == 0 ? s.bit_rate - s.ancillary_bit_rate : s.bit_rate;
      if (stereo_preprocess_create(&r.psy->stereo_preproc, s.coded_channels, rate, s.sample_rate,
                                   s.stereo_preprocessing) != 0)
        return 1;
    }
  }
  c->head = &q.records[0];
  c->middle = &q.records[n / 2];
  c->tail = &q.records[n - 1];
  return 0;
}

void queue_rotate(CoreState* c) {
  GranuleRecord* old_tail = c->tail;
  GranuleRecord* middle = c->middle;
  // The middle record had its turn at quantising in the last call, so its result is free for the
  // new head. With records A, B, C and B in the middle, C takes B's result and moves to the front:
  // the order becomes C, A, B, with A in the middle and B as tail.
  old_tail->psy = middle->psy;
  middle->psy = nullptr;
  middle->analysed = 0;
  c->middle = middle->previous;
  // The old tail leaves the end and comes in at the head.
  c->tail = old_tail->previous;
  c->tail->next = nullptr;
  old_tail->previous = nullptr;
  old_tail->next = c->head;
  c->head->previous = old_tail;
  c->head = old_tail;
  if (c->middle == nullptr) c->middle = c->head;  // queue of one record
}

int32_t frame_bits(const CoreState* c, int32_t index) { return frame_bits_at(c->sizes, index); }

// Every member hangs off a zeroed CoreState, so any step may fail and leave the rest null for
// core_close. The handle is set at the very end, and a failed opening leaves it null.
int32_t open_core(CoreHandle* handle, const CoreSettings* settings, const QuantKernels* kernels) {
  if (handle == nullptr || settings == nullptr) return 1;
  *handle = nullptr;
  if (!settings_valid(*settings)) return 1;
  auto* c = static_cast<CoreState*>(mem_alloc_zeroed(1, sizeof(CoreState), "", 0));
  if (c == nullptr) return 1;
  c->settings = *settings;
  CoreSettings& s = c->settings;
  // Quality mode clears the bit rate in the settings, but the caller's value is still used as the
  // table rate below.
  const int32_t caller_rate = s.bit_rate;
  if (s.quality_mode != 0) s.bit_rate = 0;
  const int32_t g = s.sample_rate < 32000 ? 1 : 2;
  c->granules_per_frame = g;
  auto fail = [&](int32_t code) {
    core_close(c);
    return code;
  };

  if (s.statistics == nullptr) {
    auto* rs = static_cast<RateStats*>(mem_alloc_zeroed(1, sizeof(RateStats), "", 0));
    if (rs == nullptr) return fail(1);
    ratestat_init(rs, 1.0f, s.max_bit_rate == 0 && s.quality != 0 && s.analysis == 0 ? 1 : 0);
    s.statistics = reinterpret_cast<CoreStatistics*>(rs);
    c->owns_statistics = 1;
  }

  // In quality mode the frame sizes of every index are needed but no rate is scheduled.
  const int32_t table_rate = caller_rate > 0 ? caller_rate : (s.sample_rate < 32000 ? 8000 : 32000);
  if (frame_size_table_create(&c->sizes) != 0) return fail(1);
  if (int32_t r = frame_size_table_init(c->sizes, table_rate, s.sample_rate, s.padding_mode); r != 0) return fail(r);

  if (formatter_create(&c->formatter) != 0) return fail(1);
  const FormatterSettings fs{header_mode(s), table_rate, s.sample_rate,  s.crc,          s.private_bit,
                             s.copyright_bit, s.original_bit, s.ancillary_mode};
  if (int32_t r = formatter_init(c->formatter, fs); r != 0) return fail(r);
  c->side_bits = side_info_bits(c->formatter);
  const int32_t S = c->side_bits;

  // Written as a negated comparison, this also catches NaN, which fails every ordering test, along
  // with zero and negative values.
  if (!(s.bandwidth > 0.0f) || std::isnan(s.bandwidth)) s.bandwidth = default_bandwidth(s, S, g);
  s.bandwidth = std::min(s.bandwidth, float(s.sample_rate) / 2.0f);

  if (queue_create(c, s.lookahead_length != 0 ? s.lookahead_length : 3) != 0) return fail(1);
  const PsySettings ps{s.sample_rate,
                       s.bit_rate - s.ancillary_bit_rate,
                       s.max_bit_rate != 0 ? s.max_bit_rate - s.ancillary_bit_rate : 0,
                       s.coded_channels,
                       s.bandwidth,
                       s.intensity_off,
                       s.mid_side,
                       s.analysis};
  if (psy_create(&c->psy, ps) != 0 || psy_init(c->psy, ps) != 0) return fail(1);
  for (int32_t i = 0; i < g; ++i) {
    if (quant_record_create(&c->records[i]) != 0) return fail(1);
    psy_hook();
  }
  if (s.coded_channels == 1) {
    // Room for 576 interleaved pairs: the model is fed pairs even when one channel is coded.
    c->mono_work = static_cast<float*>(mem_alloc_zeroed(1152, sizeof(float), "", 0));
    if (c->mono_work == nullptr) return fail(1);
  }
  if (quant_state_create(&c->quant) != 0) return fail(1);
  c->quant->kernels = kernels;
  stereo_groups_set(&c->groups, s.dual_channel != 0 ? 2 : 1);

  int32_t ceiling, mean;
  if (s.quality_mode == 0) {
    const int32_t n = int32_t(int64_t{s.bit_rate} * 576 * g / s.sample_rate);
    const int32_t h = frame_size_pick(c->sizes, n, nullptr, 0);
    const int32_t l = frame_bits(c, h) > n && h > 1 ? h - 1 : h;
    // The reservoir starts from 511 bytes with two granules per frame or 255 with one, the reach
    // of Layer III's main-data back pointer. It is then cut in whole bytes, down to none, to keep
    // frame and reservoir within 7680 bits.
    int32_t reserve = 8 * (256 * g - 1);
    if (frame_bits(c, l) + reserve > 7680) reserve = std::max(0, (7680 - frame_bits(c, l)) / 8) * 8;
    // Ancillary data that even the smaller frame of the rate could not carry beside its side
    // information would be counted as sent and lost.
    if (ancillary_allowance(s) > frame_bits(c, l) - S) return fail(1);
    const int32_t m = std::max(frame_bits(c, l) - S, 1);
    const int32_t k = (reserve + m - 1) / m;
    // At 128000 bit/s, 44100 Hz and 288 side bits, both h and l name the 3336-bit frame. The
    // reserve stays 4088 bits, m is 3048, and k, the number of frames whose main data covers the
    // reserve, is 2, so the capacity is 418 + 834 + 2 = 1254 bytes.
    c->min_capacity = (frame_bits(c, l) / 8 + 1) * (k - 1) + 2 * frame_bits(c, h) / 8 + 2;
    ceiling = reserve + frame_bits(c, l) - S;
    mean = std::min(ceiling, int32_t(int64_t{s.bit_rate} * 576 / s.sample_rate) * g - S);
  } else {
    // Index 8 is the last one below 16000 Hz, where the table has 9 entries; the other rates go up
    // to 14. The buffer must hold two frames of that size.
    const int32_t t = s.sample_rate < 16000 ? 8 : 14;
    c->min_capacity = 2 * frame_bits(c, t) / 8;
    ceiling = (frame_bits(c, t) - S) / g;
    c->quant->alloc[0]->max_bit_rate = s.max_bit_rate;
    c->quant->alloc[0]->vbr_constant =
        alloc_times_1_18((int32_t(int64_t{s.max_bit_rate} * 576 * g / s.sample_rate) - S) / g);
    mean = 0;
  }

  QuantConfig qc{};
  qc.coded_channels = s.coded_channels;
  qc.rate_class = s.sample_rate >= 32000 ? 0 : (s.sample_rate >= 16000 ? 1 : 2);
  qc.max_frame_bits = ceiling;
  qc.strategy = s.statistics_setting;
  qc.vbr_bit_rate = s.quality_mode != 0 ? s.max_bit_rate : 0;
  qc.queue_length = c->queue.length;
  qc.mean_frame_bits = mean;
  qc.mean_granule_bits = mean / g;
  qc.initial_level = 0;
  qc.granules_per_frame = g;
  qc.statistics = stats_of(s);
  qc.bandwidth_pe = 5760.0f * s.bandwidth / (float(s.sample_rate) / 2.0f);
  qc.quality = s.quality;
  qc.channel_bit_rate = (s.bit_rate - s.ancillary_bit_rate) / s.coded_channels;
  qc.exhaustive_split = s.exhaustive_split;
  qc.band_refinement = s.analysis;
  qc.dual_channel = s.dual_channel;
  qc.sample_rate = s.sample_rate;

  c->delay = psy_delay(c->psy) + 1057;
  c->running = 1;
  c->ancillary_bits_per_frame = ancillary_allowance(s);
  c->ancillary_mode = s.ancillary_mode;
  if (int32_t r = quant_configure(c->quant, qc); r != 0) return fail(r);
  *handle = c;
  return 0;
}

// The granule's input into the model's ring, always 576 pairs.
void feed_input(CoreState* c, const float* samples, int32_t count) {
  const CoreSettings& s = c->settings;
  if (s.coded_channels == 1) {
    float* w = c->mono_work;
    // Clearing the buffer pads a short granule with silence and keeps the second slot of each pair
    // at zero.
    std::fill(w, w + 1152, 0.0f);
    if (s.input_channels == 1)
      for (int32_t i = 0; i < count; ++i) w[2 * i] = samples[i];
    else
      for (int32_t i = 0; i < count / 2; ++i) w[2 * i] = (samples[2 * i] + samples[2 * i + 1]) * 0.5f;
    psy_input(c->psy, w, 576);
    return;
  }
  const int32_t pairs = count / 2;
  if (pairs > 0) psy_input(c->psy, samples, pairs);
  const float zero[2] = {0.0f, 0.0f};
  // The missing pairs go in one by one because the zero buffer holds a single pair.
  for (int32_t i = pairs; i < 576; ++i) psy_input(c->psy, zero, 1);
}

int32_t encode_granule(CoreHandle c, const float* samples, int32_t count, uint8_t* output, int32_t capacity,
                       int32_t* produced, const uint8_t* ancillary, int32_t* ancillary_pending,
                       int32_t* marker_request) {
  if (c == nullptr || produced == nullptr || marker_request == nullptr) return kCoreBadCount;
  const CoreSettings& s = c->settings;
  const int32_t channels = s.input_channels;
  if (count < 0 || count > 576 * channels || count % channels != 0 || (count > 0 && samples == nullptr))
    return kCoreBadCount;
  if (capacity < c->min_capacity || output == nullptr) return kCoreSmallCapacity;
  if (ancillary_pending != nullptr && *ancillary_pending < 0) return kCoreBadAncillary;
  *produced = 0;
  if (c->drained != 0) return kCoreDrained;
  // Nothing sets running back to 1, so after one empty call later samples are no longer analysed.
  if (count == 0) c->running = 0;

  formatter_clear_emitted(c->formatter);
  queue_rotate(c);
  GranuleRecord* head = c->head;
  head->analysed = 0;
  // The count is stored even when it is 0, because the drain test at the end recognises empty
  // records by it.
  if (head->psy != nullptr) head->psy->sample_count = count;
  head->ancillary_length = 0;
  const int32_t g_per_frame = c->granules_per_frame;

  if (c->running != 0 && head->psy != nullptr) {
    feed_input(c, samples, count);
    // Position of this granule in its frame. The quantising half below derives the same position
    // from its own counter, as granules reach the middle in the order they came in.
    const int32_t g = c->input_granules % g_per_frame;
    stereo_preprocess(head->psy->stereo_preproc, s.coded_channels, psy_input_ptr(c->psy), 576);
    psy_granule(c->psy, g, head, s.dual_channel);
    head->analysed = 1;
    ++c->input_granules;
    if (ancillary != nullptr && ancillary_pending != nullptr) {
      if (*ancillary_pending < 1) {
        head->ancillary_length = 0;
      } else {
        // The granule carries, and the caller is told it sent, only what its frame will carry:
        // bytes beyond it stay pending, so a caller sees them as unsent instead of losing them. A
        // packet's marker, length and checksum bytes come out of the frame's allowance.
        const int32_t room = c->ancillary_bits_per_frame / 8 - (c->ancillary_mode == 1 ? kAncillaryPacketOverhead : 0);
        const int32_t bytes = std::max(0, std::min({room, *ancillary_pending, kAncillaryBytesMax}));
        head->ancillary_length = bytes;
        std::memcpy(head->ancillary, ancillary, size_t(bytes));
        // Each granule of a frame may copy pending bytes, but only the last takes them off the
        // caller's count, because frame_format is given the last granule's copy.
        if (g == g_per_frame - 1) *ancillary_pending -= bytes;
      }
    }
    if (s.max_bit_rate != 0 && s.statistics_setting < 2)
      ratestat_add(stats_of(s), head->pe_total_for_statistics, head->short_block);
  }

  GranuleRecord* mid = c->middle;
  // The first call after opening finds nothing analysed here. With three records, a granule fed in
  // one call reaches the middle in the next.
  if (mid->analysed != 0 && mid->psy != nullptr) {
    QuantState* qs = c->quant;
    const int32_t g = c->quantised_granules % g_per_frame;
    if (g == 0) {
      c->mode_extension = 0;
      c->bits_used = 0;
      c->channel_bits[0] = c->channel_bits[1] = 0;
      if (s.quality_mode == 0) {
        // At a fixed rate the frame size is known before quantising, so the scheduler steps once
        // per frame here and the main-data bits enter the reservoir before any granule of the
        // frame draws on it.
        bitrate_scheduler_next(&c->sizes->scheduler);
        c->bitrate_index = scheduler_index(&c->sizes->scheduler);
        c->padding = scheduler_padding(&c->sizes->scheduler);
        c->frame_length_bits = frame_bits(c, c->bitrate_index) + 8 * c->padding;
        const int32_t main_bits = c->frame_length_bits - c->side_bits;
        if (s.dual_channel != 0) {
          const double half = 0.5 * c->frame_length_bits - 0.5 * c->side_bits;
          const int32_t first = int32_t(half);
          reservoir_add(qs, first, 0);
          // When the halves are not whole, the second channel gets the extra bit: 3049 bits split
          // into 1524 and 1525.
          reservoir_add(qs, first + (half - first >= 0.5 ? 1 : 0), 1);
          reservoir_clear_credit(qs, 1);
        } else {
          reservoir_add(qs, main_bits, 0);
        }
        reservoir_clear_credit(qs, 0);
      }
    }
    PsyResult* r = mid->psy;
    if (s.coded_channels == 2) {
      // The flags add up over the granules, as the frame header has one mode extension for the
      // whole frame.
      if (r->mid_side != 0) c->mode_extension |= kModeExtMidSide;
      if (r->intensity != 0) c->mode_extension |= kModeExtIntensity;
    }
    stereo_level_update(r, r->stereo_preproc);
    const int32_t anc = quant_anc_bits(c->ancillary_bits_per_frame, c->ancillary_mode, &mid->ancillary_length,
                                       marker_request, g_per_frame);
    c->granule_ancillary_bits[g] = anc;
    QuantRecord* rec = c->records[g];
    quant_granule(qs, mid, c->tail, rec, c->groups, anc);
    rec->intensity_scale[0] = 0;
    rec->intensity_scale[1] = r->intensity != 0 ? psy_intensity_scale(c->psy) : 0;
    if (s.dual_channel != 0) {
      for (int32_t grp = 0; grp < c->groups.count; ++grp) {
        // In dual-channel mode each group has its own reservoir account and pays its channel's
        // bits plus half of the ancillary bits.
        const int32_t used = (anc >> 1) + rec->channel_bits[c->groups.channel[grp]];
        c->bits_used += used;
        reservoir_account(qs, used, grp);
      }
    } else {
      const int32_t used = rec->granule_bits + anc;
      c->bits_used += used;
      reservoir_account(qs, used, 0);
    }
    if (g == g_per_frame - 1) {
      int32_t frame_anc = g_per_frame == 2 ? (c->granule_ancillary_bits[0] + c->granule_ancillary_bits[1]) / 8 * 8
                                           : c->granule_ancillary_bits[0];
      if (s.quality_mode != 0) {
        // The reservoir level is used up first: 3000 bits used with a level of 500 and 288 side
        // bits need a frame of 2788 bits.
        const int32_t needed = c->bits_used - reservoir_level(qs, 0) + c->side_bits;
        int32_t index = frame_size_pick(c->sizes, needed, &frame_anc, s.analysis);
        // The pick lets a padding byte make up the last bits, but this mode never pads: a frame
        // that would come up short takes the next size while the header can carry one.
        const int32_t top = c->sizes->index_count - 1 - (s.analysis != 0 ? 1 : 0);
        // Needing 3340 bits without ancillary data, the pick may return 3336 because it counts a
        // padding byte; rounded up to 3344 the need exceeds it, so the next index is taken.
        if (frame_bits(c, index) < (needed + 7) / 8 * 8 && index < top) ++index;
        c->bitrate_index = index;
        c->padding = 0;
      }
      // Working copies go to frame_format, so the retry below can start again from the original
      // values.
      int32_t pending = mid->ancillary_length;
      int32_t emitted = 0;
      int32_t channel_bits[2] = {c->channel_bits[0], c->channel_bits[1]};
      int32_t bits = frame_format(c->formatter, c->records, c->bitrate_index, c->padding, c->mode_extension, output,
                                  size_t(capacity), &emitted, c->ancillary_mode, mid->ancillary, &pending,
                                  channel_bits, &c->marker_position, marker_request, frame_anc);
      if (bits < 0) {
        // A frame the bitstream cannot carry is written silent rather than lost, so the stream
        // and its length stay whole; it still carries the ancillary bytes the caller was told
        // were sent, unless even the silent frame cannot take them.
        for (int32_t i = 0; i < g_per_frame; ++i)
          for (int32_t ch = 0; ch < s.coded_channels; ++ch)
            quant_record_silence(c->records[i], ch, qs->rate_class, ch == 1 && (c->mode_extension & kModeExtIntensity) != 0);
        // The first pass keeps the ancillary bits, the second gives them up; the channel bits and
        // pending count are reset before each try because the failed call may have changed them.
        for (const int32_t anc_bits : {frame_anc, 0}) {
          channel_bits[0] = c->channel_bits[0];
          channel_bits[1] = c->channel_bits[1];
          pending = mid->ancillary_length;
          bits = frame_format(c->formatter, c->records, c->bitrate_index, c->padding, c->mode_extension, output,
                              size_t(capacity), &emitted, c->ancillary_mode, mid->ancillary, &pending, channel_bits,
                              &c->marker_position, marker_request, anc_bits);
          if (bits >= 0) break;
        }
      }
      c->channel_bits[0] = channel_bits[0];
      c->channel_bits[1] = channel_bits[1];
      if (bits < 0) {
        // The counters move on even after a failure; otherwise the next granule would be taken for
        // the same place in the frame, and the drain test, which compares both counts, would not
        // be met.
        ++c->quantised_granules;
        ++qs->granule_counter;
        return kCoreInternalFault;
      }
      *produced += emitted;
      if (s.dual_channel != 0) {
        reservoir_add(qs, -c->channel_bits[0], 0);
        reservoir_add(qs, -c->channel_bits[1], 1);
      } else {
        reservoir_add(qs, -(bits - c->side_bits), 0);
      }
      AllocState* a = qs->alloc[0];
      a->written_bits += bits;
      a->target_bits += a->demanded_frame_bits + c->side_bits;
      a->demanded_frame_bits = 0;
      // In quality mode the index is chosen after quantising, so the frame's main-data bits are
      // credited here instead of at its start.
      if (s.quality_mode != 0) reservoir_add(qs, frame_bits(c, c->bitrate_index) - c->side_bits, 0);
    }
    ++c->quantised_granules;
    ++qs->granule_counter;
  }

  // Held-back frames are flushed only when the input has ended, head and middle are empty, all
  // analysed granules are quantised and this call wrote nothing itself. A call that flushes bytes
  // returns normally; one that finds none left sets drained, and later calls stop at the check
  // near the top.
  if (c->running == 0 && (head->psy == nullptr || head->psy->sample_count == 0) &&
      (mid->psy == nullptr || mid->psy->sample_count == 0 || mid->analysed == 0) && *produced == 0 &&
      c->quantised_granules == c->input_granules) {
    int32_t emitted = 0;
    if (formatter_flush(c->formatter, output, size_t(capacity), &emitted) != 0) return kCoreInternalFault;
    *produced = emitted;
    if (emitted == 0) {
      c->drained = 1;
      return kCoreDrained;
    }
  }
  return *produced > capacity ? kCoreOverCapacity : kCoreOk;
}

}  // namespace

int32_t core_open_sse2(CoreHandle* handle, const CoreSettings* settings) {
  return open_core(handle, settings, &quant_kernels_sse2);
}
int32_t core_open_x87(CoreHandle* handle, const CoreSettings* settings) {
  return open_core(handle, settings, &quant_kernels_x87);
}

// Also the clean-up path of open_core, so it has to cope with a core that is only partly built.
void core_close(CoreHandle c) {
  if (c == nullptr) return;
  quant_state_destroy(c->quant);
  for (QuantRecord* r : c->records) quant_record_destroy(r);
  psy_destroy(c->psy);
  queue_free(c);
  frame_size_table_destroy(c->sizes);
  formatter_destroy(c->formatter);
  mem_free(c->mono_work, "", 0);
  // Only a record the core made is freed here: a caller's record stays the caller's.
  if (c->owns_statistics != 0) mem_free(c->settings.statistics, "", 0);
  mem_free(c, "", 0);
}

namespace {
// Writes out only what the formatter holds. Granules still in the look-ahead queue are not
// touched; encode calls with a count of 0 bring those out first.
int32_t core_flush(CoreHandle c, uint8_t* output, int32_t capacity, int32_t* bytes) {
  if (c == nullptr || bytes == nullptr) return kCoreBadCount;
  // The queued frames fit in the minimum capacity, as a granule's output does.
  if (capacity < c->min_capacity || output == nullptr) return kCoreSmallCapacity;
  int32_t emitted = 0;
  const int32_t r = formatter_flush(c->formatter, output, size_t(capacity), &emitted);
  *bytes = emitted;
  return r;
}
}  // namespace

int32_t core_flush_sse2(CoreHandle c, uint8_t* output, int32_t capacity, int32_t* bytes) {
  return core_flush(c, output, capacity, bytes);
}
int32_t core_flush_x87(CoreHandle c, uint8_t* output, int32_t capacity, int32_t* bytes) {
  return core_flush(c, output, capacity, bytes);
}

int32_t core_encode_granule_sse2(CoreHandle c, const float* samples, int32_t count, uint8_t* output, int32_t capacity,
                                 int32_t* produced, const uint8_t* ancillary, int32_t* pending, int32_t* marker) {
  return encode_granule(c, samples, count, output, capacity, produced, ancillary, pending, marker);
}
int32_t core_encode_granule_x87(CoreHandle c, const float* samples, int32_t count, uint8_t* output, int32_t capacity,
                                int32_t* produced, const uint8_t* ancillary, int32_t* pending, int32_t* marker) {
  return encode_granule(c, samples, count, output, capacity, produced, ancillary, pending, marker);
}

int32_t core_info(CoreHandle c, CoreInfo* info) {
  if (c == nullptr || info == nullptr) return 0;
  info->bandwidth = c->settings.bandwidth;
  info->delay = c->delay;
  info->min_output_bytes = c->min_capacity;
  info->period_frames = period_frames(c->sizes);
  info->period_bytes = period_bytes(c->sizes);
  info->granules_per_frame = c->granules_per_frame;
  info->ancillary_bits_per_frame = c->ancillary_bits_per_frame;
  return 0;
}

// The next encode call clears this list, so it has to be read before then.
const int32_t* core_getter5(CoreHandle c, int32_t* count) {
  if (c == nullptr || count == nullptr) return nullptr;
  return formatter_emitted(c->formatter, count);
}
int64_t core_getter6(CoreHandle c) { return c == nullptr ? 0 : c->marker_position; }
int32_t core_getter7(CoreHandle c) { return c == nullptr ? 0 : c->quantised_granules; }
// Hands out the record itself, not a copy. When the core made it, core_close frees it and the
// pointer ends there.
CoreHandle core_getter8(CoreHandle c, RateStats** statistics) {
  if (c != nullptr && statistics != nullptr) *statistics = stats_of(c->settings);
  return c;
}

}  // namespace mp3
