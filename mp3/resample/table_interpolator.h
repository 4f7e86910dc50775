#pragma once
// Bandlimited interpolation with a finely tabulated Kaiser-windowed sinc and a continuously
// advancing time: the resampler for output rates below 32000 Hz.
#include <cstdint>

namespace mp3 {

struct InterpEntry {
  float intercept;
  float slope;
};

struct Interpolator {
  float design_ratio, design_attenuation, design_cutoff;  // kept from the design, not read
  double design_beta;
  int32_t design_zero_crossings;
  int32_t status;
  double time;             // [0, 1), between input frames
  double cutoff_q;         // quantised cut-off, fraction of the input Nyquist frequency
  int32_t stride;          // cutoff_q * 2^18
  int32_t window_frames;   // 2 * wing + 1
  int32_t wing;
  double half_width;       // W = Nz / cutoff_q, input frames
  int32_t table_size;
  InterpEntry* table;
  double ratio;            // output rate / input rate
  int32_t channels;
  int32_t window_fill;     // samples
  int32_t read_position;   // samples
  int32_t window_capacity; // samples
  int32_t output_position; // samples
  int32_t input_taken;     // samples
  float* window;
  int32_t ended;
  int32_t end_position;    // samples: where the silence after the last input begins in the window
  int32_t copy_mode;
  Interpolator* self;
};

// 0; 3 cut-off above 1, 2 cut-off that quantises to 0, 1 no memory.
int32_t interp_build_table(Interpolator* ip, double cutoff, double phase, int32_t zero_crossings, double beta);
// 0; 5 no record; 1 no memory; or the table's result.
int32_t interp_init(Interpolator* ip, double ratio, int32_t channels, double cutoff, double phase,
                    int32_t zero_crossings, double beta, int32_t copy_mode);
// 1 output full with input left, 2 input used up (output partial), 3 both at once.
int32_t interp_process(Interpolator* ip, const float* input, int32_t count, float* output, int32_t output_block);
// Runs the window out after the last input: 1 when the output block filled first, 2 when every
// input sample has reached the output (the rest of the block is then zero-filled); produced is
// the samples of real output in the block.
int32_t interp_process_drain(Interpolator* ip, float* output, int32_t output_block, int32_t& produced);
// Samples of input that make the next n output samples (all channels); -1 for a bad ratio.
int32_t interp_input_needed(const Interpolator* ip, int32_t n);
void interp_release(Interpolator* ip);
// Delay in output samples per channel.
int32_t interp_delay(const Interpolator* ip);

}  // namespace mp3
