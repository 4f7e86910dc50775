/*
 * Drives the core through a whole signal: initialise, open, query, feed granules, drain, close.
 * Every encode call goes through one lambda, which stores the result and byte count and lets
 * watch() read the core's internal records before the next call can change them. If initialising
 * or opening fails, the run comes back with `opened` still false.
 */
#include "tests/mp3/support/core_encode.h"

#include <algorithm>
#include <cstdlib>

#include "mp3/core/core_state.h"
#include "mp3/front/core_api.h"

namespace mp3::test {

CoreSettings core_front_settings(int32_t sample_rate, int32_t bit_rate, int32_t channels, float bandwidth) {
  CoreSettings s;
  core_settings_clear(s);
  s.sample_rate = sample_rate;
  s.bit_rate = bit_rate;
  s.input_channels = channels;
  s.coded_channels = channels;
  s.bandwidth = bandwidth;
  s.mid_side = 1;
  s.padding_mode = 1;
  return s;
}

namespace {

void watch(const CoreState* c, CoreRun* run, int32_t quantised_before) {
  // A call that only buffers or drains leaves the count unchanged and has no new record to read.
  if (c->quantised_granules == quantised_before) return;
  ++run->granules;
  // The count before the call picks the record: 5 granules done at 2 per frame means the new one
  // is in record 1.
  const int32_t g = quantised_before % c->granules_per_frame;
  const QuantRecord& q = *c->records[g];
  for (int32_t ch = 0; ch < c->settings.coded_channels; ++ch) {
    run->max_part2_3_length = std::max(run->max_part2_3_length, q.part2_3_length[ch]);
    for (int32_t i = 0; i < 576; ++i) run->max_magnitude = std::max(run->max_magnitude, std::abs(q.values[ch][i]));
  }
  const int32_t bt = q.block_type[0];
  run->block_types.push_back(bt);
  run->short_blocks += bt == 2;
  run->start_blocks += bt == 1;
  run->stop_blocks += bt == 3;
  // The granule may spend what the reservoir holds for the frame plus its own share.
  const QuantBudget& b = *c->quant->budget[0];
  // The level counts only once the frame's last granule is done.
  if (g == c->granules_per_frame - 1) run->min_reservoir_level = std::min(run->min_reservoir_level, b.level);
  if (q.granule_bits > b.max_frame_bits + b.mean_granule_bits) ++run->over_target;
}

}  // namespace

CoreRun core_run(const std::vector<float>& samples, const CoreSettings& settings, bool pad_delay, bool sse2) {
  CoreRun run;
  ProcessorFeatures features{true, true, true, sse2};
  if (core_api_init(kCoreInterfaceVersion, nullptr, features) != 0) return run;
  CoreHandle h = nullptr;
  if (core_api_open(&h, &settings, features) != 0) return run;
  run.opened = true;
  CoreInfo info{};
  core_api_info(h, &info);
  run.delay = info.delay;
  run.granules_per_frame = info.granules_per_frame;
  const int32_t ch = settings.input_channels;
  std::vector<float> input = samples;
  if (pad_delay) input.resize(input.size() + size_t(info.delay) * ch, 0.0f);
  // Whole frames, as the front end feeds them.
  const size_t frame = size_t(576) * ch * info.granules_per_frame;
  // Rounds up to whole frames: with stereo and two granules a frame is 2304 values, so 2305 values
  // grow to 4608.
  input.resize((input.size() + frame - 1) / frame * frame, 0.0f);
  std::vector<uint8_t> out(size_t(std::max(info.min_output_bytes, 1)));
  auto call = [&](const float* p, int32_t count) {
    int32_t produced = 0, marker = 0;
    const int32_t before = h->quantised_granules;
    const int32_t r = core_api_encode_granule(h, p, count, out.data(), int32_t(out.size()), &produced, nullptr,
                                              nullptr, &marker);
    watch(h, &run, before);
    run.results.push_back(r);
    run.bytes.push_back(produced);
    // Results 0 and -2 are the ones whose bytes join the stream; -2 also ends the drain below.
    if (r == 0 || r == -2) run.mp3.insert(run.mp3.end(), out.begin(), out.begin() + produced);
    return r;
  };
  for (size_t at = 0; at < input.size(); at += size_t(576) * ch) call(input.data() + at, 576 * ch);
  // The limit of 64 stops a core that never reports -2 from hanging the test.
  for (int32_t i = 0; i < 64 && call(nullptr, 0) != -2; ++i) {
  }
  // One call past the end of the drain, so that its result is recorded as well.
  call(nullptr, 0);
  core_api_close(h);
  return run;
}

}  // namespace mp3::test
