#pragma once
// Polyphase sub-filters of the rational converter's prototype, applied as direct dot products
// (modes 2 and 3) or by 1024-point FFT convolution with overlap-add (mode 1).
#include <cstdint>

#include "mp3/resample/error_record.h"

namespace mp3 {

// Coefficients (direct), a packed spectrum of 1024 floats (transformed) or an overlap tail.
struct SubFilter {
  int32_t count;
  float* data;
};

struct FilterBank {
  int32_t phases;        // L
  int32_t rows;          // down in mode 1, else 1
  int32_t taps_or_block; // direct: taps per sub-filter; transformed: input block per transform
  float* work;           // transformed bank only
  float* output;         // transformed bank only
  SubFilter* filters;    // phases * rows
  int32_t taps;          // taps per sub-filter in both kinds
  int32_t transform_size;
};

ErrorRecord* filterbank_create(FilterBank** bank, int32_t phases, int32_t rows, int32_t transform_size,
                               int32_t length, const double* coefficients, double gain);
ErrorRecord* filterbank_split(SubFilter** filters, int32_t phases, int32_t rows, int32_t transform_size,
                              int32_t length, const double* coefficients, double gain);
void filterbank_free(FilterBank* bank);

ErrorRecord* fastconv_set_coefficients(SubFilter* filter, int32_t transform_size, int32_t count,
                                       const float* coefficients);
ErrorRecord* fastconv_tail_alloc(SubFilter* tail, int32_t count);
void fastconv_forward(float* data, int32_t n, int32_t transform_size);
// Multiplies the spectrum by the sub-filter's, transforms back into `out` and overlap-adds the tail;
// out[0..n) is the block's output.
void fastconv_multiply(SubFilter* tail, const SubFilter* filter, const float* spectrum, float* out, int32_t n);

// Sum over k of coefficient k times newest[-k].
double fir_dot(const SubFilter* filter, const float* newest);

}  // namespace mp3
