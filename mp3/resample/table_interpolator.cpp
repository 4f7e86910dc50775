/*
 * Resamples by sliding a windowed-sinc filter over a buffer of recent input, at positions that may
 * fall between two input frames. interp_init builds the coefficient table and a window that starts
 * out filled with silence; interp_process then refills the window and writes output frames until
 * the input or the output block runs out. Progress lives in the record as read_position, time,
 * input_taken and output_position, so a block can be completed over several calls. After the last
 * input, interp_process_drain pushes silence through the window until the remaining input has come
 * out. At equal rates, copy mode bypasses table and window.
 */
#include "mp3/resample/table_interpolator.h"

#include <cmath>
#include <cstring>

#include "mp3/front/aligned_memory.h"
#include "mp3/resample/filter_design.h"

namespace mp3 {
namespace {

constexpr double kFixed = 262144.0;  // 2^18 table-index units per zero crossing

// t counts zero crossings from the filter's centre, with 512 table entries for each: t = 1.5 gives
// 393216 >> 9 = 768. The entry is a straight line evaluated at t itself, not at an offset from the
// entry.
float coefficient(const InterpEntry* table, double t) {
  const auto i = static_cast<int32_t>(kFixed * t) >> 9;
  return static_cast<float>(table[i].slope * t + table[i].intercept);
}

// One output frame centred at window frame (read position / channels) + wing.
void filter_frame(Interpolator* ip, float* out) {
  const int32_t ch = ip->channels;
  // interp_init rejects more than 16 channels, which keeps this array large enough.
  double sums[16] = {};
  const float* centre = ip->window + ip->read_position + static_cast<int64_t>(ip->wing) * ch;
  // Taps run outwards from the centre: back over older frames at distances time, time + 1 and so
  // on, then forward from 1 - time. Both counts stop at least one frame short of half_width, which
  // keeps t below the number of zero crossings and the index inside the table.
  const int32_t left = static_cast<int32_t>(ip->half_width - ip->time);
  double t = ip->time * ip->cutoff_q;
  for (int32_t k = 0; k < left; ++k, t += ip->cutoff_q) {
    const double c = coefficient(ip->table, t);
    const float* s = centre - static_cast<int64_t>(k) * ch;
    for (int32_t j = 0; j < ch; ++j) sums[j] += s[j] * c;
  }
  const int32_t right = static_cast<int32_t>(ip->half_width + ip->time) - 1;
  t = (1.0 - ip->time) * ip->cutoff_q;
  for (int32_t k = 0; k < right; ++k, t += ip->cutoff_q) {
    const double c = coefficient(ip->table, t);
    const float* s = centre + static_cast<int64_t>(1 + k) * ch;
    for (int32_t j = 0; j < ch; ++j) sums[j] += s[j] * c;
  }
  for (int32_t j = 0; j < ch; ++j) out[j] = static_cast<float>(sums[j]);
  // Moves on by one output period, measured in input frames. From 44100 to 16000 Hz a step is
  // 2.75625: starting at time 0, the window advances 2 frames and time becomes 0.75625.
  ip->time += 1.0 / ip->ratio;
  if (ip->time >= 1.0) {
    const double whole = std::trunc(ip->time);
    ip->read_position += static_cast<int32_t>(whole) * ch;
    ip->time -= whole;
  }
}

// Both counters survive between calls, and each is reset only when its own side is finished, so a
// partial block or leftover input carries over.
int32_t copy_process(Interpolator* ip, const float* input, int32_t count, float* output, int32_t block) {
  while (ip->input_taken < count && ip->output_position < block) {
    output[ip->output_position++] = input[ip->input_taken++];
  }
  const bool input_done = ip->input_taken >= count;
  const bool output_done = ip->output_position >= block;
  if (input_done) ip->input_taken = 0;
  if (output_done) ip->output_position = 0;
  if (input_done && output_done) return 3;
  return input_done ? 2 : 1;
}

}  // namespace

int32_t interp_build_table(Interpolator* ip, double d, double phase, int32_t nz, double beta) {
  ip->table = nullptr;
  ip->table_size = 0;
  ip->wing = 0;
  ip->window_frames = 0;
  ip->time = phase;
  if (d > 1.0) {
    ip->cutoff_q = d;
    return 3;
  }
  // Rounds the cut-off down to a multiple of 2^-18. A cut-off of 0.5 gives step 131072; with 16
  // zero crossings half_width is 32 input frames, the window 65 frames and the table 8192 entries.
  const auto step = static_cast<int32_t>(kFixed * d);
  if (step <= 0 || nz <= 0) return 2;
  ip->stride = step;
  ip->cutoff_q = step / kFixed;
  ip->half_width = nz / ip->cutoff_q;
  const int32_t n = nz * 512;
  auto* temp = static_cast<double*>(mem_alloc(sizeof(double) * static_cast<std::size_t>(n), "", 0));
  ip->table = static_cast<InterpEntry*>(mem_alloc(sizeof(InterpEntry) * static_cast<std::size_t>(n), "", 0));
  if (temp == nullptr || ip->table == nullptr) {
    if (temp != nullptr) mem_free(temp, "", 0);
    if (ip->table != nullptr) mem_free(ip->table, "", 0);
    ip->table = nullptr;
    return 1;
  }
  kaiser_sinc(temp, n, 0.5, beta, 512);
  // A lower cut-off spreads the filter over more taps, in proportion to 1 / cutoff_q; the factor
  // cutoff_q keeps their sum from growing with that number.
  const double g = 0.99 * ip->cutoff_q;
  for (int32_t i = 0; i < n - 1; ++i) {
    const double value = temp[i] * g;
    // The slope is per zero crossing, hence the factor 512. The intercept is moved back to t = 0:
    // entry 256 starts at t = 0.5, so it stores value - 0.5 * slope.
    const double slope = std::ldexp((temp[i + 1] - temp[i]) * g, 9);
    ip->table[i].slope = static_cast<float>(slope);
    ip->table[i].intercept = static_cast<float>(value - std::ldexp(static_cast<double>(i), -9) * slope);
  }
  // The last point has no successor to draw a line to, so its entry is constant.
  ip->table[n - 1].intercept = static_cast<float>(temp[n - 1] * g);
  ip->table[n - 1].slope = 0.0f;
  ip->table_size = n;
  ip->wing = static_cast<int32_t>(ip->half_width);
  ip->window_frames = 2 * ip->wing + 1;
  mem_free(temp, "", 0);
  return 0;
}

int32_t interp_init(Interpolator* ip, double ratio, int32_t channels, double cutoff, double phase, int32_t nz,
                    double beta, int32_t copy_mode) {
  if (ip == nullptr) return 5;
  *ip = Interpolator{};
  ip->ratio = ratio;
  ip->channels = channels;
  ip->copy_mode = copy_mode;
  if (channels < 1 || channels > 16 || !(ratio > 0.0)) return 1;
  if (!copy_mode) {
    const int32_t status = interp_build_table(ip, cutoff, phase, nz, beta);
    if (status != 0) return status;
    // Room for two windows. Filtering stops when less than one window is unread, so after moving
    // that to the front more than half the buffer is free for input. The first half counts as
    // filled with zeros, which lets output start before any input arrives.
    ip->window_capacity = 2 * channels * ip->window_frames;
    ip->window_fill = ip->window_capacity / 2;
    ip->window = static_cast<float*>(
        mem_alloc_zeroed(static_cast<std::size_t>(ip->window_capacity), sizeof(float), "", 0));
    if (ip->window == nullptr) {
      mem_free(ip->table, "", 0);
      ip->table = nullptr;
      return 1;
    }
  }
  // Set last, as the mark of a complete record that interp_release looks for.
  ip->self = ip;
  return 0;
}

int32_t interp_process(Interpolator* ip, const float* input, int32_t count, float* output, int32_t block) {
  if (ip->copy_mode) return copy_process(ip, input, count, output, block);
  const int32_t ch = ip->channels;
  const int32_t window_samples = ip->window_frames * ch;
  for (;;) {
    while (window_samples + ip->read_position <= ip->window_fill && ip->output_position < block) {
      filter_frame(ip, output + ip->output_position);
      ip->output_position += ch;
    }
    // On a full block with input left, input_taken is kept, so the next call must pass the same
    // input or reset the counter, as the streaming stage does.
    if (ip->output_position >= block) {
      ip->output_position = 0;
      if (ip->input_taken >= count) {
        ip->input_taken = 0;
        return 3;
      }
      return 1;
    }
    // An empty call is taken as the end of the input. Silence is appended once only; later empty
    // calls use up what remains and then return 2.
    if (count == 0 && !ip->ended) {
      ip->end_position = ip->window_fill;
      std::memset(ip->window + ip->window_fill, 0,
                  sizeof(float) * static_cast<std::size_t>(ip->window_capacity - ip->window_fill));
      ip->window_fill = ip->window_capacity;
      ip->ended = 1;
      continue;
    }
    if (ip->input_taken >= count) {
      ip->input_taken = 0;
      return 2;
    }
    const int32_t unread = ip->window_fill - ip->read_position;
    std::memmove(ip->window, ip->window + ip->read_position, sizeof(float) * static_cast<std::size_t>(unread));
    ip->window_fill = unread;
    ip->read_position = 0;
    int32_t n = count - ip->input_taken;
    if (n > ip->window_capacity - ip->window_fill) n = ip->window_capacity - ip->window_fill;
    std::memcpy(ip->window + ip->window_fill, input + ip->input_taken, sizeof(float) * static_cast<std::size_t>(n));
    ip->window_fill += n;
    ip->input_taken += n;
  }
}

// Stops by position instead of by count. The window starts with 2 * wing + 1 silent frames and the
// filter's centre at frame wing, so N input frames yield about (N + wing + 1) * ratio output
// frames over the whole stream, the leading delay included.
int32_t interp_process_drain(Interpolator* ip, float* output, int32_t block, int32_t& produced) {
  produced = 0;
  const auto finish = [&]() {
    produced = ip->output_position;
    std::memset(output + ip->output_position, 0, sizeof(float) * static_cast<std::size_t>(block - ip->output_position));
    ip->output_position = 0;
    return 2;
  };
  // Copy mode holds nothing back.
  if (ip->copy_mode) return finish();
  const int32_t ch = ip->channels;
  const int32_t window_samples = ip->window_frames * ch;
  if (!ip->ended) {
    ip->end_position = ip->window_fill;
    ip->ended = 1;
  }
  for (;;) {
    while (window_samples + ip->read_position <= ip->window_fill && ip->output_position < block) {
      // The last input frame has reached the filter's centre: nothing of the input is left.
      const double centre = static_cast<double>(ip->read_position / ch + ip->wing) + ip->time;
      if (centre >= static_cast<double>(ip->end_position / ch)) return finish();
      filter_frame(ip, output + ip->output_position);
      ip->output_position += ch;
    }
    if (ip->output_position >= block) {
      ip->output_position = 0;
      produced = block;
      return 1;
    }
    const int32_t unread = ip->window_fill - ip->read_position;
    std::memmove(ip->window, ip->window + ip->read_position, sizeof(float) * static_cast<std::size_t>(unread));
    // end_position is an offset into the window, so it has to move down together with the samples.
    ip->end_position -= ip->read_position;
    ip->read_position = 0;
    std::memset(ip->window + unread, 0, sizeof(float) * static_cast<std::size_t>(ip->window_capacity - unread));
    ip->window_fill = ip->window_capacity;
  }
}

// Frames already waiting in a partial block are subtracted first. At 2:1 with 576 frames, the
// first block needs 575 * 2 = 1150 input frames, as the silent window already covers its first
// output; later blocks need 1152.
int32_t interp_input_needed(const Interpolator* ip, int32_t n) {
  if (!(ip->ratio > 0.0)) return -1;
  const int32_t ch = ip->channels;
  const int32_t frames = (n - ip->output_position) / ch;
  if (frames <= 0) return 0;
  if (ip->copy_mode) return frames * ch;
  // Walk the read position over the frames still to make: the last one fixes how far the window
  // must reach, so the caller supplies exactly what completes the block.
  int64_t read = ip->read_position / ch;
  double time = ip->time;
  const double step = 1.0 / ip->ratio;
  for (int32_t j = 0; j < frames - 1; ++j) {
    time += step;
    if (time >= 1.0) {
      const double whole = std::trunc(time);
      read += static_cast<int64_t>(whole);
      time -= whole;
    }
  }
  const int64_t need = read + ip->window_frames - ip->window_fill / ch;
  return need > 0 ? static_cast<int32_t>(need * ch) : 0;
}

void interp_release(Interpolator* ip) {
  // A record that was never completed, or has already been released, fails this test, which makes
  // a second call harmless. The record itself stays with the caller.
  if (ip == nullptr || ip->self != ip) return;
  if (ip->window != nullptr) mem_free(ip->window, "", 0);
  if (!ip->copy_mode && ip->table != nullptr) mem_free(ip->table, "", 0);
  ip->window = nullptr;
  ip->table = nullptr;
  ip->self = nullptr;
}

int32_t interp_delay(const Interpolator* ip) {
  // Copy mode passes samples straight through.
  if (ip->copy_mode) return 0;
  // The first real frame lies wing + 1 frames behind the filter's starting centre. With wing 32
  // and ratio 0.5 that is 16.5, rounded to 17.
  return static_cast<int32_t>((ip->wing + 1) * ip->ratio + 0.5);
}

}  // namespace mp3
