/*
 * Makes interleaved six-channel input from a sample function and pushes it through a context in
 * blocks of 1152 frames, gathering the stereo downmix and one packet per successful call. The
 * context carries state from block to block, and the caller closes it.
 */
#include "tests/mp3/support/surround_signals.h"

namespace surround_test {

std::vector<float> six_channels(int32_t frames, const std::function<float(int32_t, int32_t)>& sample) {
  std::vector<float> v(size_t(frames) * 6);
  for (int32_t f = 0; f < frames; ++f)
    for (int32_t c = 0; c < 6; ++c) v[size_t(f) * 6 + size_t(c)] = sample(c, f);
  return v;
}

PathRun run_path(mp3::SurroundContext* context, const std::vector<float>& input, int32_t rate) {
  PathRun run;
  const int32_t frames = int32_t(input.size() / 6);
  std::vector<float> downmix(1152 * 2);
  uint8_t packet[1024];
  // Frames after the last whole block are dropped: 3000 frames give two calls.
  for (int32_t start = 0; start + 1152 <= frames; start += 1152) {
    int32_t packet_size = 0, count = 0;
    const int32_t ok = mp3::surround_encode_frame(context, input.data() + size_t(start) * 6, 1152 * 6, rate, 6, 2, 0,
                                                  1201, packet, &packet_size, downmix.data(), &count);
    // A refused call ends the run early, so the caller has to check how much came back.
    if (ok != 1) break;
    run.downmix.insert(run.downmix.end(), downmix.begin(), downmix.begin() + count);
    run.packets.emplace_back(packet, packet + packet_size);
  }
  return run;
}

mp3::SurroundContext* new_context(int32_t rate) {
  mp3::SurroundContext* context = nullptr;
  if (mp3::surround_context_new(&context) != 0) return nullptr;
  if (mp3::surround_init(context, rate, 6, 2, 1201, 0) != 1) {
    // Init can fail after the context was allocated, so it is closed before null is returned.
    mp3::surround_close(&context);
    return nullptr;
  }
  return context;
}

}  // namespace surround_test
