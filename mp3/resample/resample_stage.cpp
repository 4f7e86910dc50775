/*
 * Converts sample rates block by block, using a pass-through, the table interpolator or a
 * converter chain, depending on kind. A caller alternates two calls: the query says where to write
 * input and how many samples, and the process call consumes them and hands back output in a buffer
 * the stage holds. Both work on the same counters in the ResampleStage record, so a query
 * describes the state left by the process call before it. The encoder functions at the end wrap
 * this pair, choose the kind from the rates and the block size, and pass quality 9, which keeps
 * the interpolator out of its streaming variant.
 */
#include "mp3/resample/resample_stage.h"

#include <cmath>
#include <cstring>

#include "mp3/front/aligned_memory.h"
#include "mp3/resample/filter_design.h"

namespace mp3 {
namespace {

float* floats(int32_t n) {
  // At least one element is requested, so an empty buffer never becomes a zero-size allocation;
  // callers test the result for null.
  return static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(float), "", 0));
}

bool chain_kind(int32_t kind) { return kind == 1 || (kind >= 10 && kind <= 17); }

// Keeps what the interpolator left of the given input at the front of the input buffer: only a
// full output block (status 1) leaves input untaken.
void retain_untaken(ResampleStage* s, int32_t total, int32_t status) {
  // With 1000 samples given and 700 taken, 300 move to the front and the next query hands out the
  // slot at input + 300. Source and target may overlap, hence memmove.
  const int32_t left = status == 1 ? total - s->interpolator->input_taken : 0;
  if (left > 0 && s->interpolator->input_taken > 0) {
    std::memmove(s->input, s->input + s->interpolator->input_taken, sizeof(float) * static_cast<std::size_t>(left));
  }
  s->retained = left > 0 ? left : 0;
  // The kept samples now begin at index 0, and interp_process resumes reading at input_taken, so
  // the counter has to restart with them.
  s->interpolator->input_taken = 0;
}

// Limits a request to the space behind the retained samples, since the caller writes new input
// directly after them.
int32_t capped_request(const ResampleStage* s, int32_t request) {
  const int32_t room = s->input_capacity - s->retained;
  return request < room ? request : room;
}

// Delivers the tail of the stream, one block per call. Retained input passes through
// interp_process with a count above 0, so that function does not start its own end-of-input
// padding. If this input runs out in mid-block, interp_process_drain continues the same block from
// the interpolator's output_position.
int32_t streaming_drain(ResampleStage* s, float*& output, int32_t& output_count) {
  Interpolator* ip = s->interpolator;
  // Input that was given before the end still goes first.
  if (s->retained > 0) {
    const int32_t total = s->retained;
    const int32_t status = interp_process(ip, s->input, total, s->output, s->output_block);
    retain_untaken(s, total, status);
    if (status == 1 || status == 3) {
      output_count = s->output_block;
      s->output_count = output_count;
      return 0;
    }
  }
  int32_t produced = 0;
  // Result 2 marks the last block, which may be short, so produced is reported instead of the
  // block size. Clearing the block size and the request makes later queries ask for nothing and
  // announce no output.
  if (interp_process_drain(ip, s->output, s->output_block, produced) == 2) {
    s->output_block = 0;
    s->drain_state = 2;
    s->pending_request = 0;
  }
  output = s->output;
  output_count = produced;
  s->output_count = produced;
  return 0;
}

// Runs the stream through drain_state 0 (taking input), 1 (draining) and 2 (ended). A return of 0
// with output_count 0 is a normal result: either the block is still incomplete or the stream has
// ended.
int32_t streaming_process(ResampleStage* s, int32_t count, float*& output, int32_t& output_count) {
  output = s->output;
  output_count = 0;
  if (s->drain_state == 2) {
    s->pending_request = 0;
    s->output_count = 0;
    s->output_block = 0;
    return 0;
  }
  if (s->drain_state == 0) {
    if (s->pending_request < 0) return 1;
    // The new samples lie behind the retained ones, so both together must fit the buffer.
    if (count < 0 || count > s->input_capacity - s->retained) return 1;
    // Zero samples mean the end only if the last query asked for some. After a request of 0, an
    // empty call just works off the retained input.
    if (count == 0 && s->pending_request > 0) s->drain_state = 1;
  }
  if (s->drain_state == 1) return streaming_drain(s, output, output_count);
  const int32_t total = s->retained + count;
  s->input_count = total;
  if (total == 0) return 0;
  const int32_t status = interp_process(s->interpolator, s->input, total, s->output, s->output_block);
  retain_untaken(s, total, status);
  // The block is full and input is left over. After a call with 1000 samples, 150 left is below
  // the limit of 200, so another input block is requested; 300 left sets the request to 0.
  if (status == 1) {
    output_count = s->output_block;
    // Most of the input is still unused: the next call works it off before taking more.
    s->pending_request = s->retained < 0.2 * count ? capped_request(s, s->input_block) : 0;
  } else if (status == 2) {
    // The input ran out before the block was full. No output is reported, and the partial block
    // stays in the output buffer for the next call to complete. A block more than nine tenths full
    // asks for the whole buffer, one frame more than the usual input block.
    if (s->interpolator->output_position > 0.9 * s->output_block) {
      s->pending_request = s->input_capacity;
    } else if (s->pending_request == 0) {
      s->pending_request = s->input_block;  // the retained input is used up
    }
    s->pending_request = capped_request(s, s->pending_request);
  } else {
    output_count = s->output_block;
    // Never ask for nothing: a call without input would end the stream.
    const int32_t need = interp_input_needed(s->interpolator, s->output_block);
    s->pending_request = capped_request(s, need > s->channels ? need : s->channels);
  }
  s->output_count = output_count;
  return 0;
}

}  // namespace

bool resample_stage_streaming(const ResampleStage* s) {
  return s->kind == 2 && (s->quality == 1 || s->quality == 2);
}

// The record reaches the caller only on success. Later errors go through fail, which gives the
// partly built record to resample_stage_free; this works because the record starts zeroed and kind
// is set before the first such exit.
int32_t resample_stage_create(ResampleStage** out, int32_t in, int32_t outr, int32_t ch, int32_t input_block,
                              int32_t output_block, int32_t kind, int32_t quality, const StageOptions* options) {
  if (out == nullptr) return 2;
  *out = nullptr;
  if (in < 1 || outr < 1 || ch < 1) return 1;
  auto* s = static_cast<ResampleStage*>(mem_alloc_zeroed(1, sizeof(ResampleStage), "", 0));
  if (s == nullptr) return 2;
  s->input_rate = in;
  s->output_rate = outr;
  s->channels = ch;
  s->channels_copy = ch;
  s->output_block = output_block;
  s->kind = kind;
  s->quality = quality;
  if (options != nullptr) {
    s->options = *options;
    s->has_options = 1;
  }
  auto fail = [&](int32_t code) {
    resample_stage_free(s);
    return code;
  };
  if (input_block % ch != 0 || output_block % ch != 0 || output_block <= 0) return fail(1);
  // Whole input frames covered by one output block. 44100 to 16000 Hz in mono with 576 output
  // samples gives 2.75625 * 576 = 1587.6, so 1587. The capacity is one frame larger, 1588, because
  // the fraction adds up and some blocks need that extra frame.
  const double frames = std::trunc(static_cast<double>(in) / outr * (output_block / ch));
  int64_t block = static_cast<int64_t>(frames) * ch;
  if (block > input_block) block = input_block;
  s->input_block = static_cast<int32_t>(block);
  s->input_capacity = s->input_block + ch;
  if (kind == 0) {
    const int32_t n = s->input_capacity < output_block ? s->input_capacity : output_block;
    s->input = floats(n);
    if (s->input == nullptr) return fail(2);
    // Input and output are the same buffer, so resample_stage_free releases it through input
    // alone.
    s->output = s->input;
    s->input_count = n;
    s->output_count = n;
  } else if (kind == 2) {
    InterpDesign d{};
    if (quality == 1 || quality == 9) {
      interp_lowpass_design(d, in, outr);
    } else if (quality == 2) {
      // The caller's own design: {attenuation, pass ratio, cut-off} in the options record.
      if (options == nullptr) return fail(1);
      d.ratio = options->cutoff;
      d.attenuation = options->attenuation;
      d.cutoff = options->transition;
      d.beta = interp_kaiser_beta(d.attenuation);
      d.zero_crossings = interp_filter_length(d.ratio, d.beta);
    } else {
      return fail(1);
    }
    s->pending_request = s->input_block;
    s->interpolator = static_cast<Interpolator*>(mem_alloc_zeroed(1, sizeof(Interpolator), "", 0));
    if (s->interpolator == nullptr) return fail(3);
    const int32_t status = interp_init(s->interpolator, static_cast<double>(outr) / in, ch, d.cutoff, 0.0,
                                       d.zero_crossings, d.beta, in == outr ? 1 : 0);
    // interp_init clears the whole record, so the design values can only be stored after it.
    s->interpolator->design_ratio = d.ratio;
    s->interpolator->design_attenuation = d.attenuation;
    s->interpolator->design_cutoff = d.cutoff;
    s->interpolator->design_beta = d.beta;
    s->interpolator->design_zero_crossings = d.zero_crossings;
    s->input = floats(s->input_capacity);
    s->output = floats(output_block);
    if (s->input == nullptr || s->output == nullptr) return fail(3);
    // Checked after the buffers, so a failed buffer allocation gives 3 even if the design was
    // rejected too. A failed interp_init keeps no memory and leaves self unset, so interp_release
    // then does nothing.
    if (status != 0) return fail(1);
  } else if (kind == 3 || kind == 4) {
    s->stored_value = static_cast<int32_t*>(mem_alloc(sizeof(int32_t), "", 0));
    if (s->stored_value == nullptr) return fail(2);
    *s->stored_value = quality == 6 ? 3 : (quality == 5 && options != nullptr ? static_cast<int32_t>(options->attenuation) : 1);
  } else if (chain_kind(kind)) {
    if (quality != 7 && quality != 8 && quality != 9 && quality != 80 && quality != 81 && quality != 90 &&
        quality != 91) {
      return fail(1);
    }
    if (converter_chain_create(&s->chain, in, outr, ch, s->input_block, output_block, kind, quality, options) != 0) {
      return fail(1);
    }
    // The chain's block sizes replace the ones computed above, and its buffers are only borrowed.
    s->input_block = s->chain->input_block;
    s->output_block = s->chain->output_block;
    s->input = s->chain->input;
    s->output = s->chain->output;
  } else if (kind >= 1000 && kind <= 1013) {
    return fail(1);
  }
  *out = s;
  return 0;
}

int32_t resample_stage_process(ResampleStage* s, int32_t count, float*& output, int32_t& output_count) {
  output = s->output;
  output_count = 0;
  if (s->kind == 0) {
    s->input_count = count;
    output_count = count;
    return 0;
  }
  if (s->kind == 2 && resample_stage_streaming(s)) return streaming_process(s, count, output, output_count);
  if (s->kind == 2) {
    s->input_count = count;
    const int32_t status = interp_process(s->interpolator, s->input, count, s->output, s->output_block);
    output_count = s->output_block;
    // For results 2 and 3 interp_process has already reset input_taken to 0. Without clearing
    // input_count too, the next query would take the used input for untaken and ask for too
    // little.
    if (status == 2) {
      s->input_count = 0;
      output_count = 0;
    } else if (status == 3) {
      s->input_count = 0;
    }
    s->output_count = output_count;
    return 0;
  }
  if (s->chain != nullptr) {
    if (count > 0) converter_chain_run(s->chain, count, output_count);
    s->output_count = output_count;
    return 0;
  }
  return 0;
}

int32_t resample_stage_query(ResampleStage* s, int32_t wanted, float*& slot, int32_t& count) {
  slot = s->input;
  count = 0;
  if (s->kind == 0) {
    // Pass-through asks again for the count last given, or for the full buffer before the first
    // call.
    count = s->input_count;
    return 0;
  }
  if (s->kind == 2 && resample_stage_streaming(s)) {
    slot = s->input + s->retained;
    count = s->pending_request;
    s->output_count = s->output_block;
    return 0;
  }
  if (s->kind == 2) {
    s->output_count = wanted;
    int32_t need = interp_input_needed(s->interpolator, wanted);
    if (need < 0) return 4;
    // The buffer cannot hold enough for the wanted block, so the request is cut and output_count 0
    // records that the block will not be completed.
    if (need > s->input_capacity) {
      need = s->input_capacity;
      s->output_count = 0;
    }
    const int32_t untaken = s->input_count - s->interpolator->input_taken;
    if (s->input_count > 0 && untaken > 0) need -= untaken;
    count = need > 0 ? need : 0;
    return 0;
  }
  if (s->chain != nullptr) {
    converter_chain_input_slot(s->chain, slot, count);
    return 0;
  }
  return 0;
}

int32_t resample_stage_delay(const ResampleStage* s) {
  if (s->kind == 2) return interp_delay(s->interpolator);
  if (s->chain != nullptr) return converter_chain_delay(s->chain);
  return 0;
}

int32_t resample_stage_free(ResampleStage* s) {
  if (s == nullptr) return 0;
  int32_t result = 0;
  if (s->kind == 0) {
    mem_free_if_set(s->input);
  } else if (s->kind == 2) {
    // The interpolator's table and window hang on its record, so they have to go before the record
    // does.
    interp_release(s->interpolator);
    mem_free_if_set(s->interpolator);
    mem_free_if_set(s->input);
    mem_free_if_set(s->output);
  } else if (s->chain != nullptr) {
    converter_chain_free(s->chain);  // owns the input and output buffers
  } else if (s->kind >= 1000 && s->kind <= 1013) {
    result = 1;
  }
  mem_free_if_set(s->stored_value);
  mem_free(s, "", 0);
  return result;
}

int32_t encoder_resampler_setup(ResampleStage** stage, const ResampleRequest* request, int32_t in, int32_t outr,
                                int32_t ch, int32_t output_block, float** slot, int32_t* count) {
  *slot = nullptr;
  *count = 0;
  if (in < 1 || outr < 1 || ch < 1) return 1;
  // Rounds to the nearest frame, while resample_stage_create truncates and keeps the smaller
  // value: 1587.6 gives 1588 here and 1587 there.
  const double per = std::trunc(static_cast<double>(static_cast<uint32_t>(output_block) / static_cast<uint32_t>(ch)) *
                                    (static_cast<double>(static_cast<uint32_t>(in)) / static_cast<uint32_t>(outr)) +
                                0.5);
  // Later tests override earlier ones. 44100 to 22050 Hz first selects kind 11, but a stereo block
  // of 1152 samples is below 2 * 1024 and ends up with kind 2. Equal rates become a pass-through
  // only without a request.
  int32_t kind = 16;
  if (in == 2 * outr) kind = 11;
  if (output_block < ch * 1024) kind = 2;
  StageOptions options{};
  const StageOptions* opts = nullptr;
  if (request == nullptr) {
    if (in == outr) kind = 0;
  } else {
    // The initialiser is positional and starts with the attenuation, unlike ResampleRequest, which
    // ends with it.
    options = StageOptions{request->attenuation, request->cutoff, request->transition, kind == 2 ? 0.0f : 1.0f, 0.0f};
    opts = &options;
  }
  const int32_t code =
      resample_stage_create(stage, in, outr, ch, static_cast<int32_t>(per) * ch, output_block, kind, 9, opts);
  if (code != 0) return code;
  float* s = nullptr;
  int32_t n = 0;
  const int32_t q = resample_stage_query(*stage, output_block, s, n);
  if (q != 0) {
    encoder_resampler_free(stage);
    return q;
  }
  *slot = s;
  *count = n;
  return 0;
}

int32_t encoder_resampler_process(ResampleStage* stage, float* input, int32_t count, float** output,
                                  int32_t* output_count, float** next_slot, int32_t* next_count) {
  *output = nullptr;
  *output_count = 0;
  *next_slot = nullptr;
  *next_count = 0;
  (void)input;  // the samples are already in the slot the stage handed out
  if (stage == nullptr) return 1;
  float* out = nullptr;
  int32_t produced = 0;
  int32_t code = resample_stage_process(stage, count, out, produced);
  if (code != 0) return code;
  float* slot = nullptr;
  int32_t n = 0;
  // The query must come after processing, because it measures the next need from the state just
  // reached. The caller's pointers are filled in only once both calls have succeeded.
  code = resample_stage_query(stage, stage->output_block, slot, n);
  if (code != 0) return code;
  *output = out;
  *output_count = produced;
  *next_slot = slot;
  *next_count = n;
  return 0;
}

void encoder_resampler_free(ResampleStage** stage) {
  if (stage == nullptr) return;
  resample_stage_free(*stage);
  *stage = nullptr;
}

int32_t encoder_resampler_delay(const ResampleStage* stage) {
  return stage != nullptr ? resample_stage_delay(stage) : 0;
}

}  // namespace mp3
