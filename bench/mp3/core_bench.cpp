// Encodes 60 seconds of a deterministic music-like stereo signal (tones with vibrato, noise,
// transients) at 44.1 kHz and 128000 bit/s with the Layer III core, five times, and prints the
// real-time factor (audio seconds per CPU second, median) beside mpg123's decoding time of the
// result, as a ratio measured in the same run. Then a quality figure after delay alignment:
// segmental SNR and a simple noise-to-mask ratio.
//
// Usage: mp3_core_bench [seconds]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench/report_errors.h"
#include "mp3/front/core_api.h"

namespace {

constexpr int32_t kRate = 44100;

// Returns interleaved left and right samples as floats in the 16-bit range. The noise starts from
// a fixed state, so the same length always gives the same signal and figures can be compared
// between runs.
std::vector<float> music(int32_t seconds) {
  const int32_t n = seconds * kRate;
  std::vector<float> v(size_t(n) * 2, 0.0f);
  uint32_t state = 12345;
  auto noise = [&] {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits of the state give a value from 0 up to but not including 1, which is then
    // stretched to -1 up to 1.
    return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
  };
  const double notes[8] = {220.0, 277.18, 329.63, 440.0, 369.99, 293.66, 246.94, 196.0};
  double lp = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // At t = 1.3 s, t * 4 is 5.2: beat 5, note 293.66, and since becomes 0.2.
    const int32_t beat = int32_t(t * 4);  // 240 beats per minute
    const double f = notes[beat % 8] * (1 + 0.003 * std::sin(2 * M_PI * 5.5 * t));
    double tone = 0;
    for (int32_t h = 1; h <= 6; ++h) tone += std::sin(2 * M_PI * f * h * t) / h;
    // Counted in beats, not seconds. The hat's limit of 0.03 is therefore 7.5 ms, and the kick's
    // 60 cycles a beat are 240 Hz.
    const double since = t * 4 - beat;
    const double envelope = std::exp(-3.0 * since);
    // A one-pole low-pass filter: each sample moves 5 % of the way towards fresh noise, which
    // leaves a soft low noise common to both channels.
    lp += 0.05 * (noise() - lp);
    const double hat = (beat % 2 == 1 && since < 0.03) ? noise() * 0.6 : 0.0;  // transients
    const double kick = beat % 4 == 0 ? std::sin(2 * M_PI * 60 * since) * std::exp(-20 * since) : 0.0;
    const double left = 0.25 * tone * envelope + 0.3 * lp + hat + 0.4 * kick;
    // Other weights and a noise of its own keep the right channel from being a copy of the left,
    // so the difference between the channels is not silent.
    const double right = 0.22 * tone * envelope * 0.8 + 0.3 * lp + 0.7 * hat + 0.4 * kick + 0.05 * noise();
    v[2 * size_t(i)] = float(std::clamp(left, -1.0, 1.0) * 32767);
    v[2 * size_t(i) + 1] = float(std::clamp(right, -1.0, 1.0) * 32767);
  }
  return v;
}

// User plus system time. With RUSAGE_CHILDREN it counts only children that have ended and been
// waited for, which holds once std::system has returned.
double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Opens a core, feeds it the padded signal, drains it and closes it. The result is empty if the
// core refuses the settings.
std::vector<uint8_t> encode(const std::vector<float>& input) {
  mp3::CoreSettings s;
  mp3::core_settings_clear(s);
  s.sample_rate = kRate;
  s.bit_rate = 128000;
  s.input_channels = s.coded_channels = 2;
  s.bandwidth = 15804.0f;
  s.mid_side = 1;
  s.padding_mode = 1;
  mp3::core_api_init(mp3::kCoreInterfaceVersion, nullptr);
  mp3::CoreHandle h = nullptr;
  if (mp3::core_api_open(&h, &s) != 0) return {};
  mp3::CoreInfo info{};
  mp3::core_api_info(h, &info);
  std::vector<float> padded = input;
  // Adds info.delay silent frames of two floats each after the music, so that its end is still
  // followed by input.
  padded.resize(padded.size() + 2 * size_t(info.delay), 0.0f);
  // Rounds up to whole coded frames of 1152 stereo frames, or 2304 floats: 5000 floats become
  // 6912. The loop below reads 1152 floats at a time and relies on this to stay inside the vector.
  padded.resize((padded.size() + 2303) / 2304 * 2304, 0.0f);
  std::vector<uint8_t> out, buffer(size_t(info.min_output_bytes));
  int32_t produced = 0, marker = 0;
  for (size_t at = 0; at < padded.size(); at += 1152) {
    mp3::core_api_encode_granule(h, padded.data() + at, 1152, buffer.data(), int32_t(buffer.size()), &produced,
                                 nullptr, nullptr, &marker);
    out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
  }
  // Null input drains what the core still holds until it answers -2. The limit of 16 calls ends
  // the loop even if that answer doesn't come.
  for (int32_t i = 0; i < 16; ++i) {
    if (mp3::core_api_encode_granule(h, nullptr, 0, buffer.data(), int32_t(buffer.size()), &produced, nullptr,
                                     nullptr, &marker) == -2)
      break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
  }
  mp3::core_api_close(h);
  return out;
}

// In-place radix-2 transform without scaling. The size must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the elements in bit-reversed order by counting j upwards from the top bit: for n = 8, i =
  // 1, 2, 3 give j = 4, 2, 6. The test i < j swaps each pair once; a second swap would undo the
  // first.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins neighbouring transforms of half the length into ones of length len; z runs through the
  // powers of the root w.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> z = 1;
      for (size_t k = 0; k < len / 2; ++k, z *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * z;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Mean over 2048-sample frames and 24 log-spaced bands of noise energy over a mask 13 dB below
// the band's signal energy, in dB: below 0 means the noise hides under the signal.
double noise_to_mask(const std::vector<double>& x, const std::vector<double>& y) {
  constexpr size_t N = 2048;
  double sum = 0;
  int32_t count = 0;
  // A remainder shorter than N is left out. y must be at least as long as x.
  for (size_t at = 0; at + N <= x.size(); at += N) {
    std::vector<std::complex<double>> X(N), E(N);
    for (size_t i = 0; i < N; ++i) {
      // A Hann window, applied alike to signal and error, limits leakage between the bands.
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / N);
      X[i] = w * x[at + i];
      E[i] = w * (y[at + i] - x[at + i]);
    }
    fft(X);
    fft(E);
    for (int32_t b = 0; b < 24; ++b) {
      // Band edges grow geometrically from bin 2 to bin 740, about 15.9 kHz at 44100 Hz. The
      // lowest band has lo = hi = 2, so max(hi, lo + 1) below gives it one bin.
      const size_t lo = size_t(2 * std::pow(370.0, b / 24.0)), hi = size_t(2 * std::pow(370.0, (b + 1) / 24.0));
      double s = 0, e = 0;
      for (size_t k = lo; k < std::max(hi, lo + 1) && k < N / 2; ++k) {
        s += std::norm(X[k]);
        e += std::norm(E[k]);
      }
      // A band without signal has no mask to compare with and would swamp the mean.
      if (s < 1e-9) continue;
      // The factor 10^-1.3 lowers the mask by 13 dB: noise as strong as the signal counts +13 dB,
      // noise 20 dB below it -7 dB.
      sum += 10 * std::log10((e + 1e-20) / (s * std::pow(10.0, -1.3)));
      ++count;
    }
  }
  return count > 0 ? sum / count : 0.0;
}

}  // namespace

static int Run(int argc, char** argv) {
  const int32_t seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const auto input = music(seconds);
  std::vector<double> factors;
  std::vector<uint8_t> stream;
  for (int32_t run = 0; run < 5; ++run) {
    const double start = cpu_seconds(RUSAGE_SELF);
    stream = encode(input);
    // The floor avoids a division by zero if the clock shows no progress.
    factors.push_back(seconds / std::max(cpu_seconds(RUSAGE_SELF) - start, 1e-9));
  }
  std::sort(factors.begin(), factors.end());
  // The middle of five sorted values, so one disturbed run doesn't shift the figure.
  const double encoder_factor = factors[2];

  char dir[] = "/tmp/pelagon-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string mp3 = std::string(dir) + "/bench.mp3", raw = std::string(dir) + "/bench.f32";
  std::ofstream(mp3, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
  std::vector<double> decode_times;
  for (int32_t run = 0; run < 5; ++run) {
    // The difference isolates this run, as the children's time adds up over the whole process. It
    // includes the shell that std::system starts.
    const double start = cpu_seconds(RUSAGE_CHILDREN);
    const std::string command = "mpg123 -q -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "mpg123 failed\n");
      return 1;
    }
    decode_times.push_back(cpu_seconds(RUSAGE_CHILDREN) - start);
  }
  std::sort(decode_times.begin(), decode_times.end());
  const double decoder_factor = seconds / std::max(decode_times[2], 1e-9);

  // Opened at the end so that tellg gives the file size; the seek back to 0 must come before the
  // read.
  std::ifstream in(raw, std::ios::binary | std::ios::ate);
  std::vector<float> decoded(size_t(in.tellg()) / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(decoded.data()), std::streamsize(decoded.size() * sizeof(float)));
  std::remove(mp3.c_str());
  std::remove(raw.c_str());
  rmdir(dir);

  // Delay-aligned quality on the left channel.
  constexpr int32_t delay = 1201;
  const size_t n = std::min(input.size() / 2, decoded.size() / 2 - delay);
  std::vector<double> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    // Brings the 16-bit range to the decoder's scale of -1 to 1; otherwise the difference would
    // measure level, not coding noise.
    x[i] = input[2 * i] / 32768.0;
    y[i] = decoded[2 * (i + delay)];
  }
  double seg = 0;
  int32_t segments = 0;
  // Segments of 882 samples are 20 ms long at 44100 Hz.
  for (size_t at = 0; at + 882 <= n; at += 882) {
    double s = 0, e = 0;
    for (size_t i = at; i < at + 882; ++i) {
      s += x[i] * x[i];
      e += (y[i] - x[i]) * (y[i] - x[i]);
    }
    if (s < 1e-10) continue;
    // The limits keep one nearly perfect or very poor segment from dominating the mean.
    seg += std::clamp(10 * std::log10(s / (e + 1e-20)), -10.0, 80.0);
    ++segments;
  }
  std::printf("audio: %d s stereo 44100 Hz, 128000 bit/s, %zu bytes\n", seconds, stream.size());
  std::printf("encoder real-time factor (median of 5): %.1f\n", encoder_factor);
  std::printf("mpg123 decoding real-time factor (median of 5): %.1f\n", decoder_factor);
  // Both factors are speeds, so their quotient is inverted to give cost: encoding at 100 times and
  // decoding at 400 times real time prints 4.00.
  std::printf("encoder cost / decoder cost: %.2f (target at most 8)\n", decoder_factor / encoder_factor);
  std::printf("segmental SNR: %.2f dB\n", segments > 0 ? seg / segments : 0.0);
  std::printf("noise-to-mask ratio: %.2f dB\n", noise_to_mask(x, y));
  return 0;
}

int main(int argc, char** argv) {
  return RunReportingErrors("mp3_core_bench", [&] { return Run(argc, argv); });
}
