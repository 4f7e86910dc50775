/*
 * Stands in for the core behind the core link. Each handle owns a FakeState with its granule count
 * and queue of frame numbers, while one global control record holds the test's switches and what
 * was observed across all handles. Samples go into that record, completed frames get the next
 * number, and those numbers come out as fixed-size frames, first as the queue overflows and then
 * in the drain. Install the fake before each use, since that also resets the record.
 */
#include "tests/mp3/support/front_fake_core.h"

#include <cstring>
#include <deque>

namespace mp3::test {
namespace {
struct FakeState {
  int32_t granules_per_frame = 1;
  int32_t granules = 0;
  int32_t next_frame = 0;
  int32_t drain_calls = 0;
  std::deque<int32_t> queue;
};

FakeState* fake(CoreHandle h) { return reinterpret_cast<FakeState*>(h); }

FakeCoreControl g_control;

int32_t init(int32_t version, int32_t* library_version) {
  if (library_version != nullptr) *library_version = kCoreInterfaceVersion;
  // Shifting the requested version makes the comparison below fail, so the ordinary mismatch path
  // is what gets tested.
  if (g_control.fail_version) version += 1;
  return version == kCoreInterfaceVersion ? 0 : 3;
}

int32_t open(CoreHandle* handle, const CoreSettings* settings) {
  if (g_control.fail_open) return 1;
  ++g_control.opens;
  g_control.settings = *settings;
  auto* h = new FakeState;
  h->granules_per_frame = settings->sample_rate >= 32000 ? 2 : 1;
  *handle = reinterpret_cast<CoreHandle>(h);
  return 0;
}

void close(CoreHandle handle) {
  ++g_control.closes;
  delete fake(handle);
}

void emit(int32_t number, uint8_t* out, int32_t* produced) {
  std::memset(out + *produced, 0xA5, static_cast<std::size_t>(g_control.frame_bytes));
  // The number overwrites the first four filler bytes, so frame_bytes must be at least 4.
  std::memcpy(out + *produced, &number, 4);
  *produced += g_control.frame_bytes;
  ++g_control.frames_emitted;
}

int32_t encode(CoreHandle handle, const float* samples, int32_t count, uint8_t* out, int32_t capacity, int32_t* produced,
               const uint8_t*, int32_t* ancillary_length, int32_t*) {
  FakeState* h = fake(handle);
  *produced = 0;
  if (ancillary_length != nullptr) *ancillary_length = 0;
  // The same two-frame minimum that info() reports as min_output_bytes.
  if (capacity < g_control.frame_bytes * 2) return 1;
  if (count > 0) {
    g_control.samples.insert(g_control.samples.end(), samples, samples + count);
    // A frame gets its number only with its last granule. At two granules per frame and a queue
    // length of 3, the eighth granule queues frame 3 and pushes out frame 0.
    if (++h->granules % h->granules_per_frame == 0) h->queue.push_back(h->next_frame++);
    while (static_cast<int32_t>(h->queue.size()) > g_control.queue_length) {
      emit(h->queue.front(), out, produced);
      h->queue.pop_front();
    }
    return 0;
  }
  // With the defaults and a full queue, the drain gives two empty calls, then three frames one by
  // one, then the end of stream on the sixth call.
  if (h->drain_calls++ < g_control.drain_silent_calls) return 0;
  if (h->queue.empty()) return kCoreEndOfStream;
  emit(h->queue.front(), out, produced);
  h->queue.pop_front();
  return 0;
}

int32_t info(CoreHandle handle, CoreInfo* i) {
  const FakeState* h = fake(handle);
  *i = CoreInfo{};
  i->bandwidth = g_control.settings.bandwidth;
  i->delay = g_control.delay;
  i->min_output_bytes = g_control.frame_bytes * 2;
  i->granules_per_frame = h->granules_per_frame;
  return 0;
}

const CoreCalls kCalls = {init, open, close, encode, info};

}  // namespace

FakeCoreControl& fake_core() { return g_control; }

void fake_core_install() {
  g_control = FakeCoreControl{};
  core_link_install(&kCalls);
}

std::vector<int32_t> fake_core_frame_numbers(const std::vector<uint8_t>& bytes, int32_t frame_bytes) {
  std::vector<int32_t> numbers;
  // A trailing piece shorter than a frame is ignored.
  for (std::size_t at = 0; at + static_cast<std::size_t>(frame_bytes) <= bytes.size(); at += frame_bytes) {
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    numbers.push_back(n);
  }
  return numbers;
}

}  // namespace mp3::test
