/*
 * Converts interleaved float audio between two rates in the reduced ratio up / down.
 * resampler_create reduces the ratio, chooses a mode, designs one low-pass prototype, sizes the
 * blocks and builds the sub-filters and buffers. Each resampler_process call then splits its input
 * into channels, runs the code of the chosen mode and interleaves the result. The position,
 * history and filter tails left by one call are the start of the next, so a converter serves a
 * single stream whose blocks must arrive in order.
 */
#include "mp3/resample/rational_resampler.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "mp3/front/aligned_memory.h"
#include "mp3/resample/filter_design.h"

namespace mp3 {
namespace {

// Longest prototype accepted, in coefficients; a longer one sends resampler_create to its retry
// with fewer phases, or to an error.
constexpr int32_t kMaxLength = 32768;
constexpr int32_t kTransform = 1024;

// Rounds up for a >= 0 and b > 0: 5121 over 160 gives (5121 + 159) / 160 = 33. The 64-bit
// arguments keep products such as block * up from overflowing before the division.
int32_t ceil_div(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

// Zeroed memory matters here: history and delays begin as silence, so the first call needs no
// special case.
float* alloc_floats(int64_t n) {
  return static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n), sizeof(float), "", 0));
}

// Copes with a half-built object, because poly1_create starts from zeroed memory and any tail not
// yet allocated still has a null data pointer.
void poly1_free(Poly1* p) {
  if (p == nullptr) return;
  mem_free_if_set(p->delayed);
  if (p->tails != nullptr) {
    for (int32_t i = 0; i < p->tail_count; ++i) mem_free_if_set(p->tails[i].data);
    mem_free(p->tails, "", 0);
  }
  mem_free(p, "", 0);
}

ErrorRecord* poly1_create(Poly1** out, int32_t up, int32_t down, int32_t taps) {
  auto* p = static_cast<Poly1*>(mem_alloc_zeroed(1, sizeof(Poly1), "", 0));
  if (p == nullptr) return error("", 0, "", "out of memory");
  if (down == 1) {
    // All steps 0.
  } else if (up == 1) {
    p->k1 = 1;
    p->k1_skip = down - 1;
  } else {
    polyphase_steps(up, down, p->k1, p->k2);
    p->k1_skip = p->k1 * (down - 1);
    p->k2_skip = p->k2 * (down - 1);
  }
  // One entry for each pair of output phase p and input row r, indexed p * down + r in
  // poly1_process.
  p->tail_count = up * down;
  p->delayed = alloc_floats(p->tail_count);
  if (p->delayed == nullptr) {
    poly1_free(p);
    return error("", 0, "", "Out of memory !");
  }
  p->tails = static_cast<SubFilter*>(mem_alloc_zeroed(static_cast<std::size_t>(p->tail_count), sizeof(SubFilter), "", 0));
  if (p->tails == nullptr) {
    poly1_free(p);
    return error("", 0, "", "Out of memory !");
  }
  for (int32_t i = 0; i < p->tail_count; ++i) {
    // A block of n samples through a filter of length taps yields n + taps - 1 samples, so taps -
    // 1 of them spill into the next block and need storage.
    ErrorRecord* e = fastconv_tail_alloc(&p->tails[i], taps - 1);
    if (e != nullptr) {
      poly1_free(p);
      return error_chain("", 0, "", e);
    }
  }
  *out = p;
  return nullptr;
}

// Output frame q * up + p is the sum over input rows r of the input subsequence x[i * down + r]
// convolved with the prototype's phase t = (p * down - r * up) mod (up * down), one frame late
// when p * down - r * up is negative. Each (p, r) pair has its own sub-filter, tail and delay.
int32_t poly1_slot(const FilterBank* bank, int32_t t) {
  const int32_t rows = bank->rows;
  const int32_t phases = bank->phases;
  const int32_t p = t / rows;
  const int32_t r = t % rows;
  // Both branches map the up * down values of t one to one onto bank slots. With rows = 3 and
  // phases = 2, t = 4 splits into p = 1, r = 1 and gives slot 1 + 2 * (3 - 1 - 1) = 3. The order
  // must match the one in which the bank was filled, or pairs would use each other's coefficients.
  return (phases <= rows && phases != 1) ? p + phases * (rows - 1 - r) : p + phases * r;
}

void poly1_process(Poly1* rec, FilterBank* bank, int32_t up, int32_t down, const float* input, float* output,
                   int32_t output_frames, int32_t input_frames) {
  const int32_t block = bank->taps_or_block;
  const int32_t ud = up * down;
  float* g = bank->work;
  float* y = bank->output;
  int32_t in = 0;
  int32_t q = 0;  // output frames per phase done
  // The rows are summed into the output below, so it must start at zero; frames that no block
  // reaches stay silent.
  for (int32_t i = 0; i < output_frames; ++i) output[i] = 0.0f;
  // Works on whole groups: every down input frames become up output frames, and a block handles n
  // such groups.
  while (in + down <= input_frames && q * up < output_frames) {
    int32_t n = (input_frames - in) / down;
    if (n > block) n = block;
    if ((q + n) * up > output_frames) n = output_frames / up - q;
    if (n <= 0) break;
    for (int32_t r = 0; r < down; ++r) {
      for (int32_t j = 0; j < n; ++j) g[j] = input[in + static_cast<int64_t>(j) * down + r];
      // The spectrum of row r is computed once and used for all up phases, so g has to stay intact
      // through the multiplications of the inner loop.
      fastconv_forward(g, n, kTransform);
      for (int32_t p = 0; p < up; ++p) {
        const int32_t c = p * down - r * up;
        // C++ keeps the sign of the dividend in %, hence the second addition. With up = 2, down =
        // 3, p = 0, r = 1, c is -2 and t becomes 4; the 6 added is one whole subsequence sample,
        // which the late branch below makes up for.
        const int32_t t = ((c % ud) + ud) % ud;
        const int32_t pair = p * down + r;
        fastconv_multiply(&rec->tails[pair], &bank->filters[poly1_slot(bank, t)], g, y, n);
        float* o = output + static_cast<int64_t>(q) * up + p;
        if (c >= 0) {
          for (int32_t j = 0; j < n; ++j) o[static_cast<int64_t>(j) * up] += y[j];
        } else {
          // With n = 4 the frames receive the held value, y[0], y[1] and y[2], while y[3] waits
          // for the next block. The hold spans calls as well as blocks, so a pair must never share
          // it.
          o[0] += rec->delayed[pair];
          for (int32_t j = 1; j < n; ++j) o[static_cast<int64_t>(j) * up] += y[j - 1];
          rec->delayed[pair] = y[n - 1];
        }
      }
    }
    in += n * down;
    q += n;
  }
}

// Null when memory runs out.
Poly2* poly2_create(int32_t up, int32_t down, int32_t input_block_given) {
  auto* p = static_cast<Poly2*>(mem_alloc_zeroed(1, sizeof(Poly2), "", 0));
  if (p == nullptr) return nullptr;
  // The advance per output is down / up input frames, kept as a whole part and a remainder so that
  // no rounding builds up. For up = 160, down = 147 the step is 0 and the remainder 147.
  p->step = down / up;
  p->fraction_step = down % up;
  p->input_block_given = input_block_given;
  return p;
}

// Output n is the input at time pos + phase / up, filtered by the prototype.
void poly2_process(Resampler* r, int32_t& consumed, int32_t& produced) {
  Poly2* p = r->poly2;
  const int32_t taps = r->history;
  // Index taps is the first new frame, since the history lies in front of it; carry is where the
  // last call left off relative to that.
  int32_t pos = p->carry + taps;
  produced = 0;
  while (pos < taps + r->input_frames && produced < r->output_frames) {
    // All channels are filtered before the position moves, so they share one phase and stay
    // aligned.
    for (int32_t c = 0; c < r->channels; ++c) {
      r->outputs[c][produced] = static_cast<float>(fir_dot(&r->bank->filters[p->phase], &r->inputs[c][pos]));
    }
    ++produced;
    pos += p->step;
    p->phase += p->fraction_step;
    // Phase and remainder are both below up, so one subtraction is enough: 147 + 147 = 294 becomes
    // phase 134 and one more input frame.
    if (p->phase >= r->up) {
      p->phase -= r->up;
      pos += 1;
    }
  }
  if (p->input_block_given) {
    // The whole block counts as consumed and any overshoot is remembered. With taps = 33 and 1152
    // input frames, a final pos of 1187 leaves carry = 2, and the next call starts at index 35.
    p->carry = pos - taps - r->input_frames;
    pos = taps + r->input_frames;
  } else {
    p->carry = 0;
  }
  consumed = pos - taps;
}

// Null when memory runs out.
Poly3* poly3_create(int32_t up, int32_t down, int32_t no_interpolation, int32_t input_block_given, int32_t phases) {
  auto* p = static_cast<Poly3*>(mem_alloc_zeroed(1, sizeof(Poly3), "", 0));
  if (p == nullptr) return nullptr;
  p->up = up;
  // The step in units of 1 / (phases * up) input frames, split into whole frames, phases and a
  // fraction. For up = 320, down = 441, phases = 256, d is 112896: 1 frame, 96 phases and 256 /
  // 320 of a phase, which adds up to 441 / 320.
  p->d = down * phases;
  p->phase_step = (p->d / up) % phases;
  p->fraction_step = p->d % up;
  p->input_step = (p->d / up) / phases;
  p->phases = phases;
  p->no_interpolation = no_interpolation;
  p->input_block_given = input_block_given;
  return p;
}

void poly3_process(Resampler* r, int32_t& consumed, int32_t& produced) {
  Poly3* p = r->poly3;
  const int32_t taps = r->history;
  const SubFilter* f = r->bank->filters;
  int32_t pos = p->carry + taps;
  int32_t last = pos;
  produced = 0;
  const float inv_up = 1.0f / static_cast<float>(p->up);
  while (pos < taps + r->input_frames && produced < r->output_frames) {
    for (int32_t c = 0; c < r->channels; ++c) {
      const float* x = r->inputs[c];
      double value = 0.0;
      if (!p->no_interpolation) {
        const float frac = static_cast<float>(p->fraction) * inv_up;
        double a = 0.0, b = 0.0;
        // The neighbour below phase 0 is the last phase of the preceding input frame, hence the
        // index pos - 1; the history guarantees that frame exists at the start of a block.
        if (p->phase == 0) {
          a = fir_dot(&f[0], &x[pos]);
          b = fir_dot(&f[p->phases - 1], &x[pos - 1]);
        } else {
          a = fir_dot(&f[p->phase], &x[pos]);
          b = fir_dot(&f[p->phase - 1], &x[pos]);
        }
        // Linear interpolation: fraction 0 gives b, and the result moves towards a as the fraction
        // nears up.
        value = (a - b) * frac + b;
      } else {
        value = fir_dot(&f[p->phase], &x[pos]);
      }
      r->outputs[c][produced] = static_cast<float>(value);
    }
    ++produced;
    p->fraction += p->fraction_step;
    p->phase += p->phase_step;
    int32_t next = pos + p->input_step;
    // The fraction must wrap before the phase, because its overflow adds one phase, which may in
    // turn push the phase over into the next input frame.
    if (p->fraction >= p->up) {
      p->fraction -= p->up;
      p->phase += 1;
    }
    if (p->phase >= p->phases) {
      p->phase -= p->phases;
      next += 1;
    }
    last = pos;
    pos = next;
  }
  if (p->input_block_given) {
    p->carry = pos - taps - r->input_frames;
    pos = taps + r->input_frames;
  } else if (produced > 0) {
    // An unchanged position means the last input frame is still in use, so nothing is carried
    // over.
    if (last == pos) {
      p->carry = 0;
    } else {
      // Consumes input only up to the last frame used and carries the rest of the step. With taps
      // = 33, last = 100 and pos = 103, carry is 2 and consumed is 68; the next call starts at 35,
      // which is old index 103.
      p->carry = pos - last - 1;
      pos = last + 1;
    }
  }
  consumed = pos - taps;
}

// Accepts partly allocated sets, and clears the pointers so that a repeated call finds nothing to
// free.
void resampler_channel_buffers_free(Resampler* r) {
  for (float** set : {r->inputs, r->outputs}) {
    if (set == nullptr) continue;
    for (int32_t c = 0; c < r->channels; ++c) mem_free_if_set(set[c]);
    mem_free(set, "", 0);
  }
  r->inputs = nullptr;
  r->outputs = nullptr;
}

// On failure the buffers obtained so far stay attached to r, and resampler_create releases them
// through resampler_destroy.
ErrorRecord* resampler_channel_buffers_alloc(Resampler* r) {
  const auto n = static_cast<std::size_t>(r->channels);
  r->inputs = static_cast<float**>(mem_alloc_zeroed(n, sizeof(float*), "", 0));
  r->outputs = static_cast<float**>(mem_alloc_zeroed(n, sizeof(float*), "", 0));
  if (r->inputs == nullptr || r->outputs == nullptr) return error("", 0, "", "out of memory !");
  for (int32_t c = 0; c < r->channels; ++c) {
    r->inputs[c] = alloc_floats(static_cast<int64_t>(r->input_frames) + r->history + 1);
    r->outputs[c] = alloc_floats(static_cast<int64_t>(r->output_frames) + r->overlap + 1);
    if (r->inputs[c] == nullptr || r->outputs[c] == nullptr) return error("", 0, "", "out of memory !");
  }
  return nullptr;
}

// Mode 1 starts each channel's input buffer afresh; modes 2 and 3 keep the history frames from the
// previous call's consumed position in front of the new frames.
void resampler_deinterleave(Resampler* r, const float* input, int32_t frames) {
  const int32_t ch = r->channels;
  if (r->mode == 1) {
    for (int32_t c = 0; c < ch; ++c) {
      for (int32_t i = 0; i < frames; ++i) r->inputs[c][i] = input[i * ch + c];
    }
    return;
  }
  // consumed counts samples of all channels, so it is divided to get frames. In modes 2 and 3 the
  // new input must begin at that frame of the previous input, or the history will not join up with
  // it.
  const int32_t start = r->consumed / ch;
  for (int32_t c = 0; c < ch; ++c) {
    float* x = r->inputs[c];
    // Source and destination overlap whenever start is smaller than the history, so memcpy would
    // not do.
    std::memmove(x, x + start, sizeof(float) * static_cast<std::size_t>(r->history));
    for (int32_t i = 0; i < frames; ++i) x[r->history + i] = input[i * ch + c];
    // Frames the caller did not supply read as silence rather than stale samples.
    for (int32_t i = frames; i < r->input_frames; ++i) x[r->history + i] = 0.0f;
  }
}

// Writes `frames` frames of every channel, then keeps each channel's overlap frames for the next call.
void resampler_interleave(Resampler* r, float* output, int32_t frames) {
  const int32_t ch = r->channels;
  for (int32_t c = 0; c < ch; ++c) {
    float* y = r->outputs[c];
    for (int32_t i = 0; i < frames; ++i) output[i * ch + c] = y[i];
    std::memmove(y, y + frames, sizeof(float) * static_cast<std::size_t>(r->overlap));
  }
}

}  // namespace

// Euclid's algorithm: 48000 and 44100 leave 3900, then 1200, 300 and 0, so the result is 300 and
// the reduced ratio is 147 to 160.
int32_t resampler_gcd(int32_t a, int32_t b) {
  int32_t big = a > b ? a : b;
  int32_t small = a > b ? b : a;
  while (small != 0) {
    const int32_t t = big % small;
    big = small;
    small = t;
  }
  return big;
}

// Returns 0 for an upward ratio above 256. Otherwise a product of at least 64 rules out mode 1 and
// clears allow: 160 / 147 gets mode 2 and 320 / 441 mode 3. A small ratio such as 2 / 1 gets mode
// 1 if the caller allows it, else mode 2.
int32_t resampler_choose_mode(int32_t up, int32_t down, int32_t& mode, int32_t& allow) {
  if (static_cast<int64_t>(up) > 256 * static_cast<int64_t>(down)) return 0;
  if (static_cast<int64_t>(up) * down >= 64) {
    allow = 0;
    mode = up >= 256 ? 3 : 2;
  } else if (allow) {
    mode = 1;
  } else {
    mode = 2;
    allow = 0;
  }
  return 1;
}

// Finds multipliers whose products differ by one: k1 * up - k2 * down = 1 when up is larger, the
// reverse sign when down is. For up = 3, down = 5 it gives k1 = 3, k2 = 2, as 10 - 9 = 1. The
// arguments must be coprime, or the search would not end; resampler_create ensures this by
// dividing by the gcd.
void polyphase_steps(int32_t up, int32_t down, int32_t& k1, int32_t& k2) {
  k1 = 0;
  k2 = 0;
  if (up == 1 || down == 1) return;
  const int64_t s = up < down ? up : down;
  const int64_t b = up < down ? down : up;
  int64_t k = 1;
  while ((b * k - 1) % s != 0) ++k;
  const int64_t q = (b * k - 1) / s;
  if (up > down) {
    k1 = static_cast<int32_t>(k);
    k2 = static_cast<int32_t>(q);
  } else {
    k1 = static_cast<int32_t>(q);
    k2 = static_cast<int32_t>(k);
  }
}

// Writes results back into prm, including a gain multiplied by the phase count and the final
// length, so a second converter should start from fresh parameters. *out stays null on every
// error.
ErrorRecord* resampler_create(Resampler** out, ResamplerParams& prm, int32_t channels, int32_t& input_block,
                              int32_t& output_block) {
  *out = nullptr;
  if (prm.rate_a < 1 || prm.rate_b < 1) return error("", 0, "", "Invalid input frequencies !");
  if (channels < 1) return error("", 0, "", "Invalid input frequencies !");
  auto* r = static_cast<Resampler*>(mem_alloc_zeroed(1, sizeof(Resampler), "", 0));
  if (r == nullptr) return error("", 0, "", "out of memory !");
  r->channels = channels;
  // r was allocated zeroed, so resampler_destroy can undo it at any stage of construction. The
  // coefficients do not belong to r and must be freed separately on the paths that hold them.
  auto fail = [&](ErrorRecord* e) {
    resampler_destroy(r);
    return e;
  };
  if (prm.input_block_given && input_block % channels != 0) return fail(error("", 0, "", "input block size inconsistent"));
  if (!prm.input_block_given && output_block % channels != 0) {
    return fail(error("", 0, "", "output block size inconsistent"));
  }
  const int32_t g = resampler_gcd(prm.rate_a, prm.rate_b);
  const int32_t up = prm.rate_b / g;
  const int32_t down = prm.rate_a / g;
  int32_t mode = 0;
  int32_t phases = 0;
  double* coefficients = nullptr;
  if (prm.pass_through) {
    prm.length = 0;
  } else {
    if (resampler_choose_mode(up, down, mode, prm.allow_mode1) == 0) {
      return fail(error("", 0, "", "sampling rate conversion ratio too large !"));
    }
    if (prm.mode_mask != 7) {
      // The order lets one mode fall through to the next: a mask of 4 turns mode 1 into 2 and then
      // into 3, whereas a mask of 2 stops at mode 2.
      if (mode == 1 && (prm.mode_mask & 1) == 0) mode = 2;
      if (mode == 2 && (prm.mode_mask & 2) == 0) mode = 3;
      if (mode == 3 && (prm.mode_mask & 4) == 0) prm.no_interpolation = 1;
    }
    phases = prm.max_interpolation < up ? prm.max_interpolation : up;
    prm.up = up;
    prm.down = down;
    // The prototype runs at phases times the input rate, so edges in Hz become fractions of that
    // rate.
    const double design_rate = static_cast<double>(prm.rate_a) * phases;
    KaiserDesign d{};
    d.gain = prm.gain;
    d.edge = static_cast<float>(prm.stop_edge / design_rate);
    d.transition = static_cast<float>(prm.transition / design_rate);
    d.attenuation = prm.attenuation;
    d.length = prm.length;
    kaiser_design(d);
    const int64_t unit = mode == 1 ? static_cast<int64_t>(up) * down : up;
    // Rounds up to whole units so the phases fill evenly. In mode 2 with up = 160, a length of
    // 5000 becomes 32 * 160 = 5120; if an odd length is wanted it becomes 5121, and taps later
    // rounds up to 33.
    int64_t n = (d.length + unit - 1) / unit;
    if (mode == 1 && prm.odd_length && n % 2 == 0) n += 1;
    int64_t length = unit * n;
    if (prm.odd_length && length % 2 == 0) length += 1;
    if (length > kMaxLength || d.length <= 0) {
      if (mode == 2) {
        mode = 3;
        prm.no_interpolation = 1;
      }
      if (prm.rate_a <= prm.rate_b || d.length <= 0) return fail(error("", 0, "", "Filter length too large !"));
      // Scales the phase count by the rate ratio to shorten the prototype: 147 phases from 48000
      // to 44100 Hz become 135. This only helps when the rate goes down, hence the check above.
      phases = static_cast<int32_t>((static_cast<int64_t>(phases) * prm.rate_b) / prm.rate_a);
      if (phases < 1) return fail(error("", 0, "", "Filter length too large !"));
      const double rate2 = static_cast<double>(prm.rate_a) * phases;
      d.edge = static_cast<float>(prm.stop_edge / rate2);
      d.transition = static_cast<float>(prm.transition / rate2);
      d.length = 0;
      kaiser_design(d);
      length = d.length;
      if (prm.odd_length && length % 2 == 0) length += 1;
      if (length > kMaxLength || length <= 0) return fail(error("", 0, "", "Filter length too large !"));
      prm.max_interpolation = phases;
    }
    d.length = static_cast<int32_t>(length);
    coefficients = static_cast<double*>(mem_alloc_zeroed(static_cast<std::size_t>(length), sizeof(double), "", 0));
    if (coefficients == nullptr) return fail(error("", 0, "", "out of memory !"));
    d.coefficients = coefficients;
    kaiser_window(d);
    sinc_apply(d);
    prm.length = d.length;
    // Each phase uses only about one in phases of the coefficients, so the gain is raised by that
    // factor to keep the level.
    prm.gain = static_cast<float>(prm.gain * phases);
  }
  r->mode = mode;
  r->up = up;
  r->down = down;
  if (mode != 0) {
    const float ratio = static_cast<float>(down) * static_cast<float>(phases) / static_cast<float>(up);
    // Half the prototype's length, converted to output frames. With length 5121, up = phases = 160
    // and down = 147, 2560 / 147 is 17.4, rounded up to 18.
    r->delay = static_cast<int32_t>(std::ceil(static_cast<float>((prm.length - 1) * 0.5f) / ratio));
  }
  int32_t taps = 0;
  auto compute_blocks = [&](int32_t extra) {
    if (prm.input_block_given) {
      output_block = ceil_div(static_cast<int64_t>(input_block) * up / channels, down) * channels;
    } else {
      // The extra frame covers a start between input frames: with up = 2, down = 1, two outputs
      // starting at phase 1 touch two input frames, while the ratio alone gives one.
      input_block = (ceil_div(static_cast<int64_t>(output_block) * down / channels, up) + extra) * channels;
    }
  };
  int32_t rows = 1;
  ErrorRecord* e = nullptr;
  switch (mode) {
    case 0:
      if (prm.input_block_given) {
        output_block = input_block;
      } else {
        input_block = output_block;
      }
      break;
    case 1: {
      taps = ceil_div(prm.length, static_cast<int64_t>(up) * down);
      r->poly1 = static_cast<Poly1*>(mem_alloc_zeroed(static_cast<std::size_t>(channels), sizeof(Poly1), "", 0));
      if (r->poly1 == nullptr) {
        mem_free(coefficients, "", 0);
        return fail(error("", 0, "", "out of memory !"));
      }
      for (int32_t c = 0; c < channels && e == nullptr; ++c) {
        Poly1* p = nullptr;
        e = poly1_create(&p, up, down, taps);
        if (p != nullptr) {
          // A shallow copy hands the tails and delays to r, so only the outer structure may be
          // freed here, not its contents.
          r->poly1[c] = *p;
          mem_free(p, "", 0);
        }
      }
      compute_blocks(0);
      r->overlap = 0;  // the pairs' tails and delays carry everything between calls
      rows = down;
      break;
    }
    case 2:
      taps = ceil_div(prm.length, up);
      r->poly2 = poly2_create(up, down, prm.input_block_given);
      if (r->poly2 == nullptr) e = error("", 0, "", "out of memory");
      compute_blocks(1);
      break;
    case 3:
      taps = ceil_div(prm.length, phases);
      r->poly3 = poly3_create(up, down, prm.no_interpolation, prm.input_block_given, phases);
      if (r->poly3 == nullptr) e = error("", 0, "", "out of memory");
      compute_blocks(1);
      break;
    default:
      e = error("", 0, "", "Unknown mode !");
  }
  if (e != nullptr) {
    mem_free_if_set(coefficients);
    return fail(error_chain("", 0, "", e));
  }
  r->input_frames = input_block / channels;
  r->output_frames = output_block / channels;
  r->history = taps;
  if (mode != 0) {
    e = filterbank_create(&r->bank, phases, rows, mode == 1 ? kTransform : 0, prm.length, coefficients, prm.gain);
    // The prototype is finished with once the bank is built, so freeing it before the error check
    // covers both outcomes.
    mem_free(coefficients, "", 0);
    if (e != nullptr) return fail(error_chain("", 0, "", e));
    e = resampler_channel_buffers_alloc(r);
    if (e != nullptr) return fail(e);
  }
  r->rate_a = prm.rate_a;
  r->rate_b = prm.rate_b;
  *out = r;
  return nullptr;
}

// count and the return value are in samples of all channels. Outside mode 0, at most input_frames
// frames are taken, and output must have room for the full output block.
int32_t resampler_process(Resampler* r, const float* input, float* output, int32_t count) {
  const int32_t ch = r->channels;
  if (r->mode == 0) {
    // memmove allows input and output to be the same buffer or to overlap.
    std::memmove(output, input, sizeof(float) * static_cast<std::size_t>(count > 0 ? count : 0));
    return count;
  }
  int32_t frames = count / ch;
  if (frames > r->input_frames) frames = r->input_frames;
  resampler_deinterleave(r, input, frames);
  if (r->mode == 1) {
    for (int32_t c = 0; c < ch; ++c) {
      poly1_process(&r->poly1[c], r->bank, r->up, r->down, r->inputs[c], r->outputs[c], r->output_frames, frames);
    }
    r->consumed = count;
  } else {
    int32_t consumed = 0, produced = 0;
    if (r->mode == 2) {
      poly2_process(r, consumed, produced);
    } else {
      poly3_process(r, consumed, produced);
    }
    if (consumed < 0) consumed = 0;
    if (consumed > r->input_frames) consumed = r->input_frames;
    r->consumed = consumed * ch;
    // Modes 2 and 3 may yield fewer frames than the output block holds, so the produced count
    // decides the return value.
    resampler_interleave(r, output, produced);
    return produced * ch;
  }
  resampler_interleave(r, output, r->output_frames);
  return r->output_frames * ch;
}

void resampler_destroy(Resampler* r) {
  if (r == nullptr) return;
  filterbank_free(r->bank);
  if (r->poly1 != nullptr) {
    for (int32_t c = 0; c < r->channels; ++c) {
      // The elements sit inside one array, so only their contents are freed one by one; poly1_free
      // would also try to free each element itself.
      Poly1& p = r->poly1[c];
      if (p.tails != nullptr) {
        for (int32_t i = 0; i < p.tail_count; ++i) mem_free_if_set(p.tails[i].data);
        mem_free(p.tails, "", 0);
      }
      mem_free_if_set(p.delayed);
    }
    mem_free(r->poly1, "", 0);
  }
  mem_free_if_set(r->poly2);
  mem_free_if_set(r->poly3);
  resampler_channel_buffers_free(r);
  mem_free(r, "", 0);
}

int32_t resampler_get_mode(const Resampler* r) { return r->mode; }

}  // namespace mp3
