// Speed of the front end's fast-convolution road: the 1024-point real transform pair on its own,
// then the sample-rate converter in its fast-convolution mode as the encoder drives it (96000 Hz
// stereo to 48000 Hz through the encoder's resampler stage) and with a ratio of two phases
// (22050 Hz stereo to 44100 Hz, the converter opened directly with every mode allowed). Each figure
// is the median of five runs, in CPU time; the converters report seconds of audio per CPU second.
//
// Usage: mp3_resample_bench [seconds]
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/report_errors.h"
#include "mp3/resample/converter_chain.h"
#include "mp3/resample/real_fft.h"
#include "mp3/resample/resample_stage.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

template <class Run>
double median_seconds(Run&& run) {
  std::vector<double> t;
  for (int32_t i = 0; i < 5; ++i) {
    const double start = cpu_seconds();
    run();
    t.push_back(cpu_seconds() - start);
  }
  std::sort(t.begin(), t.end());
  return t[2];
}

// A tone with some noise, in the 16-bit range the encoder hands the converter.
float sample(int64_t i, int32_t rate, int32_t channel) {
  const double t = double(i) / rate;
  const double noise = double((i * 1103515245 + 12345 + channel) & 0xFFFF) / 32768.0 - 1.0;
  return float(12000 * std::sin(2 * M_PI * 440 * t + channel) + 2000 * noise);
}

// One second of stereo input, made once so that the runs measure the conversion alone.
std::vector<float> second_of(int32_t rate) {
  std::vector<float> v(size_t(rate) * 2);
  for (int32_t i = 0; i < rate; ++i)
    for (int32_t c = 0; c < 2; ++c) v[size_t(2 * i + c)] = sample(i, rate, c);
  return v;
}

double transform_pairs_per_second() {
  std::vector<float> x(mp3::kRealFftSize);
  for (int32_t i = 0; i < mp3::kRealFftSize; ++i) x[size_t(i)] = sample(i, 44100, 0);
  constexpr int32_t kPairs = 100000;
  float keep = 0;
  const double s = median_seconds([&] {
    for (int32_t i = 0; i < kPairs; ++i) {
      mp3::real_fft_forward(x.data());
      mp3::real_fft_inverse(x.data());
      for (float& v : x) v *= 1.0f / 1024.0f;  // keeps the values from growing
    }
    keep += x[7];
  });
  if (keep == 12345.0f) std::printf(" ");
  return kPairs / s;
}

// The encoder's road: its resampler stage for 96000 Hz to 48000 Hz, stereo, one coded frame
// (1152 frames of two channels) out per call.
double stage_speed(int32_t seconds) {
  const mp3::ResampleRequest request{16000.0f, 1600.0f, 75.0f};
  const std::vector<float> source = second_of(96000);
  return seconds / median_seconds([&] {
    mp3::ResampleStage* stage = nullptr;
    float* slot = nullptr;
    int32_t count = 0;
    if (mp3::encoder_resampler_setup(&stage, &request, 96000, 48000, 2, 2304, &slot, &count) != 0) {
      std::fprintf(stderr, "mp3_resample_bench: the 96000 Hz stage did not open\n");
      std::exit(1);
    }
    const int64_t total = int64_t{seconds} * 96000;
    for (int64_t at = 0; at < total;) {
      for (int32_t i = 0; i < count; ++i) slot[i] = source[size_t((2 * at + i) % int64_t(source.size()))];
      at += count / 2;
      float* out = nullptr;
      int32_t produced = 0;
      mp3::encoder_resampler_process(stage, slot, count, &out, &produced, &slot, &count);
    }
    mp3::encoder_resampler_free(&stage);
  });
}

// The converter opened directly with every mode allowed: 22050 Hz to 44100 Hz takes the
// fast-convolution mode with two phases.
double converter_speed(int32_t seconds) {
  const std::vector<float> source = second_of(22050);
  return seconds / median_seconds([&] {
    mp3::Resampler* r = nullptr;
    int32_t input_block = 0, output_block = 2304;
    if (mp3::resampler_open(&r, 22050, 44100, 2, 75.0f, 10000.0f, 1000.0f, 0, input_block, output_block, 7) != 0 ||
        mp3::resampler_get_mode(r) != 1) {
      std::fprintf(stderr, "mp3_resample_bench: the 22050 Hz converter did not open in mode 1\n");
      std::exit(1);
    }
    std::vector<float> in(static_cast<size_t>(input_block)), out(static_cast<size_t>(output_block) + 64);
    const int64_t total = int64_t{seconds} * 22050;
    for (int64_t at = 0; at < total; at += input_block / 2) {
      for (int32_t i = 0; i < input_block; ++i) in[size_t(i)] = source[size_t((2 * at + i) % int64_t(source.size()))];
      mp3::resampler_process(r, in.data(), out.data(), input_block);
    }
    mp3::resampler_destroy(r);
  });
}

}  // namespace

static int Run(int argc, char** argv) {
  const int32_t seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  std::printf("real transform pair (forward + inverse): %.0f per second\n", transform_pairs_per_second());
  std::printf("resampler stage 96000 -> 48000 Hz stereo (mode 1): %.1f x real time\n", stage_speed(seconds));
  std::printf("converter 22050 -> 44100 Hz stereo (mode 1): %.1f x real time\n", converter_speed(seconds));
  return 0;
}

int main(int argc, char** argv) {
  return RunReportingErrors("mp3_resample_bench", [&] { return Run(argc, argv); });
}
