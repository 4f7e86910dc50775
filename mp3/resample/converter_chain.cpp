/*
 * Converts a stream between two rates with one rational converter, or with two that meet at an
 * intermediate rate. The chain owns the buffers: a caller asks for the input slot, writes there,
 * then runs the chain with the number of floats written. Arrangements 2 and 12 work from a fixed
 * output size and carry unconsumed input to the next call; 3 and 13 work from a fixed input size
 * and carry nothing. In 12 the data passes stage_a and then stage_b, in 13 stage_b and then
 * stage_a.
 */
#include "mp3/resample/converter_chain.h"

#include <cstring>

#include "mp3/front/aligned_memory.h"

namespace mp3 {
namespace {

// Asks for at least one element, so that a null result means failed allocation and not an empty
// buffer.
float* floats(int32_t n) {
  return static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(float), "", 0));
}

int32_t min_rate(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

int32_t resampler_open(Resampler** out, int32_t a, int32_t b, int32_t channels, float attenuation, float cutoff,
                       float transition, int32_t length, int32_t& input_block, int32_t& output_block, int32_t mask) {
  *out = nullptr;
  // Exactly one block size must be given; the other is passed as 0 by reference for
  // resampler_create to fill in.
  if ((input_block != 0) == (output_block != 0)) return 1;
  ResamplerParams p{};
  p.rate_a = a;
  p.rate_b = b;
  p.max_interpolation = 256;
  p.mode_mask = mask;
  p.odd_length = 1;
  p.allow_mode1 = 1;
  p.gain = 1.0f;
  p.attenuation = attenuation;
  p.length = length;
  p.input_block_given = input_block != 0 ? 1 : 0;
  const float half = 0.5f * static_cast<float>(min_rate(a, b));
  if (cutoff == 0.0f) {
    // Equal rates pass through only when no cutoff is asked for, since a cutoff still needs the
    // filter.
    p.pass_through = a == b ? 1 : 0;
    p.stop_edge = half;
    p.transition = transition != 0.0f ? transition : half * 0.166f;
  } else {
    p.transition = transition != 0.0f ? transition : 0.166f * cutoff;
    // The stop edge may not pass half the lower rate. For 48000 to 44100 with cutoff 20000 the
    // default transition is 3320, and the sum 23320 is cut to 22050.
    p.stop_edge = cutoff + p.transition < half ? cutoff + p.transition : half;
  }
  ErrorRecord* e = resampler_create(out, p, channels, input_block, output_block);
  if (e != nullptr) {
    // Nobody reads the messages past this point; the record is not kept.
    error_free(e);
    *out = nullptr;
    return 1;
  }
  return 0;
}

int32_t converter_chain_create(ConverterChain** out, int32_t in, int32_t outr, int32_t channels, int32_t input_block,
                               int32_t output_block, int32_t kind, int32_t quality, const StageOptions* o) {
  *out = nullptr;
  auto* c = static_cast<ConverterChain*>(mem_alloc_zeroed(1, sizeof(ConverterChain), "", 0));
  if (c == nullptr) return 1;
  c->channels = channels;
  // Missing options count as all zeros, which select the defaults below: attenuation 90 and an
  // intermediate rate of 50000.
  const StageOptions opts = o != nullptr ? *o : StageOptions{};
  c->attenuation = opts.attenuation == 0.0f ? 90.0f : opts.attenuation;
  c->cutoff = opts.cutoff;
  c->transition = opts.transition;
  c->spare = opts.spare;
  const int32_t m = opts.intermediate_rate == 0.0f ? 50000 : static_cast<int32_t>(opts.intermediate_rate);
  // Kinds 10 to 17 carry the mask directly, so kind 13 gives 3; kind 1 gives the full mask 7,
  // other kinds 0.
  c->mode_mask = kind == 1 ? 7 : (kind >= 10 && kind <= 17 ? kind - 10 : 0);
  switch (quality) {
    case 8: case 81: c->arrangement = 3; break;
    case 9: case 91: c->arrangement = 2; break;
    case 80: c->arrangement = 13; break;
    case 90: c->arrangement = 12; break;
    default:
      // Two stages are chosen only when the rates lie on opposite sides of m. With m = 50000,
      // 96000 to 44100 gives 13, 44100 to 96000 gives 12, and 44100 to 48000 falls through to 3.
      if (in > m && outr < m) c->arrangement = 13;
      else if (in > m) c->arrangement = 3;
      else if (in < m && m < outr) c->arrangement = 12;
      else if (in == m && m < outr) c->arrangement = 2;
      else c->arrangement = 3;
  }
  // In the two-stage arrangements stage_a gets the mask without its lowest bit, while stage_b gets
  // the full one.
  const int32_t mask_no1 = c->mode_mask & ~1;
  int32_t fail = 0;
  int32_t ib = 0, ob = 0, mb = 0;
  if (c->arrangement == 2 || c->arrangement == 3) {
    // Just one of the two sizes is set, as resampler_open demands; the call fills in the other.
    ib = c->arrangement == 3 ? input_block : 0;
    ob = c->arrangement == 2 ? output_block : 0;
    fail = resampler_open(&c->stage_a, in, outr, channels, c->attenuation, c->cutoff, c->transition, 0, ib, ob,
                          c->mode_mask);
  } else if (c->arrangement == 12) {
    int32_t mb_in = 0;
    // Sizes are worked out backwards from the output: stage_b reports the input block it needs,
    // which becomes stage_a's output block, and stage_a then reports the chain's input block. The
    // chain's output block is thus five times the requested one.
    ob = 5 * output_block;
    fail = resampler_open(&c->stage_b, m, outr, channels, c->attenuation, c->cutoff, c->transition, 0, mb_in, ob,
                          c->mode_mask);
    mb = mb_in;
    int32_t ia = 0;
    if (!fail) fail = resampler_open(&c->stage_a, in, m, channels, c->attenuation, c->cutoff, c->transition, 0, ia, mb,
                                     mask_no1);
    ib = ia;
  } else {
    // The mirror image of arrangement 12: sizes follow from the input, so stage_b, which comes
    // first here, is opened first.
    ib = 5 * input_block;
    int32_t mid = 0;
    fail = resampler_open(&c->stage_b, in, m, channels, c->attenuation, c->cutoff, c->transition, 0, ib, mid,
                          c->mode_mask);
    mb = mid;
    int32_t oa = 0;
    if (!fail) fail = resampler_open(&c->stage_a, m, outr, channels, c->attenuation, c->cutoff, c->transition, 0, mb,
                                     oa, mask_no1);
    ob = oa;
  }
  if (!fail) {
    c->input_block = ib;
    c->output_block = ob;
    c->intermediate_block = mb;
    c->input = floats(ib);
    c->output = floats(ob);
    if (mb > 0) c->intermediate = floats(mb);
    if (c->input == nullptr || c->output == nullptr || (mb > 0 && c->intermediate == nullptr)) fail = 1;
  }
  // Every failure ends here; the chain was allocated zeroed, so members not yet set are null when
  // it is freed.
  if (fail) {
    converter_chain_free(c);
    return 1;
  }
  *out = c;
  return 0;
}

// fresh counts only the newly written floats; what is still pending from earlier calls is added
// here.
int32_t converter_chain_run(ConverterChain* c, int32_t fresh, int32_t& output_count) {
  const int32_t ch = c->channels;
  int32_t total = fresh;
  switch (c->arrangement) {
    case 2:
    case 3:
      total = (c->arrangement == 2 ? c->pending : 0) + fresh;
      output_count = resampler_process(c->stage_a, c->input, c->output, total);
      break;
    case 13: {
      const int32_t mid = resampler_process(c->stage_b, c->input, c->intermediate, fresh);
      output_count = resampler_process(c->stage_a, c->intermediate, c->output, mid);
      break;
    }
    default: {  // 12
      total = c->pending + fresh;
      // New intermediate data goes behind what stage_b left over last time, so stage_b sees one
      // unbroken run from the start of the buffer.
      const int32_t mid = resampler_process(c->stage_a, c->input, c->intermediate + c->pending_intermediate, total);
      const int32_t avail = c->pending_intermediate + mid;
      output_count = resampler_process(c->stage_b, c->intermediate, c->output, avail);
      const int32_t used = c->stage_b->consumed;
      const int32_t left = avail > used ? avail - used : 0;
      std::memmove(c->intermediate, c->intermediate + used, sizeof(float) * static_cast<std::size_t>(left));
      c->pending_intermediate = left;
      // Limits stage_a's next output to the room behind the leftover. With a block of 960, 2
      // channels and 60 floats left, that is 450 frames.
      c->stage_a->output_frames = (c->intermediate_block - left) / ch;
      break;
    }
  }
  if (c->arrangement == 2 || c->arrangement == 12) {
    const int32_t used = c->stage_a->consumed;
    const int32_t left = total > used ? total - used : 0;
    // The leftover may overlap its new place at the front, hence memmove. In both arrangements
    // stage_a is the stage that reads the input buffer.
    std::memmove(c->input, c->input + used, sizeof(float) * static_cast<std::size_t>(left));
    c->pending = left;
  }
  return 0;
}

void converter_chain_input_slot(ConverterChain* c, float*& slot, int32_t& count) {
  if (c->arrangement == 2 || c->arrangement == 12) {
    slot = c->input + c->pending;
    // With a block of 1000 and 120 floats pending, the caller may write 880 floats from position
    // 120 on. The values hold until the next run.
    count = c->input_block - c->pending;
  } else {
    slot = c->input;
    count = c->input_block;
  }
}

int32_t converter_chain_delay(const ConverterChain* c) {
  if (c->stage_b == nullptr) return c->stage_a->delay;
  const double scale = static_cast<double>(c->stage_b->rate_b) / c->stage_a->rate_b;
  return c->stage_a->delay + static_cast<int32_t>(c->stage_b->delay * scale);
}

void converter_chain_free(ConverterChain* c) {
  if (c == nullptr) return;
  resampler_destroy(c->stage_a);
  resampler_destroy(c->stage_b);
  mem_free_if_set(c->input);
  mem_free_if_set(c->output);
  mem_free_if_set(c->intermediate);
  mem_free(c, "", 0);
}

}  // namespace mp3
