/*
 * Turns blocks of float samples into coded frames through a resampler stage, an optional
 * six-to-two channel downmix and the core. encoder_open chooses the coded rate and bandwidth and
 * builds the stages, encoder_start opens the core and fixes the delays, and encoder_encode is then
 * called until encoder_finished reports the end. Samples collect in the state's slot, and a full
 * slot goes through run_block as one frame. When the input ends, zeros covering the total delay
 * push the remaining signal out, after which drain_core empties the core's queue.
 */
#include "mp3/front/encoder_library.h"

#include <cmath>
#include <cstring>

#include "mp3/front/aligned_memory.h"
#include "mp3/surround/surround.h"

namespace mp3 {

// Columns follow RateRow, so the two preferred rates stand between the lowest and the highest.
// Within one channel count the inclusive bit-rate ranges join without gaps or overlap. Stereo at
// 128000 gives rates 32000 to 48000, preferred 44100, bandwidth 15804.
const RateRow encoder_rate_table[kRateRows] = {
    {1, 8000, 15999, 8000, 8000, 8000, 11025, 3266},       {1, 16000, 17999, 11025, 11025, 11025, 16000, 4722},
    {1, 18000, 19999, 11025, 12000, 12000, 16000, 5086},   {1, 20000, 23999, 11025, 12000, 12000, 16000, 5450},
    {1, 24000, 31999, 16000, 16000, 16000, 24000, 6178},   {1, 32000, 39999, 16000, 22050, 22050, 24000, 7634},
    {1, 40000, 47999, 22050, 22050, 22050, 32000, 9090},   {1, 48000, 55999, 22050, 24000, 24000, 32000, 10546},
    {1, 56000, 63999, 32000, 32000, 32000, 48000, 12002},  {1, 64000, 79999, 32000, 44100, 44100, 48000, 13458},
    {1, 80000, 95999, 32000, 44100, 44100, 48000, 16370},  {1, 96000, 111999, 32000, 44100, 44100, 48000, 19282},
    {1, 112000, 127999, 32000, 44100, 44100, 48000, 22194}, {1, 128000, 159999, 32000, 44100, 44100, 48000, 24000},
    {1, 160000, 191999, 32000, 44100, 44100, 48000, 24000}, {1, 192000, 223999, 32000, 44100, 44100, 48000, 24000},
    {1, 224000, 255999, 32000, 44100, 44100, 48000, 24000}, {1, 256000, 319999, 32000, 44100, 44100, 48000, 24000},
    {1, 320000, 320000, 32000, 44100, 44100, 48000, 24000}, {2, 16000, 17999, 8000, 8000, 8000, 12000, 3400},
    {2, 18000, 19999, 8000, 8000, 8000, 12000, 3625},      {2, 20000, 23999, 8000, 11025, 11025, 12000, 3850},
    {2, 24000, 31999, 11025, 11025, 11025, 16000, 4300},   {2, 32000, 39999, 11025, 16000, 16000, 16000, 5174},
    {2, 40000, 47999, 16000, 16000, 16000, 24000, 6031},   {2, 48000, 55999, 16000, 22050, 22050, 24000, 7470},
    {2, 56000, 63999, 22050, 22050, 22050, 24000, 8909},   {2, 64000, 79999, 22050, 24000, 24000, 24000, 10348},
    {2, 80000, 95999, 22050, 24000, 24000, 32000, 11025},  {2, 96000, 111999, 32000, 32000, 32000, 44100, 11892},
    {2, 112000, 127999, 32000, 44100, 44100, 48000, 13642}, {2, 128000, 159999, 32000, 44100, 44100, 48000, 15804},
    {2, 160000, 191999, 32000, 44100, 44100, 48000, 20192}, {2, 192000, 223999, 32000, 44100, 44100, 48000, 24000},
    {2, 224000, 255999, 32000, 44100, 44100, 48000, 24000}, {2, 256000, 319999, 32000, 44100, 44100, 48000, 24000},
    {2, 320000, 320000, 32000, 44100, 48000, 48000, 24000}, {6, 128000, 159999, 44100, 44100, 44100, 48000, 14800},
    {6, 160000, 191999, 44100, 44100, 44100, 48000, 16000}, {6, 192000, 223999, 44100, 44100, 48000, 48000, 16000},
    {6, 224000, 255999, 44100, 44100, 48000, 48000, 18500}, {6, 256000, 319999, 44100, 44100, 48000, 48000, 20000},
    {6, 320000, 320000, 44100, 44100, 48000, 48000, 24000},
};

// Must stay ascending: best_rate keeps the first of equal candidates and relies on this order to
// get the lower rate.
const int32_t encoder_output_rates[9] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

namespace {

constexpr int32_t kGranule = 576;

// Among the output rates in [lo, hi], the one sharing the largest divisor with the input rate; a
// tie keeps the lower rate.
int32_t best_rate(int32_t input_rate, int32_t lo, int32_t hi) {
  int32_t best = 0;
  int32_t best_gcd = -1;
  for (const int32_t r : encoder_output_rates) {
    if (r < lo || r > hi) continue;
    // For input 96000 and the range 32000 to 48000 the divisors are 32000, 300 and 48000, so 48000
    // wins; for input 16000 they are 16000, 100 and 16000, and the strict comparison keeps 32000.
    const int32_t g = encoder_gcd(r, input_rate);
    if (g > best_gcd) {
      best = r;
      best_gcd = g;
    }
  }
  return best;
}

// Sends the full slot through the stages and appends the coded bytes at output + *produced. The
// resampler writes back the slot pointer and size, so the caller must take both afresh before
// filling again.
int32_t run_block(EncoderState* s, int32_t capacity, uint8_t* output, int32_t* produced) {
  float* block = nullptr;
  int32_t count = 0;
  if (encoder_resampler_process(s->stage, s->slot, s->slot_size, &block, &count, &s->slot, &s->slot_size) != 0) {
    return 4;
  }
  s->resampled = block;
  const int32_t core_channels = s->settings.input_channels;
  const int32_t granule_samples = kGranule * core_channels;
  const int32_t granules = s->info.granules_per_frame;
  // A block must be exactly one frame: stereo with two granules is 576 * 2 * 2 = 2304 floats, the
  // whole of s->granules, so the copy below depends on this check.
  if (count != kGranule * s->channels * granules || s->slot == nullptr || s->slot_size <= 0) return 4;
  int32_t ancillary_length = 0;
  if (s->surround != nullptr) {
    // The stereo downmix goes to the core; the block's side-information packet rides along as
    // ancillary data.
    SurroundBlock& b = s->surround_block;
    b.block = block;
    b.count = count;
    int32_t downmix_count = 0;
    if (surround_encode_frame(s->surround, b.block, b.count, b.rate, b.channels, b.output_channels, b.variant,
                              b.core_delay, s->ancillary, &ancillary_length, s->granules, &downmix_count) == 0 ||
        downmix_count != granule_samples * granules) {
      return 4;
    }
  } else {
    std::memcpy(s->granules, block, sizeof(float) * static_cast<std::size_t>(count));
  }
  // ancillary_length is the part of the packet still to be sent. If the first granule takes 60 of
  // 100 bytes, the second call reads from offset 60 with 40 left; a remainder after the last
  // granule fails the block.
  const int32_t packet_length = ancillary_length;
  const CoreCalls* core = core_link();
  for (int32_t g = 0; g < granules; ++g) {
    int32_t bytes = 0;
    int32_t marker = 0;
    const int32_t r = core->encode_granule(s->core, s->granules + g * granule_samples, granule_samples,
                                           output + *produced, capacity - *produced, &bytes,
                                           s->ancillary + (packet_length - ancillary_length), &ancillary_length,
                                           &marker);
    if (r != 0 || bytes < 0 || bytes > capacity - *produced) return 4;
    *produced += bytes;
  }
  return ancillary_length != 0 ? 4 : 0;
}

// The core's own drain: granule calls without samples until it reports the end of its queue.
int32_t drain_core(EncoderState* s, int32_t capacity, uint8_t* output, int32_t* produced) {
  // Makes at most one frame's worth of granule calls, so a long queue is spread over several
  // encoder_encode calls.
  const CoreCalls* core = core_link();
  for (int32_t g = 0; g < s->info.granules_per_frame && !s->core_finished; ++g) {
    // Leave the rest for the next call rather than hand the core less room than it needs.
    if (*produced > 0 && capacity - *produced < s->info.min_output_bytes) break;
    int32_t bytes = 0;
    int32_t ancillary_length = 0;
    int32_t marker = 0;
    const int32_t r = core->encode_granule(s->core, nullptr, 0, output + *produced, capacity - *produced, &bytes,
                                           nullptr, &ancillary_length, &marker);
    // The call that reports the end may still deliver bytes, so it goes on to the count below.
    if (r == kCoreEndOfStream) {
      s->core_finished = 1;
    } else if (r != 0) {
      return 4;
    }
    if (bytes < 0 || bytes > capacity - *produced) return 4;
    *produced += bytes;
  }
  return 0;
}

}  // namespace

int32_t encoder_table_lookup(int32_t bit_rate, int32_t channels, int32_t* lowest, int32_t* highest,
                             int32_t* preferred_a, int32_t* preferred_b, int32_t* bandwidth) {
  for (const RateRow& row : encoder_rate_table) {
    if (row.channels == channels && row.min_bit_rate <= bit_rate && bit_rate <= row.max_bit_rate) {
      *lowest = row.lowest_rate;
      *highest = row.highest_rate;
      *preferred_a = row.preferred_a;
      *preferred_b = row.preferred_b;
      *bandwidth = row.bandwidth;
      return 0;
    }
  }
  return 1;
}

// Euclid's algorithm: 48000 and 44100 leave remainders 3900, 1200, 300 and 0, giving 300. Zero or
// negative input gives 0.
int32_t encoder_gcd(int32_t a, int32_t b) {
  if (a <= 0 || b <= 0) return 0;
  int32_t big = a > b ? a : b;
  int32_t small = a > b ? b : a;
  while (small != 0) {
    const int32_t t = big % small;
    big = small;
    small = t;
  }
  return big;
}

int32_t encoder_open(EncoderState** place, int32_t input_rate, int32_t bit_rate, int32_t channels,
                     int32_t rate_mode) {
  if (place == nullptr) return 2;
  *place = nullptr;
  if (channels != 1 && channels != 2 && channels != 6) return 2;
  // Below 1 Hz no output rate and no resampling ratio exist.
  if (input_rate < 1) return 2;
  // Zeroed memory matters because fail can run with only some stages built; encoder_close then
  // finds null in the members not yet set.
  auto* s = static_cast<EncoderState*>(mem_alloc_zeroed(1, sizeof(EncoderState), "", 0));
  if (s == nullptr) return 1;
  // Has to be set before the first fail, because encoder_close ignores a state whose self does not
  // match and would free nothing.
  s->self = s;
  s->input_rate = input_rate;
  s->channels = channels;
  auto fail = [&](int32_t code) {
    encoder_close(s);
    return code;
  };
  int32_t lo = 0, hi = 0, a = 0, b = 0, bw = 0;
  if (encoder_table_lookup(bit_rate, channels, &lo, &hi, &a, &b, &bw) != 0) return fail(2);
  int32_t out_rate = 0;
  if (rate_mode == 0) {
    out_rate = best_rate(input_rate, lo, hi);
  } else if (rate_mode == 1) {
    // Mode 0 searches the row's full range, mode 1 only the preferred pair. Stereo at 128000 with
    // 48000 input codes at 48000 in mode 0 but at 44100 in mode 1.
    out_rate = a == b ? a : best_rate(input_rate, a, b);
  } else {
    return fail(2);
  }
  if (out_rate == 0) return fail(2);
  int32_t bandwidth = bw;
  // No signal exists above half of either rate, so the smaller half caps the table's value: stereo
  // at 128000 with 22050 input drops from 15804 to 11025.
  if (out_rate / 2 < bandwidth) bandwidth = out_rate / 2;
  if (input_rate / 2 < bandwidth) bandwidth = input_rate / 2;
  // With equal rates, mode 1 still makes a request when the bandwidth lies below half the rate, as
  // 15804 does at 44100; mode 0 leaves it null.
  const bool needs_request = out_rate != input_rate || (rate_mode == 1 && bandwidth != out_rate / 2);
  if (needs_request) {
    s->request = static_cast<ResampleRequest*>(mem_alloc(sizeof(ResampleRequest), "", 0));
    if (s->request == nullptr) return fail(1);
    *s->request = ResampleRequest{static_cast<float>(bandwidth), 0.1f * static_cast<float>(bandwidth), 75.0f};
  }
  // One coded frame over the input channels: 1152 samples per channel from 32000 up, 576 below.
  const int32_t output_block = kGranule * channels * (out_rate >= 32000 ? 2 : 1);
  if (encoder_resampler_setup(&s->stage, s->request, input_rate, out_rate, channels, output_block, &s->slot,
                              &s->slot_size) != 0) {
    return fail(3);
  }
  // At a rate so low that one coded frame spans less than one input sample, the stage's input block
  // holds no sample at all and the first block could never be filled: refused here, not there.
  if (s->slot_size <= 0) return fail(3);
  int32_t ancillary_rate = 0;
  if (channels == 6) {
    ancillary_rate = static_cast<int32_t>(std::ceil(out_rate * static_cast<double>(0.6180556f)));
    if (surround_context_new(&s->surround) != 0) return fail(3);
    s->surround_block = SurroundBlock{nullptr, 0, out_rate, 6, 2, 0, 0};
  }
  const CoreCalls* core = core_link();
  if (core == nullptr) return fail(3);
  int32_t version = 0;
  if (core->init(kCoreInterfaceVersion, &version) != 0) return fail(3);
  core_settings_clear(s->settings);
  s->settings.sample_rate = out_rate;
  s->settings.bit_rate = bit_rate;
  // Six-channel input reaches the core as a two-channel downmix, while s->channels stays 6 for the
  // resampler and the slot.
  s->settings.input_channels = channels < 2 ? channels : 2;
  s->settings.coded_channels = s->settings.input_channels;
  s->settings.bandwidth = static_cast<float>(bandwidth);
  s->settings.mid_side = 1;
  s->settings.padding_mode = 1;
  s->settings.ancillary_bit_rate = ancillary_rate;
  *place = s;
  return 0;
}

int32_t encoder_start(EncoderState* s, uint32_t* requested) {
  if (s == nullptr || s->self != s) return 2;
  const CoreCalls* core = core_link();
  if (core == nullptr || core->open(&s->core, &s->settings) != 0) {
    s->core = nullptr;
    encoder_close(s);
    return 2;
  }
  // The resampler's block was sized by this same rule in encoder_open; a core with another frame
  // length would make run_block fail on its count.
  if (core->info(s->core, &s->info) != 0 || s->info.granules_per_frame != (s->settings.sample_rate >= 32000 ? 2 : 1)) {
    encoder_close(s);
    return 2;
  }
  *requested = static_cast<uint32_t>(s->slot_size);
  if (s->surround != nullptr) {
    // The core's delay is known only once it is open, which is why the six-channel stage is
    // initialised here and not in encoder_open.
    s->surround_block.core_delay = s->info.delay;
    if (surround_init(s->surround, s->settings.sample_rate, 6, 2, s->info.delay, 0) != 1) {
      encoder_close(s);
      return 3;
    }
  }
  s->stream.bandwidth = s->info.bandwidth;
  s->stream.output_rate = s->settings.sample_rate;
  s->stream.total_delay = encoder_resampler_delay(s->stage) + s->info.delay + surround_delay(s->surround);
  s->stream.core_channels = s->channels == 6 ? 6 : s->settings.input_channels;
  s->stream.coded_channels = s->settings.coded_channels;
  s->stream.min_output_bytes = s->info.min_output_bytes;
  // Zero means input is being taken, a positive value counts padding still due, and a negative one
  // sends encoder_encode to drain_core.
  s->drain_counter = 0;
  s->fill = 0;
  return 0;
}

void encoder_info(StreamInfo* words, const EncoderState* s) { *words = s->stream; }

bool encoder_finished(const EncoderState* s) { return s != nullptr && s->core_finished != 0; }

// While input lasts, codes at most one block; *pending comes back as the samples left over and
// *requested as the room in the slot. A call with *pending at 0 announces the end of the input,
// after which new samples are no longer read.
int32_t encoder_encode(EncoderState* s, float* samples, uint32_t* pending, uint32_t* requested, int32_t capacity,
                       uint8_t* output, int32_t* produced) {
  *produced = 0;
  if (s == nullptr || s->self != s || s->core == nullptr) return 4;
  // Decided on entry, since an ordinary call can itself bring *pending down to 0 and must still
  // return after its one block.
  const bool draining = s->drain_counter > 0 || (s->drain_counter == 0 && *pending == 0);
  for (int32_t silent = 0;; ++silent) {
    if (s->drain_counter < 0) return drain_core(s, capacity, output, produced);
    if (*pending == 0 && s->drain_counter == 0) {
      for (int32_t i = s->fill; i < s->slot_size; ++i) s->slot[i] = 0.0f;
      // The delay is counted at the output rate; the padding goes in at the input rate, so the
      // delay is converted before the zeros already in this block are taken off.
      const int64_t ch = s->channels;
      // A delay of 1105 at output 44100 with input 48000 is 1202.7, rounded up to 1203 per
      // channel. If a stereo slot of 2304 holds 304 samples, 1000 per channel are padded at once
      // and (1203 - 1000) * 2 = 406 remain.
      const int64_t delay_in = static_cast<int64_t>(
          std::ceil(static_cast<double>(s->stream.total_delay) * s->input_rate / s->stream.output_rate));
      const int64_t padded = (s->slot_size - s->fill) / ch;
      s->drain_counter = (delay_in - padded) * ch;
      // Zero would read as input still being taken and the padding would start over, so a finished
      // count becomes -1.
      if (s->drain_counter <= 0) s->drain_counter = -1;
      s->fill = 0;
    } else if (s->drain_counter > 0) {
      for (int32_t i = 0; i < s->slot_size; ++i) s->slot[i] = 0.0f;
      s->drain_counter -= s->slot_size;
      if (s->drain_counter <= 0) s->drain_counter = -1;
    } else {
      const uint32_t room = static_cast<uint32_t>(s->slot_size - s->fill);
      const uint32_t n = *pending < room ? *pending : room;
      // Brings samples of nominal range -1 to 1 to 16-bit scale: 0.5 becomes 16384.
      for (uint32_t i = 0; i < n; ++i) s->slot[s->fill + static_cast<int32_t>(i)] = samples[i] * 32768.0f;
      s->fill += static_cast<int32_t>(n);
      if (s->fill < s->slot_size) {
        *pending = 0;
        *requested = static_cast<uint32_t>(s->slot_size - s->fill);
        return 0;
      }
      s->fill = 0;
      *pending -= n;
    }
    const int32_t r = run_block(s, capacity, output, produced);
    if (r != 0) return r;
    *requested = static_cast<uint32_t>(s->slot_size - s->fill);
    // While draining, an empty block does not end the call; it runs on until bytes appear or the
    // padding is spent and drain_core takes over.
    if (*produced > 0 || !draining) return 0;
    if (silent > 100000) return 4;  // a drain that never ends is a fault of the stage below
  }
}

// Accepts null and a half-built state. slot and resampled are not freed separately, as the
// resampler stage handed them out; the caller must drop its pointer afterwards.
int32_t encoder_close(EncoderState* s) {
  if (s == nullptr || s->self != s) return 0;
  const CoreCalls* core = core_link();
  if (s->core != nullptr && core != nullptr) core->close(s->core);
  s->core = nullptr;
  if (s->surround != nullptr) surround_close(&s->surround);
  mem_free_if_set(s->request);
  encoder_resampler_free(&s->stage);
  s->self = nullptr;
  mem_free(s, "", 0);
  return 0;
}

}  // namespace mp3
