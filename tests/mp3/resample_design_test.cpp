// Filter design numbers, the real FFT's packed layout, FFT convolution, the filter bank split, the
// rational converter's mode choices and messages, and the error records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mp3/front/aligned_memory.h"
#include "mp3/resample/converter_chain.h"
#include "mp3/resample/filter_design.h"
#include "mp3/resample/real_fft.h"
#include "mp3/resample/table_interpolator.h"

namespace mp3 {
namespace {

TEST(FilterDesign, BesselAndKaiserFormulas) {
  EXPECT_EQ(bessel_i0(0.0), 1.0);
  EXPECT_NEAR(bessel_i0(1.0), 1.2660658777520082, 1e-15);
  EXPECT_NEAR(bessel_i0(5.0), 27.239871823604442, 1e-12);
  struct Row {
    float attenuation;
    double beta;
  };
  // Two formulas share the range, and exactly 50 dB still belongs to the lower one, where 29 is 50
  // - 21. The values 24.9 and 140.1 fall outside it and give beta 0.
  const Row rows[] = {{50.0f, 0.5842 * std::pow(29.0, 0.4) + 0.07886 * 29.0},
                      {50.5f, 0.1102 * (50.5 - 8.7)},
                      {75.0f, 0.1102 * (75.0 - 8.7)},
                      {24.9f, 0.0},
                      {140.1f, 0.0}};
  for (const Row& r : rows) {
    KaiserDesign d{};
    d.attenuation = r.attenuation;
    kaiser_beta(d);
    EXPECT_NEAR(d.beta, r.beta, 1e-12) << r.attenuation;
  }
  KaiserDesign d{};
  d.attenuation = 75.0f;
  d.transition = static_cast<float>(1102.5 / 44100.0);
  // A length of 0 asks for the length: 67.05 / (0.025 * 23.84) = 112.5, rounded up to 113, where
  // 67.05 is 75 - 7.95.
  kaiser_design(d);
  EXPECT_EQ(d.length, 113);  // the 22050 to 44100 Hz design before rounding to the phases
  // With a length already set, the same call solves the formula the other way and overwrites the
  // transition width.
  d.length = 200;
  kaiser_design(d);
  EXPECT_FLOAT_EQ(d.transition, static_cast<float>(67.05 / (200 * 23.837599520683288)));
}

TEST(FilterDesign, WindowsAndSincGain) {
  // Odd and even lengths differ in the middle: 15 has a centre tap at index 7, 16 has none.
  for (const int32_t n : {15, 16}) {
    std::vector<double> c(n);
    KaiserDesign d{};
    d.gain = 2.0;
    d.coefficients = c.data();
    d.beta = 7.0;
    d.length = n;
    kaiser_window(d);
    if (n % 2 == 1) {
      EXPECT_EQ(c[7], 1.0);
      // At the outermost tap the term under the root would be 0; 4e-16 stands there instead, which
      // leaves the ratio close to 1 / I0(7).
      EXPECT_NEAR(c[0], bessel_i0(7.0 * std::sqrt(4e-16)) / bessel_i0(7.0), 1e-15);
    }
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(c[i], c[n - 1 - i]);
    d.edge = 0.25f;
    d.transition = 0.02f;
    // Multiplies the sinc into the window already in the buffer, so kaiser_window must run first.
    // The taps are then scaled to sum to the gain, here 2.
    sinc_apply(d);
    double sum = 0;
    for (const double v : c) sum += v;
    EXPECT_NEAR(sum, 2.0, 1e-12) << n;
  }
}

TEST(FilterDesign, InterpolatorDesignAndTable) {
  InterpDesign d{};
  interp_lowpass_design(d, 44100, 22050);
  EXPECT_FLOAT_EQ(d.ratio, 0.93f);
  // When the rate falls the cutoff shrinks with it, 0.93 * 22050 / 44100 = 0.465; when it rises
  // the cutoff stays at 0.93, as the third design shows.
  EXPECT_FLOAT_EQ(d.cutoff, 0.465f);
  EXPECT_NEAR(d.beta, 7.9103, 1e-6);
  EXPECT_EQ(d.zero_crossings, 35);
  InterpDesign e{};
  interp_lowpass_design(e, 22050, 11025);
  EXPECT_FLOAT_EQ(e.cutoff, 0.465f);
  interp_lowpass_design(e, 11025, 22050);
  EXPECT_FLOAT_EQ(e.cutoff, 0.93f);

  struct Row {
    int32_t in, out, step, wing, window;
  };
  // The step is the cutoff times 262144, truncated: 0.465 gives 121896. The wing is 35 crossings
  // over the cutoff, 35 / 0.465 = 75.3, cut to 75, and the window spans both wings and the centre,
  // 2 * 75 + 1 = 151.
  const Row rows[] = {{44100, 22050, 121896, 75, 151}, {11025, 22050, 243793, 37, 75}, {44100, 11025, 60948, 150, 301}};
  for (const Row& r : rows) {
    InterpDesign g{};
    interp_lowpass_design(g, r.in, r.out);
    Interpolator ip{};
    ASSERT_EQ(interp_build_table(&ip, g.cutoff, 0.0, g.zero_crossings, g.beta), 0);
    EXPECT_EQ(ip.stride, r.step) << r.in << " " << r.out;
    // cutoff_q is the cutoff as the truncated step represents it, so later checks must use it and
    // not g.cutoff.
    EXPECT_EQ(ip.cutoff_q, r.step / 262144.0);
    EXPECT_EQ(ip.wing, r.wing);
    EXPECT_EQ(ip.window_frames, r.window);
    EXPECT_EQ(ip.table_size, 35 * 512);
    // The last point has no successor to slope towards.
    EXPECT_EQ(ip.table[ip.table_size - 1].slope, 0.0f);
    // The table reproduces the windowed sinc between its points.
    const double t = 1.25;
    const int32_t i = static_cast<int32_t>(t * 512);
    // The intercept belongs to t itself and not to the distance from point i, so the full t is
    // multiplied by the slope.
    const double value = ip.table[i].intercept + ip.table[i].slope * t;
    EXPECT_NEAR(value / (0.99 * ip.cutoff_q), std::sin(M_PI * t) / (M_PI * t) *
                                                  bessel_i0(g.beta * std::sqrt(1 - std::pow(640.0 / (35 * 512 - 1), 2))) /
                                                  bessel_i0(g.beta),
                2e-4);
    mem_free(ip.table, "", 0);
  }
  Interpolator ip{};
  EXPECT_EQ(interp_build_table(&ip, 1.5, 0.0, 35, 7.9), 3);
  // 1e-7 * 262144 truncates to a step of 0, with which the interpolation could never advance.
  EXPECT_EQ(interp_build_table(&ip, 1e-7, 0.0, 35, 7.9), 2);
  EXPECT_EQ(interp_init(nullptr, 0.5, 1, 0.5, 0.0, 35, 7.9, 0), 5);
}

TEST(RealFft, PackedLayoutAndRoundTrip) {
  int32_t re = 0, im = 0;
  // The bins are stored in bit-reversed order. Over 9 bits, the real part of bin k sits at 2 *
  // rev(k) and the imaginary part at 2 * rev(512 - k) + 1. For bin 128, rev(128) = 2 gives 4, and
  // rev(384) = 3 gives 7.
  const int32_t bins[][3] = {{256, 2, 3}, {128, 4, 7}, {384, 6, 5}, {64, 8, 15}, {320, 10, 13}, {192, 12, 11},
                             {448, 14, 9}, {32, 16, 31}};
  for (const auto& b : bins) {
    real_fft_bin_positions(b[0], re, im);
    EXPECT_EQ(re, b[1]) << b[0];
    EXPECT_EQ(im, b[2]) << b[0];
  }
  std::vector<float> x(1024, 0.0f);
  x[0] = 1.0f;
  real_fft_forward(x.data());
  // Bins 0 and 512 are purely real, so slot 1 carries the real part of bin 512 in place of an
  // imaginary part of bin 0.
  EXPECT_EQ(x[1], 1.0f);
  for (int32_t i = 0; i < 1024; i += 2) EXPECT_NEAR(x[i], 1.0f, 1e-6) << i;
  for (int32_t i = 3; i < 1024; i += 2) EXPECT_NEAR(x[i], 0.0f, 1e-6) << i;
  real_fft_inverse(x.data());
  // Forward and inverse together scale by 1024; callers must divide it out, as the last loop does.
  EXPECT_NEAR(x[0], 1024.0f, 1e-3);
  for (int32_t i = 1; i < 1024; ++i) EXPECT_NEAR(x[i], 0.0f, 1e-3);
  // A cosine of bin 5 and a sine of bin 300 land in their packed positions.
  for (int32_t n = 0; n < 1024; ++n) {
    x[n] = static_cast<float>(std::cos(2 * M_PI * 5 * n / 1024) + std::sin(2 * M_PI * 300 * n / 1024));
  }
  std::vector<float> original = x;
  real_fft_forward(x.data());
  real_fft_bin_positions(5, re, im);
  // A cosine of amplitude 1 gives half the transform length, 1024 / 2 = 512.
  EXPECT_NEAR(x[re], 512.0f, 1e-2);
  real_fft_bin_positions(300, re, im);
  EXPECT_NEAR(x[im], 512.0f, 1e-2);  // -Im of -512i
  real_fft_inverse(x.data());
  for (int32_t n = 0; n < 1024; ++n) EXPECT_NEAR(x[n] / 1024.0f, original[n], 1e-4);
}

TEST(FilterBank, CoefficientLimitsSplitAndConvolution) {
  const float three[] = {1, 2, 3};
  SubFilter f{};
  // A null return means success; any other record belongs to the caller, who frees it with
  // error_free. Two coefficients are refused and three accepted.
  ErrorRecord* e = fastconv_set_coefficients(&f, 0, 2, three);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->message, "invalid number of filter coefficients");
  error_free(e);
  ASSERT_EQ(fastconv_set_coefficients(&f, 0, 3, three), nullptr);
  mem_free(f.data, "", 0);
  std::vector<float> many(993, 0.5f);
  // 993 taps are refused although the transform has 1024 points: they would leave 1024 - 993 + 1 =
  // 32 new samples per block.
  e = fastconv_set_coefficients(&f, 1024, 993, many.data());
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->message, "Filter length exceeds transformation size !");
  error_free(e);

  // 7 taps into two phases: 0, 2, 4, 6 and 1, 3, 5, times the gain.
  const double proto[] = {1, 2, 3, 4, 5, 6, 7};
  FilterBank* bank = nullptr;
  ASSERT_EQ(filterbank_create(&bank, 2, 1, 0, 7, proto, 0.5), nullptr);
  // taps is the length of the longest phase; the second phase has one coefficient fewer.
  EXPECT_EQ(bank->taps, 4);
  ASSERT_EQ(bank->filters[0].count, 4);
  ASSERT_EQ(bank->filters[1].count, 3);
  EXPECT_EQ(bank->filters[0].data[3], 3.5f);
  EXPECT_EQ(bank->filters[1].data[2], 3.0f);
  const float x[] = {10, 20, 30, 40};
  // The product runs backwards from the pointer, so the newest sample meets coefficient 0 and
  // three samples before x + 3 must be readable. The sum is 20 + 45 + 50 + 35 = 150.
  EXPECT_DOUBLE_EQ(fir_dot(&bank->filters[0], x + 3), 0.5 * 40 + 1.5 * 30 + 2.5 * 20 + 3.5 * 10);
  filterbank_free(bank);
  // Slot order with rows: L = 2, rows = 3 puts row r at 2 * (2 - r).
  std::vector<double> p12(18);
  // Each value equals its index, so a coefficient read back tells which prototype tap landed in
  // that slot.
  for (int32_t i = 0; i < 18; ++i) p12[i] = i;
  ASSERT_EQ(filterbank_create(&bank, 2, 3, 0, 18, p12.data(), 1.0), nullptr);
  EXPECT_EQ(bank->filters[4].data[0], 0.0f);  // row 0, phase 0: coefficient 0
  EXPECT_EQ(bank->filters[0].data[0], 2.0f);  // row 2, phase 0
  EXPECT_EQ(bank->filters[1].data[0], 5.0f);  // row 2, phase 1: 2 + 1 * 3
  filterbank_free(bank);

  // An impulse through a transformed sub-filter gives the coefficients: one now, the rest in the tail.
  const double taps[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(filterbank_create(&bank, 1, 1, 1024, 5, taps, 2.0), nullptr);
  // A transform of 1024 points with 5 taps takes 1024 - 5 + 1 = 1020 new samples per block.
  EXPECT_EQ(bank->taps_or_block, 1020);
  SubFilter tail{};
  // The response runs 5 - 1 = 4 samples past the input, and the tail holds them for the next
  // block.
  ASSERT_EQ(fastconv_tail_alloc(&tail, 4), nullptr);
  std::vector<float> block(1024, 0.0f), out(1024);
  block[0] = 1.0f;
  fastconv_forward(block.data(), 1, 1024);
  fastconv_multiply(&tail, &bank->filters[0], block.data(), out.data(), 1);
  // No division by 1024 is needed here, although the plain inverse transform is unscaled.
  EXPECT_NEAR(out[0], 2.0f, 1e-5);
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(tail.data[i], 2.0f * (i + 2), 1e-4);
  mem_free(tail.data, "", 0);
  filterbank_free(bank);
}

TEST(RationalResampler, ModesLengthsAndMessages) {
  auto params = [](int32_t a, int32_t b, float cutoff, int32_t mask) {
    ResamplerParams p{};
    p.rate_a = a;
    p.rate_b = b;
    p.max_interpolation = 256;
    p.mode_mask = mask;
    p.odd_length = 1;
    p.allow_mode1 = 1;
    p.gain = 1.0f;
    p.attenuation = 75.0f;
    p.transition = 0.1f * cutoff;
    // The stop edge may not pass half the lower rate: 11025 + 1102.5 is cut back to 11025 for
    // 22050 to 44100 Hz.
    p.stop_edge = std::min(cutoff + p.transition, 0.5f * static_cast<float>(std::min(a, b)));
    return p;
  };
  Resampler* r = nullptr;
  ResamplerParams p = params(22050, 44100, 11025, 6);
  // An input size of 0 asks resampler_create to work it out from the output size and write it
  // back, so both are set anew before each create.
  int32_t in = 0, out = 2304;
  ASSERT_EQ(resampler_create(&r, p, 2, in, out), nullptr);
  EXPECT_EQ(resampler_get_mode(r), 2);
  EXPECT_EQ(p.up, 2);
  EXPECT_EQ(p.down, 1);
  EXPECT_EQ(p.length, 115);
  // 115 taps over two phases leave at most 58 in one, and the delay of a symmetric filter is (115
  // - 1) / 2 = 57.
  EXPECT_EQ(r->history, 58);
  EXPECT_EQ(r->delay, 57);
  // 2304 floats are 1152 stereo frames, which need 576 frames at half the rate; one more is asked
  // for, 577 * 2 = 1154.
  EXPECT_EQ(in, 1154);
  resampler_destroy(r);

  p = params(11025, 32000, 5000, 6);
  in = 0;
  out = 2304;
  ASSERT_EQ(resampler_create(&r, p, 2, in, out), nullptr);
  EXPECT_EQ(resampler_get_mode(r), 3);
  // 32000 / 11025 reduces by 25 to 1280 / 441. With 1280 above the limit of 256 phases, values
  // between phases must be interpolated.
  EXPECT_EQ(p.up, 1280);
  EXPECT_EQ(p.down, 441);
  EXPECT_EQ(r->poly3->phases, 256);
  EXPECT_EQ(r->poly3->no_interpolation, 0);
  resampler_destroy(r);

  p = params(96000, 48000, 20000, 1);
  in = 0;
  out = 2304;
  ASSERT_EQ(resampler_create(&r, p, 2, in, out), nullptr);
  EXPECT_EQ(resampler_get_mode(r), 1);
  EXPECT_EQ(in, 4608);
  resampler_destroy(r);

  int32_t mode = 0, allow = 1;
  // A product of 63 still takes mode 1, 64 takes mode 2. Mode 2 also clears allow, which is why it
  // is set again before the next call.
  EXPECT_EQ(resampler_choose_mode(7, 9, mode, allow), 1);  // 63
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(resampler_choose_mode(8, 8, mode, allow), 1);  // 64
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(allow, 0);
  allow = 1;
  EXPECT_EQ(resampler_choose_mode(256, 3, mode, allow), 1);
  EXPECT_EQ(mode, 3);

  int32_t k1 = 0, k2 = 0;
  polyphase_steps(3, 2, k1, k2);
  // The steps solve up * k1 - down * k2 = 1, here with k1 = k2 = 1, which is possible because the
  // two factors share no divisor. For 2 and 5 either sign is accepted.
  EXPECT_EQ(3 * k1 - 2 * k2, 1);
  polyphase_steps(2, 5, k1, k2);
  EXPECT_EQ(std::abs(2 * k1 - 5 * k2), 1);

  struct Bad {
    int32_t a, b, in_block, out_block, given;
    std::string message;
  };
  // 8000 * 256 = 2048000, so the second row exceeds a ratio of 256 by a single hertz. 2303 and
  // 1153 are odd and cannot hold whole stereo pairs.
  const Bad bad[] = {
      {0, 44100, 0, 2304, 0, "Invalid input frequencies !"},
      {8000, 2048001, 0, 2304, 0, "sampling rate conversion ratio too large !"},
      {22050, 44100, 0, 2303, 0, "output block size inconsistent"},
      {22050, 44100, 1153, 0, 1, "input block size inconsistent"},
  };
  for (const Bad& b : bad) {
    ResamplerParams q = params(b.a, b.b, 5000, 7);
    q.input_block_given = b.given;
    int32_t ib = b.in_block, ob = b.out_block;
    ErrorRecord* e = resampler_create(&r, q, 2, ib, ob);
    ASSERT_NE(e, nullptr) << b.message;
    EXPECT_EQ(std::string(e->message), b.message);
    // A failed create leaves null in r, so the caller has nothing to destroy.
    EXPECT_EQ(r, nullptr);
    error_free(e);
  }
  // Upsampling with a filter longer than the limit fails at once.
  ResamplerParams q = params(1000, 48000, 400, 6);
  // By the Kaiser formula a transition of 0.01 Hz at 48000 Hz would take some 13 million taps.
  q.transition = 0.01f;
  int32_t ib = 0, ob = 2304;
  ErrorRecord* e = resampler_create(&r, q, 2, ib, ob);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->message, "Filter length too large !");
  error_free(e);
}

TEST(ErrorRecords, NamesChainsAndFallback) {
  ErrorRecord* e = error("C:\\src\\resample\\poly.c", 12, "fn", "bad %d", 7);
  // The path is cut after its last backslash, and a name without one is kept as it is.
  EXPECT_STREQ(e->file, "poly.c");
  EXPECT_STREQ(e->message, "bad 7");
  EXPECT_EQ(e->line, 12);
  ErrorRecord* plain = error("plain.c", 0, "", "x");
  EXPECT_STREQ(plain->file, "plain.c");
  error_free(plain);
  error_chain("a\\b.c", 1, "outer1", e);
  error_chain("", 0, "outer2", e);
  // Chaining appends at the tail and returns the head, so the original error stays first and
  // callers can pass the result on.
  EXPECT_EQ(error_chain("", 0, "x", e), e);
  int32_t length = 0;
  for (ErrorRecord* r = e; r != nullptr; r = r->next) ++length;
  EXPECT_EQ(length, 4);
  EXPECT_STREQ(e->next->file, "b.c");
  // Chained records name a place and carry no message; the text stays with the first record.
  EXPECT_EQ(e->next->message, nullptr);
  EXPECT_STREQ(e->next->next->next->function, "x");
  error_free(e);
  // Chaining onto null gives null, so a successful call can be wrapped without testing it first.
  EXPECT_EQ(error_chain("", 0, "", nullptr), nullptr);
  EXPECT_EQ(error_strdup(nullptr), nullptr);
  EXPECT_STREQ(error_out_of_memory_record.message, "errorhnd: the error handler has run out of memory");
  mem_free_if_set(nullptr);
}

// The fallback record is static and shared by every caller that ran out of memory. Chaining must
// hand it back untouched and error_free must leave it alone, or one failure would leak into the
// next.
TEST(ErrorRecords, TheSharedOutOfMemoryRecordIsNeverChainedOnto) {
  // What a caller holds when error() found no memory.
  ErrorRecord* shared = &error_out_of_memory_record;
  EXPECT_EQ(error_chain("a\\b.c", 1, "outer", shared), shared);
  EXPECT_EQ(error_chain("", 0, "outer2", shared), shared);
  EXPECT_EQ(error_out_of_memory_record.next, nullptr);
  error_free(shared);
  EXPECT_STREQ(error_out_of_memory_record.message, "errorhnd: the error handler has run out of memory");
  // A later error's chain is its own.
  ErrorRecord* later = error("", 0, "", "later");
  error_chain("", 0, "outer", later);
  ASSERT_NE(later->next, nullptr);
  // One chained record and no more: nothing from the calls on the shared record has carried over.
  EXPECT_EQ(later->next->next, nullptr);
  EXPECT_EQ(error_out_of_memory_record.next, nullptr);
  error_free(later);
}

}  // namespace
}  // namespace mp3
