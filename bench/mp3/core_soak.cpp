// A longer randomised run of the Layer III core than CI affords: random rates, bit rates,
// channel counts and signal mixes (tones, sweeps, noise, square waves, DC steps, clicks,
// silence), each checked after every call: every part2_3_length at most 4092, quantised values
// within 8191, the reservoir never negative, every call ending, the drain ending with -2.
// With --decode every stream also goes through mpg123, which must print nothing.
//
// Usage: mp3_core_soak [runs] [--decode]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/report_errors.h"
#include "mp3/core/core_state.h"
#include "mp3/front/core_api.h"

namespace {

// A linear congruential generator whose whole state is s, so equal seeds give equal sequences. It
// hands out the upper 31 bits because the low bits of such a generator repeat after short periods.
struct Rng {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s >> 33);
  }
  // Dividing by 2^31 gives 0 up to 2, shifted to -1 up to but not including 1.
  double uniform() { return next() / 2147483648.0 - 1.0; }
  // Gives 0 to n - 1; n must be positive, as the remainder by zero is undefined.
  int32_t below(int32_t n) { return int32_t(next() % uint32_t(n)); }
};

// Strings together segments of random length, kind, level and frequency until the frames are
// filled. The abrupt joins are part of the test signal.
std::vector<float> signal(Rng& r, int32_t frames, int32_t channels, double rate) {
  std::vector<float> v(size_t(frames) * channels, 0.0f);
  int32_t at = 0;
  while (at < frames) {
    // From 200 frames to just over a second, cut short at the end of the signal.
    const int32_t len = std::min(frames - at, 200 + r.below(int32_t(rate)));
    const int32_t kind = r.below(7);
    // The level lies 0 to 59 dB below full scale, and f runs from 20 Hz to just under half the
    // sample rate: 20 to 3999 at 8000 Hz.
    const double amp = std::pow(10.0, -r.below(60) / 20.0) * 32767, f = 20 + r.below(int32_t(rate / 2) - 20);
    for (int32_t i = 0; i < len; ++i)
      for (int32_t c = 0; c < channels; ++c) {
        double x = 0;
        switch (kind) {
          case 0: x = amp * std::sin(2 * M_PI * f * i / rate + c); break;
          // The phase grows with the square of i, so the pitch rises from 0 to 2 * f at the
          // segment's end.
          case 1: x = amp * std::sin(2 * M_PI * (f * i / rate) * (double(i) / len)); break;
          case 2: x = amp * r.uniform(); break;
          case 3: x = (i / 50) % 2 ? 32767 : -32768; break;
          // Opposite constant levels in stereo cancel in the sum of the channels and leave
          // everything in their difference.
          case 4: x = c ? -amp : amp; break;
          case 5: x = i % 777 == 0 ? 32767 : 0; break;
          default: x = 0;
        }
        v[size_t(at + i) * channels + c] = float(std::clamp(x, -32768.0, 32767.0));
      }
    at += len;
  }
  return v;
}

}  // namespace

static int Run(int argc, char** argv) {
  const int32_t runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  // Read only as the second argument, so a run count must stand before it.
  const bool decode = argc > 2 && std::strcmp(argv[2], "--decode") == 0;
  const int32_t rates[9] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  // The fixed seed makes run k the same in each invocation, also with a larger count. Adding or
  // removing a draw changes all that follow it.
  Rng r{20261226};
  int32_t failures = 0;
  mp3::core_api_init(mp3::kCoreInterfaceVersion, nullptr);
  for (int32_t run = 0; run < runs; ++run) {
    const int32_t rate = rates[r.below(9)], channels = 1 + r.below(2);
    const bool mpeg1 = rate >= 32000;
    // The range depends on rate and channels: 32000 to 320000 at 44100 Hz, 16000 to 160000 for
    // stereo at 22050 Hz, 8000 to 64000 for mono at 8000 Hz.
    const int32_t low = mpeg1 ? 32000 : 8000 * channels, top = mpeg1 ? 320000 : (rate >= 16000 ? 160000 : 64000);
    mp3::CoreSettings s;
    mp3::core_settings_clear(s);
    s.sample_rate = rate;
    s.bit_rate = low + r.below(top - low + 1);
    s.input_channels = s.coded_channels = channels;
    s.mid_side = 1;
    s.padding_mode = 1;
    mp3::CoreHandle h = nullptr;
    if (mp3::core_api_open(&h, &s) != 0) {
      std::printf("run %d: open refused %d Hz %d bit/s\n", run, rate, s.bit_rate);
      ++failures;
      continue;
    }
    mp3::CoreInfo info{};
    mp3::core_api_info(h, &info);
    auto in = signal(r, int32_t(rate * (1 + r.below(5))), channels, rate);
    in.resize(in.size() + size_t(info.delay) * channels, 0.0f);
    // Floats in one coded frame, 2304 for two channels and two granules. Rounding up to it lets
    // the feeding loop read whole granules without passing the end.
    const size_t frame = size_t(576) * channels * info.granules_per_frame;
    in.resize((in.size() + frame - 1) / frame * frame, 0.0f);
    std::vector<uint8_t> out(size_t(info.min_output_bytes)), stream;
    bool bad = false;
    int32_t last = 0;
    // Makes one call, collects its bytes and inspects the core's own state through the handle, so
    // it must not run after core_api_close. A failure only sets bad, and the stream is still
    // finished.
    auto call = [&](const float* p, int32_t count) {
      int32_t produced = 0, marker = 0;
      last = mp3::core_api_encode_granule(h, p, count, out.data(), int32_t(out.size()), &produced, nullptr, nullptr,
                                          &marker);
      if (last != 0 && last != -2) bad = true;
      stream.insert(stream.end(), out.begin(), out.begin() + produced);
      for (int32_t g = 0; g < h->granules_per_frame; ++g)
        for (int32_t c = 0; c < channels; ++c) {
          const mp3::QuantRecord& q = *h->records[g];
          if (q.part2_3_length[c] > 4092) bad = true;
          for (int32_t i = 0; i < 576; ++i)
            if (std::abs(q.values[c][i]) > 8191) bad = true;
        }
      // The level is judged only when a whole frame has been quantised; between granules of a
      // frame it is not looked at.
      if (h->quant->budget[0]->level < 0 && h->quantised_granules % h->granules_per_frame == 0) bad = true;
    };
    for (size_t at = 0; at < in.size(); at += size_t(576) * channels) call(in.data() + at, 576 * channels);
    // Uses the last status that call stored. The limit of 64 turns an endless drain into a
    // reported failure.
    for (int32_t i = 0; i < 64 && last != -2; ++i) call(nullptr, 0);
    if (last != -2) bad = true;
    mp3::core_api_close(h);
    if (decode && !bad) {
      const std::string path = "/tmp/pelagon-soak.mp3";
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
      // With -t mpg123 decodes without playing; 2>&1 brings its messages into the pipe, where a
      // single line is enough to fail the run.
      const std::string command = "mpg123 -q -t '" + path + "' 2>&1";
      FILE* p = popen(command.c_str(), "r");
      char line[256];
      bool messages = false;
      while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) messages = true;
      // The null test comes first so that pclose is not called without a pipe.
      if (p == nullptr || pclose(p) != 0 || messages) bad = true;
      std::remove(path.c_str());
    }
    if (bad) {
      ++failures;
      std::printf("run %d: FAILED %d Hz %d bit/s %d channels\n", run, rate, s.bit_rate, channels);
    }
  }
  std::printf("%d runs, %d failures\n", runs, failures);
  return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  return RunReportingErrors("mp3_core_soak", [&] { return Run(argc, argv); });
}
