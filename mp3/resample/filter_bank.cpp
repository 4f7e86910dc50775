/*
 * Splits a prototype filter into phases * rows interleaved sub-filters and applies them to
 * samples. Direct filters keep their coefficients for fir_dot; transformed ones are stored as
 * spectra. For those, a block is zero-padded and transformed by fastconv_forward, then
 * fastconv_multiply combines the spectrum with a sub-filter, transforms back and carries the
 * overlap in a tail. The tail belongs to the signal and not to the bank, so it must be kept from
 * block to block.
 */
#include "mp3/resample/filter_bank.h"

#include <cstring>

#include "mp3/front/aligned_memory.h"
#include "mp3/resample/real_fft.h"

namespace mp3 {

ErrorRecord* fastconv_set_coefficients(SubFilter* f, int32_t n_transform, int32_t n, const float* c) {
  if (n_transform == 0) {
    if (n < 3) return error("", 0, "", "invalid number of filter coefficients");
    f->data = static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n), sizeof(float), "", 0));
    if (f->data == nullptr) return error("", 0, "", "out of memory");
    std::memcpy(f->data, c, sizeof(float) * static_cast<std::size_t>(n));
    f->count = n;
    return nullptr;
  }
  // With a transform of 1024, at most 992 coefficients are accepted.
  if (n > n_transform - 32 || n_transform != kRealFftSize) {
    return error("", 0, "", "Filter length exceeds transformation size !");
  }
  // The zeroed allocation pads the coefficients to the full transform size before the transform
  // runs in place.
  f->data = static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n_transform), sizeof(float), "", 0));
  if (f->data == nullptr) return error("", 0, "", "out of memory");
  if (n > 0) std::memcpy(f->data, c, sizeof(float) * static_cast<std::size_t>(n));
  real_fft_forward(f->data);
  f->count = n_transform;
  return nullptr;
}

ErrorRecord* fastconv_tail_alloc(SubFilter* tail, int32_t count) {
  tail->count = count > 0 ? count : 0;
  tail->data = nullptr;
  // An empty tail is valid: it has no data, and the overlap loop in fastconv_multiply then does
  // nothing.
  if (count <= 0) return nullptr;
  tail->data = static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(count), sizeof(float), "", 0));
  return tail->data == nullptr ? error("", 0, "", "out of memory") : nullptr;
}

void fastconv_forward(float* data, int32_t n, int32_t transform_size) {
  // The zeros give the convolution room to run past the block; without them its end would wrap
  // around onto the start.
  for (int32_t i = n; i < transform_size; ++i) data[i] = 0.0f;
  real_fft_forward(data);
}

void fastconv_multiply(SubFilter* tail, const SubFilter* h, const float* x, float* y, int32_t n) {
  const float* hd = h->data;
  // The first two positions hold the purely real bins, so they are multiplied separately and not
  // as a complex pair.
  y[0] = x[0] * hd[0];
  y[1] = x[1] * hd[1];
  // Every complex pair of the packed layout: in the block [b, 2b) the even position b + 2t holds
  // the real part and the mirrored odd position 2b - 1 - 2t the negated imaginary part.
  for (int32_t block = 2; block < kRealFftSize; block *= 2) {
    for (int32_t i = block, j = 2 * block - 1; i < 2 * block; i += 2, j -= 2) {
      const float re = x[i] * hd[i] - x[j] * hd[j];
      // Both factors store their imaginary part negated, and so does this product, so the usual
      // formula holds without a sign change. Block 4, for example, pairs positions 4 with 7 and 6
      // with 5.
      const float im = x[i] * hd[j] + x[j] * hd[i];
      y[i] = re;
      y[j] = im;
    }
  }
  real_fft_inverse(y);
  for (int32_t i = 0; i < tail->count; ++i) {
    y[i] += tail->data[i];
    // What spills past the n output samples is saved for the next block, so n + tail->count must
    // not exceed the transform size.
    tail->data[i] = y[n + i];
  }
}

double fir_dot(const SubFilter* f, const float* x) {
  double sum = 0.0;
  // Reads backwards from x, so count - 1 earlier samples must lie in front of it.
  for (int32_t k = 0; k < f->count; ++k) sum += static_cast<double>(f->data[k]) * x[-k];
  return sum;
}

ErrorRecord* filterbank_split(SubFilter** out, int32_t phases, int32_t rows, int32_t n_transform, int32_t length,
                              const double* coefficients, double gain) {
  const std::size_t slots = static_cast<std::size_t>(phases) * static_cast<std::size_t>(rows);
  auto* scratch = static_cast<float*>(mem_alloc(sizeof(float) * static_cast<std::size_t>(length), "", 0));
  auto* filters = static_cast<SubFilter*>(mem_alloc_zeroed(slots, sizeof(SubFilter), "", 0));
  if (scratch == nullptr || filters == nullptr) {
    mem_free_if_set(scratch);
    mem_free_if_set(filters);
    return error("", 0, "", "out of memory !");
  }
  *out = filters;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t p = 0; p < phases; ++p) {
      int32_t count = 0;
      // With 3 phases, 2 rows and length 12, row 1 and phase 2 take coefficients 5 and 11. The
      // index is 64-bit because the step could overflow 32 bits.
      for (int64_t idx = r + static_cast<int64_t>(p) * rows; idx < length;
           idx += static_cast<int64_t>(phases) * rows) {
        scratch[count++] = static_cast<float>(coefficients[idx] * gain);
      }
      // With 2 to rows phases the rows are stored in reverse: for 2 phases and 3 rows, row 0 and
      // phase 1 land in slot 5. Otherwise they keep their order.
      const int32_t slot = (phases <= rows && phases != 1) ? p + phases * (rows - 1 - r) : p + phases * r;
      ErrorRecord* e = fastconv_set_coefficients(&filters[slot], n_transform, count, scratch);
      if (e != nullptr) {
        mem_free(scratch, "", 0);
        return error_chain("", 0, "", e);
      }
    }
  }
  mem_free(scratch, "", 0);
  return nullptr;
}

ErrorRecord* filterbank_create(FilterBank** out, int32_t phases, int32_t rows, int32_t n_transform, int32_t length,
                               const double* coefficients, double gain) {
  *out = nullptr;
  auto* bank = static_cast<FilterBank*>(mem_alloc_zeroed(1, sizeof(FilterBank), "", 0));
  if (bank == nullptr) return error("", 0, "", "out of memory");
  bank->phases = phases;
  bank->rows = rows;
  const int64_t per = static_cast<int64_t>(phases) * rows;
  // Rounds up, so the longest sub-filter is covered: length 1000 over 7 phases and 1 row gives 143
  // taps.
  bank->taps = static_cast<int32_t>((length + per - 1) / per);
  bank->taps_or_block = bank->taps;
  bank->transform_size = n_transform;
  if (n_transform > 0) {
    bank->work = static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n_transform), sizeof(float), "", 0));
    bank->output = static_cast<float*>(mem_alloc_zeroed(static_cast<std::size_t>(n_transform), sizeof(float), "", 0));
    if (bank->work == nullptr || bank->output == nullptr) {
      filterbank_free(bank);
      return error("", 0, "", "out of memory !");
    }
    // A forward and inverse transform pair scales by the transform size; dividing the gain here
    // puts the correction into the coefficients.
    gain /= n_transform;
    // The largest block whose convolution still fits: 143 taps in 1024 points leave 882, and 882 +
    // 143 - 1 = 1024.
    bank->taps_or_block = n_transform - bank->taps + 1;
  }
  ErrorRecord* e = filterbank_split(&bank->filters, phases, rows, n_transform, length, coefficients, gain);
  if (e != nullptr) {
    filterbank_free(bank);
    return error_chain("", 0, "", e);
  }
  *out = bank;
  return nullptr;
}

void filterbank_free(FilterBank* bank) {
  if (bank == nullptr) return;
  if (bank->filters != nullptr) {
    const int32_t slots = bank->phases * bank->rows;
    // Frees partly filled banks too, as slots without data are skipped.
    for (int32_t i = 0; i < slots; ++i) mem_free_if_set(bank->filters[i].data);
    mem_free(bank->filters, "", 0);
  }
  mem_free_if_set(bank->work);
  mem_free_if_set(bank->output);
  mem_free(bank, "", 0);
}

}  // namespace mp3
